#!/usr/bin/env python3
"""The V86 test bed's own tests, with its probe program BEDPROBE.EXE
(bed_probe.asm): each planted fault must end the run with the right report,
CS:IP at the faulting instruction; a wait for a key that is not there and a
loop without end must end the run too; the program must see virtual 8086
mode; an ordinary run must end with its exit code and output and leave
free memory untouched, and a write into free memory must be reported.

usage: test_bed.py BUILD_DIR"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dos16"))
sys.path.insert(0, HERE)

import v86_run  # noqa: E402
from dosbox_session import report_case  # noqa: E402

# (tail letter, end, detail starts with, code at CS:IP starts with)
FAULTS = [
    ("L", "fault", "limit-overrun #GP", "64678A03"),    # mov al, fs:[ebx] with ebx = 10000h
    ("S", "fault", "limit-overrun #SS", "678A4500"),    # mov al, [ebp] with ebp = 10000h
    ("I", "fault", "io-access #GP", "E460"),            # in al, 60h
    ("P", "fault", "privileged-instruction #GP", "0F20C0"),  # mov eax, cr0
    ("U", "fault", "unserved-interrupt #GP error=019A", "CD33"),  # int 33h
    ("K", "waiting-for-key", "", "EB"),                 # after int 21h function 07h
    ("B", "budget", "", "EBFE"),                        # jmp $
]


def code_at_fault(result):
    for line in result.report.splitlines():
        if line.startswith("code "):
            return line[5:]
    return ""


def main():
    build = os.path.abspath(sys.argv[1])
    probe = open(os.path.join(build, "tests", "v86", "BEDPROBE.EXE"), "rb").read()
    failed = 0
    for letter, end, detail, code in FAULTS:
        result = v86_run.run(build, probe, tail=" " + letter, keyboard=True, budget_seconds=1)
        failures = []
        if result.end != end or not result.detail.startswith(detail):
            failures.append("ended %s %s, expected %s %s" % (result.end, result.detail, end, detail))
        if not code_at_fault(result).startswith(code):
            failures.append("code at CS:IP %r, expected %s..." % (code_at_fault(result), code))
        failed += report_case("probe %s: %s %s" % (letter, end, detail), failures)

    for tail, want in ((" M", (b"V86", 0)), (" X", (b"ok", 5))):
        result = v86_run.run(build, probe, tail=tail)
        got = (result.stdout, result.exit_code)
        failed += report_case("probe%s: output and exit code" % tail, result.end_failures() + (
            [] if got == want else ["got %r, expected %r" % (got, want)]))

    written = v86_run.run(build, probe, tail=" F")
    want = ["%04X:0000" % ((written.psp or 0) + 0x200)]
    failed += report_case("probe F: a write into free memory is reported",
                          [] if written.end == "exit" and written.free_memory_written == want else
                          ["ended %s, free memory written at %r, expected %r\n%s"
                           % (written.end, written.free_memory_written, want, written.failure_text())])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
