#!/usr/bin/env python3
"""ASKYN.EXE in DOSBox with its keys from a redirected standard input: the
exit code (through IF ERRORLEVEL) for y, Y, n, N, for answers after
ignored keys (an extended key among them), for input that ends before an
answer and for input from the NUL device (both no), and standard output,
which must be the host askyn's bytes for the same words and keys. (The
echo goes to the screen, which neither run captures.)

usage: run_dosbox_askyn.py BUILD_DIR"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox_session  # noqa: E402

# (words, keys, exit code)
CASES = [
    ("Install now?", b"y", 2),
    ("Install now?", b"Y", 2),
    ("Install now?", b"n", 3),
    ("Install now?", b"N", 3),
    ("", b"x7Y", 2),
    ("/Q Overwrite  the\tfiles?", b"\r \x00Hn", 3),
    ("Go?", b"", 3),
    ("Go?", b"abc", 3),
]
# Standard input from the NUL device, which holds no key: the answer is no,
# as for an empty file (the host askyn reads an empty input instead).
NUL_INPUT_CASE = ("Go?", 3)


def main():
    build = os.path.abspath(sys.argv[1])
    root, work, programs = dosbox_session.session_folders("askyn-dosbox-")
    try:
        shutil.copy(os.path.join(build, "dos", "ASKYN.EXE"), programs)
        runs = []  # (words, keys for the host, standard input in DOS, exit code)
        for n, (words, keys, want_code) in enumerate(CASES):
            with open(os.path.join(programs, "KEYS%d.TXT" % n), "wb") as f:
                f.write(keys)
            runs.append((words, keys, r"D:\KEYS%d.TXT" % n, want_code))
        runs.append((NUL_INPUT_CASE[0], b"", "NUL", NUL_INPUT_CASE[1]))
        commands = [r"D:\ASKYN.EXE %s < %s > D:\OUT%d.TXT" % (words, source, n)
                    for n, (words, _, source, _) in enumerate(runs)]
        codes = dosbox_session.run(work, programs, commands)
        failed = False
        for n, (words, keys, source, want_code) in enumerate(runs):
            host = subprocess.run([os.path.join(build, "askyn")] + words.split(), input=keys,
                                  stdout=subprocess.PIPE, timeout=30)
            with open(os.path.join(programs, "OUT%d.TXT" % n), "rb") as f:
                stdout = f.read()
            failures = []
            if codes[n] != want_code:
                failures.append("exit code %r, expected %d" % (codes[n], want_code))
            if host.returncode != want_code:
                failures.append("the host askyn exits with %d, expected %d" % (host.returncode, want_code))
            if stdout != host.stdout:
                failures.append("standard output %r, the host's %r" % (stdout, host.stdout))
            print("%s askyn %r with keys from %s %r" % ("FAIL" if failures else "ok  ", words, source, keys))
            for failure in failures:
                print("    " + failure)
            failed = failed or bool(failures)
        return 1 if failed else 0
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    sys.exit(main())
