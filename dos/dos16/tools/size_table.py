#!/usr/bin/env python3
"""Where the bytes of a DOS program go: its input sections (one per function
or object, the build uses -ffunction-sections -fdata-sections), largest
first, from the linker's map, with the totals of its output sections.

Link-time optimisation folds functions called once into their caller, so the
map shows few large functions. With --by-source ELF (the program's .elf,
built with -DDOS16_EXTRA_FLAGS=-g) the code bytes are counted by the source
function they came from, inlined or not (llvm-objdump and llvm-symbolizer).

usage: size_table.py MAP_FILE [--top N] [--by-source ELF]
e.g.   dos/dos16/tools/size_table.py build/dos16/meldor_dos.elf.map --top 30"""

import argparse
import collections
import re
import subprocess

SECTION = re.compile(r"^\s*[0-9a-f]+\s+[0-9a-f]+\s+([0-9a-f]+)\s+\d+ (.*)$")
# Sections of the ELF file that the program does not hold: symbols, names
# and debugging data.
NOT_IN_PROGRAM = (".debug", ".symtab", ".strtab", ".shstrtab", ".comment")


def read_map(path):
    """Output sections with their sizes, and input sections (size, output
    section, name of the symbol they hold or their own name)."""
    outputs, inputs = {}, []
    current = None
    pending = None
    for line in open(path):
        match = SECTION.match(line.rstrip("\n"))
        if not match:
            continue
        size, rest = int(match.group(1), 16), match.group(2)
        depth = (len(rest) - len(rest.lstrip(" "))) // 8
        text = rest.strip()
        if depth == 0 and (not text or " = " in text or text.startswith(NOT_IN_PROGRAM)):
            current = None  # an assignment such as ". = 0", or no part of the program
            continue
        if depth == 0:
            current = text
            outputs[current] = size
        elif current is None:
            continue
        elif depth == 1:
            pending = [size, current, text]
            inputs.append(pending)
        elif depth == 2 and pending is not None and pending[2].endswith(")") and size == pending[0]:
            pending[2] = text  # the symbol that fills the whole section names it
    return outputs, inputs


def tool(name):
    for candidate in (name + "-14", name):
        try:
            subprocess.run([candidate, "--version"], stdout=subprocess.DEVNULL, check=True)
            return candidate
        except (OSError, subprocess.CalledProcessError):
            continue
    raise SystemExit("size_table: %s not found" % name)


def bytes_by_source(elf):
    """Code bytes per source function: each instruction counts for the
    innermost function it was inlined from."""
    listing = subprocess.run([tool("llvm-objdump"), "--triple=i386-unknown-unknown-code16", "-d", "--no-show-raw-insn",
                              "-j", ".text", elf], stdout=subprocess.PIPE, text=True, check=True).stdout
    addresses = [int(m.group(1), 16) for m in re.finditer(r"^\s+([0-9a-f]+):", listing, re.M)]
    sizes = [b - a for a, b in zip(addresses, addresses[1:])]
    query = "".join("0x%x\n" % a for a in addresses[:-1])
    answer = subprocess.run([tool("llvm-symbolizer"), "--obj=" + elf, "--inlining", "--demangle"], input=query,
                            stdout=subprocess.PIPE, text=True, check=True).stdout
    totals = collections.Counter()
    for size, frames in zip(sizes, answer.split("\n\n")):
        totals[frames.strip().split("\n")[0]] += size
    return totals


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("map")
    parser.add_argument("--top", type=int, default=40)
    parser.add_argument("--by-source", metavar="ELF")
    args = parser.parse_args()
    outputs, inputs = read_map(args.map)
    print("  ".join("%s %d" % (name, size) for name, size in outputs.items()))
    if args.by_source:
        rows = [(size, ".text", name) for name, size in bytes_by_source(args.by_source).items()]
        rows += [entry for entry in inputs if entry[1] != ".text"]
    else:
        rows = inputs
    rows.sort(key=lambda entry: -entry[0])
    for size, output, name in rows[:args.top]:
        print("%6d  %-8s %s" % (size, output, name))


if __name__ == "__main__":
    main()
