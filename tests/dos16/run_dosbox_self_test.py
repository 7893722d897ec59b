#!/usr/bin/env python3
"""Kits tested with /T by the DOS self-extractor made from MELDOR.EXE, in
DOSBox (the cases of tests/vectors/self_test_cases.py, in one session, each
in a folder of its own on drive C:): standard output and exit code as the
case gives them, and drive C: afterwards exactly as it was before, every
file with its bytes and date, no folder made.

usage: run_dosbox_self_test.py BUILD_DIR"""

import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "vectors"))
sys.path.insert(0, HERE)

import dosbox_session  # noqa: E402
from kit_bytes import write_joined  # noqa: E402
from run_vector import survey  # noqa: E402
from self_test_cases import cases, outcome_failures  # noqa: E402


def main():
    build = os.path.abspath(sys.argv[1])
    root, work, programs = dosbox_session.session_folders("meldor-dosbox-test-")
    try:
        commands = []
        all_cases = cases()
        for number, (_, before, archive, tail, keys, _, _) in enumerate(all_cases):
            folder = os.path.join(work, "CASE%d" % number)
            os.mkdir(folder)
            for path, data in before.items():
                with open(os.path.join(folder, path), "wb") as f:
                    f.write(data)
            write_joined(os.path.join(build, "dos", "MELDOR.EXE"), archive, os.path.join(programs, "KIT%d.EXE" % number))
            with open(os.path.join(programs, "KEYS%d.TXT" % number), "wb") as f:
                f.write(keys)
            commands += [r"CD \CASE%d" % number,
                         r"D:\KIT%d.EXE %s < D:\KEYS%d.TXT > D:\OUT%d.TXT" % (number, tail, number, number)]
        drive_before = survey(work)
        codes = dosbox_session.run(work, programs, commands)
        drive_after = survey(work)
        failed = False
        for number, case in enumerate(all_cases):
            name = case[0]
            out_path = os.path.join(programs, "OUT%d.TXT" % number)
            stdout = open(out_path, "rb").read() if os.path.exists(out_path) else None
            failed = dosbox_session.report_case(name, outcome_failures(name, stdout, codes[2 * number + 1], case)) \
                or failed
        changes = []
        if drive_after != drive_before:
            changes.append("drive C: before %r, after %r" % (drive_before, drive_after))
        failed = dosbox_session.report_case("drive C: unchanged", changes) or failed
        return 1 if failed else 0
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    sys.exit(main())
