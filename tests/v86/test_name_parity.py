#!/usr/bin/env python3
"""The bed forms names as the host's DOS layer does: the name probe's DOS
calls on odd paths (the list that tests/dos16 also runs in DOSBox) through
NAMEPROB.EXE in the bed and through the host build (name_probe) in a fresh
folder must print the same line for every call and leave the same files
and directories, the bed's on drive C:.

usage: test_name_parity.py BUILD_DIR HOST_PROBE"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dos16"))
sys.path.insert(0, HERE)

import v86_run  # noqa: E402
from dosbox_session import report_case  # noqa: E402
from run_dosbox_name_parity import PROBE_CALLS  # noqa: E402


def host_run(host_probe, calls):
    """The host probe's output and what it left, as the bed reports paths."""
    with tempfile.TemporaryDirectory(prefix="v86-names-") as folder:
        output = subprocess.run([host_probe], cwd=folder, input=calls, stdout=subprocess.PIPE, timeout=60,
                                check=True).stdout
        left = set()
        for top, subdirs, names in os.walk(folder.encode()):
            for name in subdirs + names:
                path = os.path.relpath(os.path.join(top, name), folder.encode()).decode("latin-1")
                left.add("C:\\" + path.replace("/", "\\"))
    return output, left


def main():
    build, host_probe = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    # Besides the list: a name with bytes above 7Fh, one of which Python takes for a line end.
    calls = ("\r\n".join(PROBE_CALLS + ["C \x85\xe9.TXT", "F \x85\xe9.txt"]) + "\r\n").encode("latin-1")
    host_output, host_left = host_run(host_probe, calls)
    probe = open(os.path.join(build, "tests", "dos16", "NAMEPROB.EXE"), "rb").read()
    result = v86_run.run(build, probe, keys=calls)
    failures = result.end_failures()
    bed_lines, host_lines = result.stdout.split(b"\r\n"), host_output.split(b"\r\n")
    failures += ["bed: %r, host: %r" % pair for pair in zip(bed_lines, host_lines) if pair[0] != pair[1]]
    if len(bed_lines) != len(host_lines):
        failures.append("the bed gave %d lines, the host %d" % (len(bed_lines), len(host_lines)))
    bed_left = {path for path in list(result.files) + result.dirs if path.startswith("C:\\")}
    if bed_left != host_left:
        failures.append("left in the bed only %s, on the host only %s"
                        % (sorted(bed_left - host_left), sorted(host_left - bed_left)))
    return 1 if report_case("DOS calls on odd paths, %d calls" % calls.count(b"\n"), failures) else 0


if __name__ == "__main__":
    sys.exit(main())
