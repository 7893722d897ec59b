#!/usr/bin/env python3
"""meldor-pack at the edges of its resources: a standard output whose reader
has gone, an address space too small for the work, and a standard input
without end. Each must end in a clear error and the documented exit code,
with nothing left behind.

Usage: limits_test.py --build BUILD [unittest names...]"""

import argparse
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "vectors"))
import pack_cli_test as cli  # noqa: E402
from pack_cli_test import pack, write  # noqa: E402
from kit_bytes import archive_of, stored_entry  # noqa: E402


def meldor_pack():
    return os.path.join(cli.BUILD, "meldor-pack")


def has_zip_tar():
    return b"Not in this build:" not in pack("--help").stdout


def into_closed_pipe(*args):
    """Runs meldor-pack with standard output a pipe whose reader has gone,
    as `| head -1` leaves it once the first line is read."""
    reader, writer = os.pipe()
    os.close(reader)
    try:
        return subprocess.run([meldor_pack()] + list(args), stdin=subprocess.DEVNULL, stdout=writer,
                              stderr=subprocess.PIPE, timeout=120)
    finally:
        os.close(writer)


class ClosedOutput(cli.Workspace):
    def test_a_report_that_cannot_be_written_fails_and_leaves_no_file(self):
        # More lines than a pipe's buffer takes before the file is done.
        for number in range(150):
            write(self.path("in", "F%03d.TXT" % number), b"text %d\r\n" % number)
        damaged = [stored_entry("B%03d.TXT" % number, b"damaged", crc=0) for number in range(150)]
        write(self.path("BAD.ARC"), archive_of(damaged + [stored_entry("GOOD.TXT", b"sound")]))
        cases = [("create", ["create", "-j", "1", self.path("K.EXE"), self.path("in")], "K.EXE")]
        if has_zip_tar():
            cases.append(("convert", ["convert", self.path("BAD.ARC"), self.path("OUT.zip")], "OUT.zip"))
        for command, args, out in cases:
            with self.subTest(command=command):
                run = into_closed_pipe(*args)
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertIn(b"cannot write to standard output", run.stderr)
                self.assertEqual(sorted(name for name in os.listdir(self.root) if name.startswith(out)), [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    args, rest = parser.parse_known_args()
    cli.BUILD = os.path.abspath(args.build)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
