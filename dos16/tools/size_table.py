#!/usr/bin/env python3
"""Where the bytes of a DOS program go: its input sections (one per function
or object, the build uses -ffunction-sections -fdata-sections), largest
first, from the linker's map, with the totals of its output sections.

usage: size_table.py MAP_FILE [--top N]
e.g.   dos16/tools/size_table.py build/dos16/meldor_dos.elf.map --top 30"""

import argparse
import re

SECTION = re.compile(r"^\s*[0-9a-f]+\s+[0-9a-f]+\s+([0-9a-f]+)\s+\d+ (.*)$")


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
        if depth == 0 and not text.startswith("."):
            continue  # an assignment such as ". = 0"
        if depth == 0:
            current = text
            outputs[current] = size
        elif depth == 1:
            pending = [size, current, text]
            inputs.append(pending)
        elif depth == 2 and pending is not None and pending[2].endswith(")") and size == pending[0]:
            pending[2] = text  # the symbol that fills the whole section names it
    return outputs, inputs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("map")
    parser.add_argument("--top", type=int, default=40)
    args = parser.parse_args()
    outputs, inputs = read_map(args.map)
    print("  ".join("%s %d" % (name, size) for name, size in outputs.items()))
    inputs.sort(key=lambda entry: -entry[0])
    for size, output, name in inputs[:args.top]:
        print("%6d  %-8s %s" % (size, output, name))


if __name__ == "__main__":
    main()
