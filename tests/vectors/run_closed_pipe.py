#!/usr/bin/env python3
"""An acceptance case run with standard output closed by its reader after a
few bytes: the console's failures must not end the run half-way through a
file, so every file is extracted completely and the exit code is the case's."""

import subprocess
import sys

from run_vector import compare_outcome, load_case, report, set_up_run
from file_helpers import remove_folder, scratch_folder  # noqa: E402 (run_vector puts tests/support on the path)


def main():
    build, case_file, case = load_case(sys.argv[1:])
    root = scratch_folder("meldor-pipe-")
    try:
        program, work = set_up_run(build, case_file, case, root)
        run = subprocess.Popen([program] + case["tail"].split(), cwd=work, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE)
        run.stdout.read(20)
        run.stdout.close()
        exit_code = run.wait(timeout=60)
        # The output is gone with the pipe; everything else must be as expected.
        return report(compare_outcome(b"", exit_code, work, case["expected"], want_stdout=b""))
    finally:
        remove_folder(root)


if __name__ == "__main__":
    sys.exit(main())
