#!/usr/bin/env python3
"""Compressed sizes and speeds of meldor-pack's encoders against deflate.

Makes three files from this machine (500 KB and 8 MB, decimal, of C headers from
/usr/include, 8 MB of ELF programs from /usr/bin), packs each with
`meldor-pack create --raw --method M` and prints its packed size beside
zlib's level 9 with the same 8 KB window, the ratio of the two, the
encoding speed (the whole create run, its check by expansion included) and
the peak memory of the run. Then the same for a kit of many small files,
the C headers directly in /usr/include/linux under DOS names, against the
sum of their deflate sizes.

    tests/bench/encoder_sizes.py [--pack build/meldor-pack] [--method 11]
                                 [--option=--best] [--keep DIR]
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time
import zlib

SAMPLES = [
    ("HDR500K.H", "/usr/include", 500_000, lambda path, head: path.endswith(".h")),
    ("HDR8M.H", "/usr/include", 8_000_000, lambda path, head: path.endswith(".h")),
    ("ELF8M.BIN", "/usr/bin", 8_000_000, lambda path, head: head == b"\x7fELF"),
]
SMALL_FILES_ROOT = "/usr/include/linux"


def concatenated(root, size, wanted):
    """The first `size` bytes of the wanted files under root, in path order."""
    paths = sorted(os.path.join(folder, name) for folder, _, files in os.walk(root) for name in files)
    out = bytearray()
    for path in paths:
        if os.path.islink(path) or not os.path.isfile(path):
            continue
        try:
            with open(path, "rb") as f:
                if wanted(path, f.read(4)):
                    f.seek(0)
                    out += f.read()
        except OSError:
            continue
        if len(out) >= size:
            return bytes(out[:size])
    sys.exit(f"only {len(out)} bytes of sample files under {root}")


def deflate_size(data):
    packer = zlib.compressobj(9, zlib.DEFLATED, -13)
    return len(packer.compress(data) + packer.flush())


def packed_size(pack, method, options, path, folder):
    """Packed size, seconds and peak resident kilobytes of one create run."""
    archive = os.path.join(folder, "bench.arc")
    command = [pack, "create", "--raw", "--method", method, *options, archive, path]
    started = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, text=True)
    output = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - started
    if status != 0:
        sys.exit(f"{' '.join(command)} failed:\n{output}")
    total = re.search(r"bytes packed into (\d+)", output)
    if not total:
        sys.exit(f"no summary line in:\n{output}")
    return int(total.group(1)), seconds, usage.ru_maxrss


def small_files(folder):
    """The C headers directly in SMALL_FILES_ROOT, copied under DOS names
    into a new folder; returns it, their total size and deflate sizes."""
    kit = os.path.join(folder, "SMALL")
    os.makedirs(kit, exist_ok=True)
    size = reference = 0
    names = sorted(name for name in os.listdir(SMALL_FILES_ROOT) if name.endswith(".h"))
    for number, name in enumerate(names):
        with open(os.path.join(SMALL_FILES_ROOT, name), "rb") as f:
            data = f.read()
        with open(os.path.join(kit, f"F{number:04d}.H"), "wb") as f:
            f.write(data)
        size += len(data)
        reference += deflate_size(data)
    return kit, size, reference


def print_row(name, size, reference, measured):
    ours, seconds, peak_kb = measured
    print(f"{name:<10} {size:>10} {reference:>11} {ours:>10} {ours / reference:>7.4f} "
          f"{size / 1e6 / seconds:>6.2f} {peak_kb / 1024:>8.1f}", flush=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--pack", default=os.path.join(here, "..", "..", "build", "meldor-pack"))
    parser.add_argument("--method", default="11", choices=["10", "11"])
    parser.add_argument("--option", action="append", default=[], help="passed on to create, e.g. --option=--best")
    parser.add_argument("--keep", help="write the sample files into this folder and keep them")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as scratch:
        folder = args.keep or scratch
        os.makedirs(folder, exist_ok=True)
        print(f"method {args.method} {' '.join(args.option)}".rstrip())
        print(f"{'file':<10} {'original':>10} {'deflate-13':>11} {'ours':>10} {'ratio':>7} {'MB/s':>6} {'peak MB':>8}")
        for name, root, size, wanted in SAMPLES:
            data = concatenated(root, size, wanted)
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(data)
            print_row(name, size, deflate_size(data), packed_size(args.pack, args.method, args.option, path, folder))
        kit, size, reference = small_files(folder)
        print_row(f"{len(os.listdir(kit))} files", size, reference,
                  packed_size(args.pack, args.method, args.option, kit, folder))


if __name__ == "__main__":
    main()
