#!/usr/bin/env python3
"""What bounds method 11 against deflate: the parse, or the format.

For each sample file of encoder_sizes.py, zlib's level 9 stream with an 8 KB
window is decoded back into its literals and matches, and that parse is
priced in method 11 (one code tree for the whole file, with its table; the
fixed distance code with the extra bits the position allows; matches above
60 bytes cut into pieces). Printed beside it: meldor-pack's own method 11
size, the bytes that the same distances take in deflate and in method 11,
and how much smaller the literal and length codes of that parse would be
with a tree of their own for every 64 KB (before the cost of the tables),
which deflate's blocks can have and method 11 cannot.

    tests/bench/method11_limits.py [--pack build/meldor-pack]
"""
import argparse
import heapq
import math
import os
import sys
import tempfile
import zlib
from collections import Counter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import encoder_sizes  # noqa: E402

LENGTH_BASE = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163,
               195, 227, 258]
LENGTH_EXTRA = [0] * 8 + [1] * 4 + [2] * 4 + [3] * 4 + [4] * 4 + [5] * 4 + [0]
DISTANCE_BASE = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537, 2049,
                 3073, 4097, 6145, 8193, 12289, 16385, 24577]
DISTANCE_EXTRA = [0, 0, 0, 0] + [n // 2 for n in range(2, 28)]
CODE_LENGTH_ORDER = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15]

# Method 11's fixed code lengths of the upper distance values, and its symbols.
UPPER_DISTANCE_BITS = [3] + [4] * 3 + [5] * 8 + [6] * 12 + [7] * 24 + [8] * 16
LENGTH_BIAS, END_SYMBOL, SYMBOLS, MAX_MATCH = 254, 256, 315, 60
BLOCK = 65536


class BitReader:
    def __init__(self, data):
        self.data, self.at, self.buffer, self.count = data, 0, 0, 0

    def bits(self, n):
        while self.count < n:
            self.buffer |= self.data[self.at] << self.count
            self.at += 1
            self.count += 8
        value = self.buffer & ((1 << n) - 1)
        self.buffer >>= n
        self.count -= n
        return value


def canonical(lengths):
    """(length, code) -> symbol for a deflate code given by its code lengths."""
    counts = Counter(length for length in lengths if length)
    code, next_code = 0, {}
    for length in range(1, max(lengths) + 1):
        code = (code + counts.get(length - 1, 0)) << 1
        next_code[length] = code
    table = {}
    for symbol, length in enumerate(lengths):
        if length:
            table[(length, next_code[length])] = symbol
            next_code[length] += 1
    return table


def symbol(reader, table):
    code = length = 0
    while True:
        code, length = code << 1 | reader.bits(1), length + 1
        if (length, code) in table:
            return table[(length, code)]


def dynamic_tables(reader):
    literals, distances, code_lengths = reader.bits(5) + 257, reader.bits(5) + 1, reader.bits(4) + 4
    lengths = [0] * 19
    for index in range(code_lengths):
        lengths[CODE_LENGTH_ORDER[index]] = reader.bits(3)
    table = canonical(lengths)
    all_lengths = []
    while len(all_lengths) < literals + distances:
        s = symbol(reader, table)
        if s < 16:
            all_lengths.append(s)
        elif s == 16:
            all_lengths += [all_lengths[-1]] * (3 + reader.bits(2))
        else:
            all_lengths += [0] * ((3 + reader.bits(3)) if s == 17 else (11 + reader.bits(7)))
    return all_lengths[:literals], all_lengths[literals:]


def deflate_parse(stream):
    """The literals (length 1, distance 0) and matches of a raw deflate stream,
    and the bits its distances take."""
    reader, tokens, distance_bits = BitReader(stream), [], 0
    while True:
        final, kind = reader.bits(1), reader.bits(2)
        if kind == 1:
            literal_lengths, distance_lengths = [8] * 144 + [9] * 112 + [7] * 24 + [8] * 8, [5] * 30
        elif kind == 2:
            literal_lengths, distance_lengths = dynamic_tables(reader)
        else:
            sys.exit("stored blocks are not expected at level 9")
        literal_table, distance_table = canonical(literal_lengths), canonical(distance_lengths)
        while (s := symbol(reader, literal_table)) != 256:
            if s < 256:
                tokens.append((1, 0))
                continue
            length = LENGTH_BASE[s - 257] + reader.bits(LENGTH_EXTRA[s - 257])
            d = symbol(reader, distance_table)
            tokens.append((length, DISTANCE_BASE[d] + reader.bits(DISTANCE_EXTRA[d])))
            distance_bits += distance_lengths[d] + DISTANCE_EXTRA[d]
        if final:
            return tokens, distance_bits


def huffman_lengths(frequencies):
    heap = [(f, s, [s]) for s, f in enumerate(frequencies) if f]
    heapq.heapify(heap)
    depth, order = [0] * len(frequencies), len(frequencies)
    while len(heap) > 1:
        f1, _, a = heapq.heappop(heap)
        f2, _, b = heapq.heappop(heap)
        for s in a + b:
            depth[s] += 1
        order += 1
        heapq.heappush(heap, (f1 + f2, order, a + b))
    return depth


def entropy_bits(frequencies):
    total = sum(frequencies)
    return sum(f * math.log2(total / f) for f in frequencies if f)


def extra_bits(position):
    p = 60 + position
    return 7 if p >= 8192 else (p // 32).bit_length() - 1


def priced_in_method_11(data, tokens):
    """Bytes of the parse as a method 11 stream, bytes of its distances, and
    the bytes that per-block trees would save on its symbols."""
    frequencies, blocks = [0] * SYMBOLS, {}
    distance_bits, at = 0, 0

    def count(s):
        frequencies[s] += 1
        blocks.setdefault(at // BLOCK, [0] * SYMBOLS)[s] += 1

    for length, distance in tokens:
        if distance == 0:
            count(data[at])
        else:
            left = length
            while left:
                piece = min(left, MAX_MATCH)
                if 0 < left - piece < 3:
                    piece = left - 3
                count(LENGTH_BIAS + piece)
                distance_bits += UPPER_DISTANCE_BITS[(distance - 1) >> extra_bits(at)] + extra_bits(at)
                left -= piece
        at += length
    frequencies[END_SYMBOL] += 1
    depths = huffman_lengths(frequencies)
    count_words = 2 * (sum(1 for f in frequencies if f) - 1)
    largest = max(count_words + s for s, f in enumerate(frequencies) if f)
    table_bits = 24 + count_words * largest.bit_length()
    symbol_bits = sum(f * d for f, d in zip(frequencies, depths))
    per_block = sum(entropy_bits(f) for f in blocks.values())
    total = (table_bits + symbol_bits + distance_bits + 7) // 8
    return total, distance_bits / 8, (entropy_bits(frequencies) - per_block) / 8


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--pack", default=os.path.join(here, "..", "..", "build", "meldor-pack"))
    args = parser.parse_args()
    print(f"{'file':<10} {'deflate':>9} {'its parse in 11':>15} {'ours':>9} "
          f"{'distances: deflate':>18} {'in 11':>8} {'per-block trees save':>20}")
    with tempfile.TemporaryDirectory() as folder:
        for name, root, size, wanted in encoder_sizes.SAMPLES:
            data = encoder_sizes.concatenated(root, size, wanted)
            packer = zlib.compressobj(9, zlib.DEFLATED, -13)
            stream = packer.compress(data) + packer.flush()
            tokens, deflate_distance_bits = deflate_parse(stream)
            assert sum(length for length, _ in tokens) == len(data)
            priced, distances, block_gain = priced_in_method_11(data, tokens)
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(data)
            ours, _, _ = encoder_sizes.packed_size(args.pack, "11", [], path, folder)
            print(f"{name:<10} {len(stream):>9} {priced:>15} {ours:>9} {deflate_distance_bits / 8:>18.0f} "
                  f"{distances:>8.0f} {block_gain:>20.0f}", flush=True)


if __name__ == "__main__":
    main()
