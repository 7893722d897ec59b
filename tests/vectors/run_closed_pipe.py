#!/usr/bin/env python3
"""An acceptance case run with standard output closed by its reader after a
few bytes: the console's failures must not end the run half-way through a
file, so every file is extracted completely and the exit code is the case's."""

import argparse
import json
import os
import subprocess
import sys
import tempfile

from run_vector import compare_outcome, remove_tree


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--case", required=True)
    args = parser.parse_args()
    os.environ["TZ"] = "UTC"
    case_file = os.path.abspath(args.case)
    with open(case_file) as f:
        case = json.load(f)
    build = os.path.abspath(args.build)
    root = tempfile.mkdtemp(prefix="meldor-pipe-")
    try:
        program = os.path.join(root, "SETUP.EXE")
        subprocess.run([os.path.join(build, "meldor-pack"), "join", os.path.join(build, "meldor"),
                        os.path.join(os.path.dirname(case_file), case["archive"]), "-o", program],
                       check=True, stdout=subprocess.DEVNULL)
        work = os.path.join(root, "work")
        os.mkdir(work)
        run = subprocess.Popen([program] + case["tail"].split(), cwd=work, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE)
        run.stdout.read(20)
        run.stdout.close()
        exit_code = run.wait(timeout=60)
        expected = case["expected"]
        # The output is gone with the pipe; everything else must be as expected.
        failures = compare_outcome(b"", exit_code, work, expected, want_stdout=b"")
        for failure in failures:
            print(failure)
        return 1 if failures else 0
    finally:
        remove_tree(root)


if __name__ == "__main__":
    sys.exit(main())
