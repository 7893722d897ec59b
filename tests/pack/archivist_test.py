#!/usr/bin/env python3
"""meldor-pack as archivists use it: kits converted to zip and tar, read back
with the real unzip and tar.

Usage: archivist_test.py --build BUILD [unittest names...]"""

import argparse
import os
import subprocess
import sys
import tarfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pack_cli_test as cli  # noqa: E402
from pack_cli_test import pack, write, tree, stored_entry  # noqa: E402

END_OF_ARCHIVE = b"\x1a\x00" + b"\xfe\x00"


def tool(*command, cwd=None):
    return subprocess.run(list(command), stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd, timeout=120)


class Convert(cli.Workspace):
    def make_kit(self):
        cli.sample_input(self.path("in"))
        write(self.path("comment.txt"), "Sample disk\nCaf\u00e9 \u2554\u2550\n".encode())
        write(self.path("level.txt"), b"Level notes\n")
        kit = self.path("SETUP.EXE")
        self.assertOk(pack("create", "-q", "--comment-file", self.path("comment.txt"),
                           "--entry-comment", "DATA\\LEVEL.BIN=" + self.path("level.txt"), kit, self.path("in")))
        return kit

    def unpack(self, archive, folder):
        os.mkdir(folder)
        if archive.endswith(".zip"):
            self.assertOk(tool("unzip", "-q", archive, "-d", folder))
        else:
            self.assertOk(tool("tar", "-xf", archive, "-C", folder))

    def test_every_format_reads_back_with_unzip_and_tar_as_extract_writes_the_files(self):
        kit = self.make_kit()
        self.assertOk(pack("extract", kit, "-d", self.path("extracted")))
        extracted = tree(self.path("extracted"))
        for name in ["kit.zip", "kit.tar", "kit.tgz", "kit.tar.gz", "kit.tar.xz"]:
            with self.subTest(name):
                out = self.path(name)
                converted = pack("convert", kit, out)
                self.assertOk(converted)
                self.assertIn(b"5 entries converted, 0 bad", converted.stdout)
                self.unpack(out, self.path(name + ".d"))
                self.assertEqual(tree(self.path(name + ".d")), extracted)
                lost = b"archive comment" if name != "kit.zip" else b"entry comments"
                self.assertIn(lost, converted.stderr)
        shown = tool("unzip", "-z", self.path("kit.zip")).stdout.decode()
        self.assertIn("Sample disk\nCaf\u00e9 \u2554\u2550", shown)
        with tarfile.open(self.path("kit.tar.xz")) as archive:
            comments = {member.name: member.pax_headers.get("SCHILY.xattr.user.xdg.comment")
                        for member in archive.getmembers()}
        self.assertEqual(comments["DATA/LEVEL.BIN"], "Level notes")
        self.assertIsNone(comments["README.TXT"])

    def test_damaged_kit_converts_what_is_sound_and_exits_1(self):
        cli.sample_input(self.path("in"))
        self.assertOk(pack("create", "--raw", self.path("a.arc"), self.path("in")))
        with open(self.path("a.arc"), "rb") as f:
            archive = bytearray(f.read())
        readme = archive.find(b"README.TXT")
        archive[readme - 2 + 29] ^= 0xFF  # the first data byte of README.TXT
        write(self.path("bad.arc"), bytes(archive))
        converted = pack("convert", self.path("bad.arc"), self.path("sound.zip"))
        self.assertEqual(converted.returncode, 1, converted.stderr)
        self.assertIn(b"BAD      README.TXT: CRC mismatch, not converted", converted.stdout)
        listing = tool("unzip", "-Z1", self.path("sound.zip")).stdout.decode().split()
        self.assertEqual(sorted(listing), ["DATA/DEEP/ODD.TXT", "DATA/EMPTY.DAT", "DATA/LEVEL.BIN", "OLD.TXT"])

    def test_unsafe_names_are_refused_and_a_wrong_suffix_writes_nothing(self):
        write(self.path("odd.arc"), stored_entry(b"GOOD.TXT", b"good") + stored_entry(b"CON", b"device")
              + stored_entry(b"..", b"up") + END_OF_ARCHIVE)
        converted = pack("convert", self.path("odd.arc"), self.path("odd.tar"))
        self.assertEqual(converted.returncode, 1)
        self.assertIn(b"refused  CON: DOS device name", converted.stdout)
        with tarfile.open(self.path("odd.tar")) as archive:
            self.assertEqual(archive.getnames(), ["GOOD.TXT"])
        for out in ["odd.rar", "odd.gz"]:
            wrong = pack("convert", self.path("odd.arc"), self.path(out))
            self.assertEqual(wrong.returncode, 2)
            self.assertIn(b"must end in .zip, .tar, .tar.gz, .tgz or .tar.xz", wrong.stderr)
            self.assertFalse(os.path.exists(self.path(out)))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    args, rest = parser.parse_known_args()
    cli.BUILD = os.path.abspath(args.build)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
