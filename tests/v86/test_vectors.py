#!/usr/bin/env python3
"""Every acceptance case against a DOS self-extractor made from MELDOR.EXE,
in the V86 test bed, compared as tests/vectors/run_vector.py compares the
host program: standard output with the echoed keys, the exit code, and
every file and directory left on drive C: with its date, time and
read-only flag. A run that faults (a segment limit overrun, for instance),
waits for a key, leaves the MCB chain broken or writes into free memory
fails with the bed's report.

--placement first|best|last: where DOS places the blocks (first: low; last:
high, against the top of memory). --memory-top SEGMENT (hex): where
conventional memory ends (A000: at the 640 KB boundary). --least-memory:
the least memory the program runs in, so that the input buffer is 1,024
bytes and the data crosses many buffer boundaries; only cases whose output
does not depend on the buffer sizes run then.

usage: test_vectors.py [--placement P] [--memory-top S | --least-memory] BUILD_DIR CASE.json..."""

import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dos16"))
sys.path.insert(0, HERE)

import v86_meldor  # noqa: E402
import v86_run  # noqa: E402
from dosbox_session import report_case  # noqa: E402
from run_vector import compare_outcome  # noqa: E402


def run_case(build, case_file, case, memory_top, placement):
    with open(os.path.join(os.path.dirname(case_file), case["archive"]), "rb") as f:
        archive = f.read()
    result = v86_meldor.run(build, archive, case["tail"], files=v86_meldor.files_of_case(case),
                            keys=case["keys"].encode("latin-1"), memory_top=memory_top, placement=placement)
    failures = result.end_failures()
    if failures:
        return failures
    return v86_meldor.with_drive_c(
        result, lambda folder: compare_outcome(result.stdout, result.exit_code, folder, case["expected"]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--placement", default="first", choices=sorted(v86_run.PLACEMENTS))
    memory = parser.add_mutually_exclusive_group()
    memory.add_argument("--memory-top", type=lambda text: int(text, 16), default=0xA000)
    memory.add_argument("--least-memory", action="store_true")
    parser.add_argument("build")
    parser.add_argument("cases", nargs="+")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    v86_meldor.use_utc()
    memory_top = args.memory_top
    if args.least_memory:
        memory_top = v86_meldor.memory_top(free_after_state=v86_meldor.LEAST_FREE_AFTER_STATE)
    failed = 0
    for case_file in args.cases:
        name = os.path.splitext(os.path.basename(case_file))[0]
        with open(case_file) as f:
            case = json.load(f)
        if args.least_memory and case["depends_on_buffer_size"]:
            print("skip %s (its output depends on the buffer sizes)" % name)
            continue
        failed += report_case(name, run_case(build, os.path.abspath(case_file), case, memory_top, args.placement))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
