#!/usr/bin/env python3
"""meldor-pack at the edges of its resources: a standard output whose reader
has gone, an address space too small for the work, and a standard input
without end. Each must end in a clear error and the documented exit code,
with nothing left behind.

Usage: limits_test.py --build BUILD [unittest names...]"""

import argparse
import os
import re
import resource
import subprocess
import sys
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "vectors"))
import pack_cli_test as cli  # noqa: E402
from pack_cli_test import pack, write  # noqa: E402
from kit_bytes import archive_of, stored_entry  # noqa: E402


def meldor_pack():
    return os.path.join(cli.BUILD, "meldor-pack")


def has_zip_tar():
    return b"Not in this build:" not in pack("--help").stdout


def sanitized_build():
    """A sanitizer build maps terabytes of shadow memory, so no limit on the
    address space leaves it room to start."""
    with open(os.path.join(cli.BUILD, "CMakeCache.txt")) as f:
        return re.search(r"^CMAKE_CXX_FLAGS:STRING=.*-fsanitize=", f.read(), re.M) is not None


def with_address_space(megabytes, *args, cwd):
    """Runs meldor-pack with its address space limited, as `ulimit -v` or
    `prlimit --as` do."""
    limit = megabytes << 20
    return subprocess.run([meldor_pack()] + list(args), cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120,
                          preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))


def sparse(path, size):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.truncate(size)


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


class ShortOfMemory(cli.Workspace):
    """Stored files keep the runs short: what they cost is the data and the
    address space of each worker thread (its stack, its heap)."""

    def setUp(self):
        super().setUp()
        if sanitized_build():
            self.skipTest("a sanitizer build cannot start under a limited address space")

    def test_more_jobs_than_the_address_space_holds_run_fewer(self):
        for number in range(40):
            sparse(self.path("in", "F%02d.BIN" % number), 10 << 20)
        made = with_address_space(1024, "create", "-q", "-j", "32", "--method", "stored", "K.EXE", "in",
                                  cwd=self.root)
        self.assertOk(made)
        self.assertOk(pack("test", self.path("K.EXE")))
        self.assertEqual(sorted(os.listdir(self.root)), ["K.EXE", "in"])

    def test_a_zip_input_costs_what_its_members_in_work_cost(self):
        # 12 members of 28 MB of zeros, 336 MB expanded from a zip of 0.3 MB.
        if not has_zip_tar():
            self.skipTest("meldor-pack built without zip and tar")
        zeros = bytes(28 << 20)
        with zipfile.ZipFile(self.path("PKG.ZIP"), "w", zipfile.ZIP_DEFLATED) as archive:
            for number in range(12):
                archive.writestr("Z%02d.BIN" % number, zeros)
        write(self.path("NOTE.TXT"), b"beside the zip")
        cases = [("every member excluded", ["--exclude", "*.BIN"], ["NOTE.TXT"]),
                 ("none excluded", [], ["NOTE.TXT"] + ["Z%02d.BIN" % number for number in range(12)])]
        for case, exclude, entries in cases:
            with self.subTest(case=case):
                made = with_address_space(320, "create", "-q", "--raw", "--method", "stored", "K.ARC", "PKG.ZIP",
                                          "NOTE.TXT", *exclude, cwd=self.root)
                self.assertOk(made)
                listed = pack("list", "--tsv", self.path("K.ARC"))
                self.assertOk(listed)
                self.assertEqual(sorted(line.split(b"\t")[1].decode() for line in listed.stdout.splitlines()[1:]),
                                 entries)

    def test_a_file_larger_than_the_memory_left_is_not_enough_memory(self):
        # The file is read into what it needs and no more: 28 MB of data and
        # a worker's thread do not fit in 64 MB beside the program.
        sparse(self.path("in", "BIG.BIN"), 28 << 20)
        write(self.path("K.EXE"), b"the old kit")
        refused = with_address_space(64, "create", "-q", "--method", "stored", "K.EXE", "in", cwd=self.root)
        self.assertEqual(refused.returncode, 1, refused.stderr)
        self.assertIn(b"cannot create K.EXE: not enough memory to pack in/BIG.BIN\n", refused.stderr)
        with open(self.path("K.EXE"), "rb") as f:
            self.assertEqual(f.read(), b"the old kit")
        self.assertEqual(sorted(os.listdir(self.root)), ["K.EXE", "in"])


def feed_until_refused(command, start, most, preexec_fn=None):
    """Runs meldor-pack with `command` and writes `start` and then more of it
    to its standard input until it stops reading or `most` bytes are
    written; its exit code, the bytes written and its standard error."""
    run = subprocess.Popen([meldor_pack()] + command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, preexec_fn=preexec_fn)
    piece = start * (65536 // len(start))
    written = 0
    try:
        try:
            run.stdin.write(start)
            written = len(start)
            while written < most:
                run.stdin.write(piece)
                written += len(piece)
            run.stdin.close()
        except BrokenPipeError:
            pass
        error = run.stderr.read()
        return run.wait(timeout=60), written, error
    finally:
        run.kill()
        run.wait()
        run.stderr.close()


class EndlessInput(cli.Workspace):
    def test_a_stream_that_begins_no_kit_is_refused_after_its_first_bytes(self):
        most = 64 << 20
        commands = [["list", "-"], ["list", "--json", "-"], ["test", "-"], ["extract", "-", "-d", self.path("out")]]
        for start in (b"plain text ", b"PK\x03\x04", b"\x00" * 4, b"\x7fELX"):
            for command in commands:
                with self.subTest(start=start, command=command[:2]):
                    code, written, error = feed_until_refused(command, start, most)
                    self.assertEqual(code, 3, error)
                    self.assertLess(written, 1 << 20)
                    self.assertFalse(os.path.exists(self.path("out")))

    def test_a_stream_that_begins_as_a_kit_is_read_within_the_memory_of_a_file(self):
        # Read whole into memory, 256 MB of a stream that begins with an MZ
        # header took more than the address space holds.
        if sanitized_build():
            self.skipTest("a sanitizer build cannot start under an address space limit")
        limit = 128 << 20
        # A program of 2048 bytes, as its MZ header says, and no archive where it ends.
        start = b"MZ\x00\x00\x04\x00" + b"program " * 8
        code, written, error = feed_until_refused(["list", "-"], start, 256 << 20,
                                                  lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
        self.assertEqual(code, 3, error)
        self.assertGreaterEqual(written, 256 << 20)
        self.assertIn(b"no archive header at offset 2048, where the MZ header says the program ends", error)

    def test_a_kit_larger_than_the_memory_left_is_read_from_standard_input(self):
        if sanitized_build():
            self.skipTest("a sanitizer build cannot start under an address space limit")
        for number in range(4):
            sparse(self.path("in", "F%d.BIN" % number), 24 << 20)
        self.assertOk(pack("create", "-q", "--method", "stored", self.path("K.EXE"), self.path("in")))
        for command in (["list", "-"], ["test", "-"]):
            with self.subTest(command=command[0]):
                with open(self.path("K.EXE"), "rb") as kit:
                    run = subprocess.run([meldor_pack()] + command, stdin=kit, stdout=subprocess.PIPE,
                                         stderr=subprocess.PIPE, timeout=120,
                                         preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS,
                                                                               (128 << 20, 128 << 20)))
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertIn(b"F3.BIN", run.stdout)

    def test_a_host_kit_on_standard_input_is_read(self):
        write(self.path("in", "A.TXT"), b"a")
        self.assertOk(pack("create", "--host", self.path("K"), self.path("in")))
        with open(self.path("K"), "rb") as f:
            kit = f.read()
        self.assertEqual(kit[:4], b"\x7fELF")
        listed = pack("list", "-", stdin=kit)
        self.assertOk(listed)
        self.assertIn(b"A.TXT", listed.stdout)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    args, rest = parser.parse_known_args()
    cli.BUILD = os.path.abspath(args.build)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
