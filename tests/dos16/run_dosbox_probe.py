#!/usr/bin/env python3
"""FARPROBE.EXE in DOSBox: far pointers into three 64,000-byte DOS blocks
and the PSP below the program, and the command tail split into words.

usage: run_dosbox_probe.py BUILD_DIR"""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox_session  # noqa: E402


def main():
    build = os.path.abspath(sys.argv[1])
    root, work, programs = dosbox_session.session_folders("farprobe-dosbox-")
    try:
        shutil.copy(os.path.join(build, "tests", "dos16", "FARPROBE.EXE"), programs)
        [code] = dosbox_session.run(work, programs, ["D:\\FARPROBE.EXE one  two\t/3 > D:\\OUT.TXT"])
        stdout = open(os.path.join(programs, "OUT.TXT"), "rb").read()
        want = b"[one][two][/3]\r\nfar memory ok\r\n"
        ok = code == 0 and stdout == want
        print("%s far probe" % ("ok  " if ok else "FAIL"))
        if not ok:
            print("    exit code %r, output %r, expected 0 and %r" % (code, stdout, want))
        return 0 if ok else 1
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    sys.exit(main())
