#!/usr/bin/env python3
"""Kits tested with /T by MELDOR.EXE in the V86 test bed (the cases of
tests/vectors/self_test_cases.py): standard output and exit code as the
case gives them, and drive C: afterwards exactly as it was before, every
file with its bytes, date, time and attributes, no folder made. Each run
must end with an exit, an intact MCB chain and free memory untouched.

usage: test_self_test.py BUILD_DIR"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "vectors"))
sys.path.insert(0, os.path.join(HERE, "..", "dos16"))
sys.path.insert(0, HERE)

import v86_meldor  # noqa: E402
import v86_run  # noqa: E402
from dosbox_session import report_case  # noqa: E402
from self_test_cases import cases, outcome_failures  # noqa: E402

# Dated apart from the bed's clock, so that a file written anew would show.
BEFORE_DATE, BEFORE_TIME = 0x1C69, 0x41EA


def case_failures(build, case):
    name, before, archive, tail, keys, _, _ = case
    files = {"C:\\" + path: v86_run.File(data, BEFORE_DATE, BEFORE_TIME) for path, data in before.items()}
    result = v86_meldor.run(build, archive, tail, files=files, keys=keys)
    failures = result.end_failures() + outcome_failures(name, result.stdout, result.exit_code, case)
    after = result.on_drive("C")
    want = {path[len("C:\\"):]: f for path, f in files.items()}
    if after != want or result.dirs:
        failures.append("%s: drive C: holds %r and the folders %r, expected %r" % (name, after, result.dirs, want))
    return failures


def main():
    build = os.path.abspath(sys.argv[1])
    failed = sum(report_case(case[0], case_failures(build, case)) for case in cases())
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
