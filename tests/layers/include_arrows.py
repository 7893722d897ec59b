#!/usr/bin/env python3
"""Prints the include arrows between the parts of the sources and fails on
one that the layers do not allow.

A part is a top folder, or one of the folders that are layers of their own
(pack/cli, pack/kit, pack/platform, dos/host, dos/dos16, codecs/encoders,
codecs/host). Every quoted include is spelled from the top of the sources
("pack/kit/texts.h"); one that is not (a path relative to the including
file, "../cli/reports.h") is a failure too, since it would pass by the
include folders the build gives each library. Tests are left out: they may
reach into any part.

Usage: include_arrows.py [SOURCE_ROOT]
"""
import re
import sys
from collections import Counter
from pathlib import Path

# The folders of the programs and libraries, tests and tools apart.
SOURCE_FOLDERS = ("askyn", "codecs", "dos", "pack", "posix", "sfx")

# Subfolders that are parts of their own; any other file belongs to its
# top folder.
LAYER_FOLDERS = ("pack/cli", "pack/kit", "pack/platform", "dos/host", "dos/dos16", "codecs/encoders", "codecs/host")

# Each part and what it may include: whole parts, or single headers of one.
# The command line reads kits through the kit library and takes only the
# format's names from the extractor; dos/far_pointer.h picks the far
# pointer's body for the host or for DOS.
ALLOWED = {
    "askyn": {"dos"},
    "codecs": {"dos"},
    "codecs/encoders": {"codecs"},
    "codecs/host": {"codecs"},
    "dos": {"dos/host/far_pointer_host.h", "dos/dos16/far_pointer_dos16.h"},
    "dos/dos16": {"dos"},
    "dos/host": {"dos", "posix"},
    "posix": set(),
    "sfx": {"codecs", "dos"},
    "pack/platform": {"posix"},
    "pack/kit": {"pack/platform", "sfx", "codecs", "codecs/encoders", "dos", "dos/host"},
    "pack/cli": {"pack/kit", "pack/platform", "sfx/archive_format.h"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def part_of(path: str) -> str:
    for folder in LAYER_FOLDERS:
        if path.startswith(folder + "/"):
            return folder
    return path.split("/", 1)[0]


def main() -> int:
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2])
    arrows = Counter()
    problems = []
    for folder in SOURCE_FOLDERS:
        for source in sorted((root / folder).rglob("*")):
            if source.suffix not in (".h", ".cpp") or not source.is_file():
                continue
            name = source.relative_to(root).as_posix()
            here = part_of(name)
            for included in INCLUDE.findall(source.read_text(encoding="utf-8", errors="replace")):
                if not (root / included).is_file() or included.startswith((".", "/")):
                    problems.append(f"{name}: \"{included}\" is not spelled from the top of the sources")
                    continue
                there = part_of(included)
                if there == here:
                    continue
                arrows[(here, there)] += 1
                allowed = ALLOWED.get(here, set())
                if there not in allowed and included not in allowed:
                    problems.append(f"{name}: includes {included}, an arrow {here} -> {there} that the layers do not allow")
    for (here, there), count in sorted(arrows.items()):
        print(f"{here:16} -> {there:16} {count:3} include{'s' if count != 1 else ''}")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
