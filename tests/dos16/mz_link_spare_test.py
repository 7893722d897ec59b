#!/usr/bin/env python3
"""mz_link keeps the asked room free in the program's block: linking
MELDOR.EXE's image with exactly the room it leaves works, with one byte more
it fails and says so, and writes no program.

usage: mz_link_spare_test.py MZ_LINK ELF WORK_DIR"""

import os
import re
import subprocess
import sys

BLOCK = "16384"


def link(mz_link, elf, exe, spare):
    if os.path.exists(exe):
        os.unlink(exe)
    return subprocess.run([mz_link, elf, exe, BLOCK, str(spare)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, timeout=60)


def main():
    mz_link, elf, work = sys.argv[1:]
    os.makedirs(work, exist_ok=True)
    exe = os.path.join(work, "SPARE.EXE")
    first = link(mz_link, elf, exe, 0)
    found = re.search(r"(\d+) to spare", first.stdout)
    if first.returncode != 0 or not found:
        sys.exit("mz_link failed with no room asked: %s%s" % (first.stdout, first.stderr))
    spare = int(found.group(1))
    exact = link(mz_link, elf, exe, spare)
    if exact.returncode != 0 or not os.path.exists(exe):
        sys.exit("mz_link refused a program that leaves exactly the %d bytes asked: %s" % (spare, exact.stderr))
    short = link(mz_link, elf, exe, spare + 1)
    if short.returncode == 0 or os.path.exists(exe):
        sys.exit("mz_link accepted a program that leaves %d bytes where %d were asked" % (spare, spare + 1))
    if "fewer than the %d to spare" % (spare + 1) not in short.stderr:
        sys.exit("mz_link's refusal does not say why: %r" % short.stderr)
    print("ok: %d bytes to spare accepted, %d refused" % (spare, spare + 1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
