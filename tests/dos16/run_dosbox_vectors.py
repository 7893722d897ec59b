#!/usr/bin/env python3
"""Runs every acceptance case against a DOS self-extractor made from
MELDOR.EXE, in DOSBox, and compares standard output, the exit code and every
file and directory left behind, as tests/vectors/run_vector.py does for the
host program, byte for byte. (The DOS services read keys from a redirected
standard input as bytes and echo them themselves, because DOSBox's character
input neither echoes them nor tells the end of the file.) One difference comes
from DOSBox, not from the program: DOSBox 0.74 accepts function 57h (set a
file's date and time) and does nothing, so the date and time of extracted
files are not compared; files the run leaves untouched must keep theirs.

With --leave-paragraphs N, HOG.EXE first leaves only N paragraphs of
memory free, so that the buffers come out small and the data crosses many
block boundaries; only cases whose output does not depend on the buffer
sizes run then.

usage: run_dosbox_vectors.py [--leave-paragraphs N] BUILD_DIR CASE.json..."""

import argparse
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "vectors"))
sys.path.insert(0, HERE)

import dosbox_session  # noqa: E402
from run_vector import compare_outcome, lay_out, survey  # noqa: E402
from file_helpers import remove_folder  # noqa: E402


def run_case(build, case_file, case, leave_paragraphs):
    keys = case["keys"].encode("latin-1")
    root, work, programs = dosbox_session.session_folders("meldor-dosbox-")
    try:
        subprocess.run([os.path.join(build, "meldor-pack"), "join", os.path.join(build, "dos", "MELDOR.EXE"),
                        os.path.join(os.path.dirname(case_file), case["archive"]),
                        "-o", os.path.join(programs, "SETUP.EXE")], check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(programs, "KEYS.TXT"), "wb") as f:
            f.write(keys)
        lay_out(work, case)
        before, _ = survey(work)
        tail = (" " + case["tail"]) if case["tail"] else ""
        commands = [r"D:\SETUP.EXE%s < D:\KEYS.TXT > D:\OUT.TXT" % tail]
        if leave_paragraphs is not None:
            shutil.copy(os.path.join(build, "tests", "dos16", "HOG.EXE"), programs)
            commands.insert(0, r"D:\HOG.EXE %d" % leave_paragraphs)
        code = dosbox_session.run(work, programs, commands)[-1]
        with open(os.path.join(programs, "OUT.TXT"), "rb") as f:
            stdout = f.read()

        # Dates are compared only for files the run must leave untouched.
        def untouched(name, want):
            return name in before and all(before[name][field] == want[field] for field in before[name])

        return compare_outcome(stdout, code, work, case["expected"], dates_compared=untouched)
    finally:
        remove_folder(root)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--leave-paragraphs", type=int)
    parser.add_argument("build")
    parser.add_argument("cases", nargs="+")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    failed = 0
    for case_file in args.cases:
        name = os.path.splitext(os.path.basename(case_file))[0]
        with open(case_file) as f:
            case = json.load(f)
        if args.leave_paragraphs is not None and case["depends_on_buffer_size"]:
            print("skip %s (its output depends on the buffer sizes)" % name)
            continue
        failed += dosbox_session.report_case(
            name, run_case(build, os.path.abspath(case_file), case, args.leave_paragraphs))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
