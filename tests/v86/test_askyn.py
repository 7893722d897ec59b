#!/usr/bin/env python3
"""ASKYN.EXE in the V86 test bed: the cases of the DOSBox test (keys from a
redirected standard input), each compared with the host askyn's exit code
and standard output and with the echo it must leave on the screen (every
key up to the answer; N at the end of the input); and keys typed at the
keyboard, where a question with no key left ends the run as waiting.

usage: test_askyn.py BUILD_DIR"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dos16"))
sys.path.insert(0, HERE)

import v86_run  # noqa: E402
from dosbox_session import report_case  # noqa: E402
from run_dosbox_askyn import CASES  # noqa: E402


def echo_of(keys):
    """What ASKYN.EXE echoes: the keys up to the first answer, or all of them
    and the N that the end of the input counts as."""
    for i, key in enumerate(keys):
        if key in b"yYnN":
            return keys[:i + 1]
    return keys + b"N"


def check(result, want_code, want_stdout, want_screen):
    failures = result.end_failures()
    if result.exit_code != want_code:
        failures.append("exit code %r, expected %d" % (result.exit_code, want_code))
    if result.stdout != want_stdout:
        failures.append("standard output %r, the host's %r" % (result.stdout, want_stdout))
    if result.screen != want_screen:
        failures.append("screen %r, expected %r" % (result.screen, want_screen))
    return failures


def main():
    build = os.path.abspath(sys.argv[1])
    askyn = open(os.path.join(build, "dos", "ASKYN.EXE"), "rb").read()
    failed = 0
    for words, keys, want_code in CASES:
        host = subprocess.run([os.path.join(build, "askyn")] + words.split(), input=keys, stdout=subprocess.PIPE,
                              timeout=30)
        result = v86_run.run(build, askyn, tail=" " + words, keys=keys)
        failures = check(result, want_code, host.stdout, echo_of(keys))
        if host.returncode != want_code:
            failures.append("the host askyn exits with %d, expected %d" % (host.returncode, want_code))
        failed += report_case("askyn %r with keys %r" % (words, keys), failures)

    typed = v86_run.run(build, askyn, tail=" Go?", keys=b"ky", keyboard=True)
    failed += report_case("askyn with keys typed", check(typed, 2, b"\r\nGo? ", b"ky"))
    waiting = v86_run.run(build, askyn, tail=" Go?", keys=b"k", keyboard=True)
    failed += report_case("askyn waiting for a key", [] if waiting.end == "waiting-for-key" and waiting.screen == b"k"
                          else ["ended %s %s, screen %r" % (waiting.end, waiting.detail, waiting.screen)])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
