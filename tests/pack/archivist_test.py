#!/usr/bin/env python3
"""meldor-pack as archivists use it: many kits a call, JSON and tab-separated
listings, entries chosen by DOS wildcards, standard input and output, and
kits converted to zip and tar, read back with the real unzip and tar.

Usage: archivist_test.py --build BUILD [unittest names...]"""

import argparse
import json
import os
import shutil
import subprocess
import struct
import sys
import tarfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "vectors"))
import pack_cli_test as cli  # noqa: E402
from pack_cli_test import pack, write, tree  # noqa: E402
from kit_bytes import END_OF_ARCHIVE, archive_of, path_record, stored_entry  # noqa: E402


def tool(*command, cwd=None):
    return subprocess.run(list(command), stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd, timeout=120)


class ZipAndTar(cli.Workspace):
    """Tests of zips and tars: they need a meldor-pack built with its zip and
    tar library, and the real unzip and tar to read back what it writes."""

    def setUp(self):
        super().setUp()
        if b"Not in this build:" in pack("--help").stdout:
            self.skipTest("meldor-pack built without zip and tar")
        missing = [name for name in ("unzip", "tar") if shutil.which(name) is None]
        if missing:
            self.skipTest("needs " + " and ".join(missing))


class Convert(ZipAndTar):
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

    def unpack_any(self, archive, folder):
        """Unpacks with the real tools: unzip, GNU tar (which runs bzip2 and zstd), 7z."""
        if archive.endswith(".7z"):
            seven_zip = shutil.which("7z") or shutil.which("7zz")
            if seven_zip is None:
                return False
            os.mkdir(folder)
            self.assertOk(tool(seven_zip, "x", "-bd", "-o" + folder, archive))
        else:
            self.unpack(archive, folder)
        return True

    def test_new_formats_and_standard_output_read_back_as_extract_writes_the_files(self):
        kit = self.make_kit()
        self.assertOk(pack("extract", kit, "-d", self.path("extracted")))
        extracted = {name: data for name, (data, _) in tree(self.path("extracted")).items()}
        for suffix in ["tar.bz2", "tar.zst", "7z"]:
            with self.subTest(suffix):
                out = self.path("kit." + suffix)
                self.assertOk(pack("convert", kit, out))
                piped = pack("convert", kit, "-", "--format", suffix)
                self.assertOk(piped)
                self.assertIn(b"5 entries converted, 0 bad; standard output is", piped.stderr)
                write(self.path("piped." + suffix), piped.stdout)
                for name in (out, self.path("piped." + suffix)):
                    if not self.unpack_any(name, name + ".d"):
                        self.skipTest("needs 7z")
                    self.assertEqual({n: data for n, (data, _) in tree(name + ".d").items()}, extracted)

    def test_each_converts_every_kit_into_dir_and_refuses_a_second_of_one_name(self):
        kit = self.make_kit()
        other = kit_of(self, "OTHER.EXE", {"GAME.EXE": b"MZ game"})
        os.mkdir(self.path("b"))
        shutil.copy(other, self.path("b", "OTHER.EXE"))
        write(self.path("NOTES.TXT"), b"no kit\n")
        run = pack("convert", "--each", "--format", "tar.gz", "-d", self.path("out"), kit, other,
                   self.path("b", "OTHER.EXE"), self.path("NOTES.TXT"), "..EXE", cwd=self.root)
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertEqual(sorted(os.listdir(self.path("out"))), ["OTHER.tar.gz", "SETUP.tar.gz"])
        stderr = run.stderr.decode()
        self.assertIn("%s: not converted, since %s is %s's conversion; convert it alone"
                      % (self.path("b", "OTHER.EXE"), self.path("out", "OTHER.tar.gz"), other), stderr)
        self.assertIn('..EXE: not converted, since its name without the extension, ".", names no file of its own', stderr)
        self.assertIn("Archive: %s\n5 entries converted, 0 bad; %s is" % (kit, self.path("out", "SETUP.tar.gz")),
                      run.stdout.decode())
        self.unpack(self.path("out", "OTHER.tar.gz"), self.path("other"))
        self.assertEqual(tree(self.path("other"))["GAME.EXE"][0], b"MZ game")
        bad = damaged_copy(self, other, "BAD.EXE", b"GAME.EXE")
        self.assertEqual(pack("convert", "-q", "--each", "--format", "zip", "-d", self.path("out2"),
                              self.path("NOTES.TXT"), bad).returncode, 1)
        self.assertEqual(pack("convert", "-q", "--each", "--format", "zip", "-d", self.path("out3"),
                              self.path("NOTES.TXT"), kit).returncode, 3)

    def test_each_with_keep_folders_converts_kits_of_one_name(self):
        kit = self.make_kit()
        for folder in ("a", "b"):
            os.makedirs(self.path("kits", folder))
            shutil.copy(kit, self.path("kits", folder, "SETUP.EXE"))
        run = pack("convert", "-q", "--each", "--keep-folders", "--format", "zip", "-d", self.path("out"),
                   os.path.join("..", "a", "SETUP.EXE"), os.path.join("..", "b", "SETUP.EXE"), cwd=self.path("kits", "a"))
        self.assertOk(run)
        self.assertEqual(sorted(os.listdir(self.path("out"))), ["a", "b"])
        self.unpack(self.path("out", "b", "SETUP.zip"), self.path("b"))
        self.assertEqual(len(tree(self.path("b"))), 5)

    def test_json_gives_a_line_per_member_and_a_summary(self):
        kit = self.make_kit()
        out = self.path("kit.tar")
        run = pack("convert", "--json", "--exclude", "OLD.TXT", kit, out)
        self.assertOk(run)
        lines = [json.loads(line) for line in run.stdout.decode().splitlines()]
        self.assertEqual(sorted(d["path"] for d in lines[:-1]),
                         ["DATA/DEEP/ODD.TXT", "DATA/EMPTY.DAT", "DATA/LEVEL.BIN", "README.TXT"])
        self.assertTrue(all(d["verdict"] == "converted" and d["archive"] == kit for d in lines[:-1]))
        self.assertEqual(lines[-1]["summary"], {"converted": 4, "bad": 0, "damage": 0, "out": out,
                                                "bytes": os.path.getsize(out)})
        piped = pack("convert", "--json", kit, "-", "--format", "tar")
        self.assertOk(piped)
        self.assertEqual(json.loads(piped.stderr.decode().splitlines()[-1])["summary"]["out"], "-")

    def test_filters_choose_the_members(self):
        kit = self.make_kit()
        out = self.path("docs.zip")
        self.assertOk(pack("convert", "--include", "*.TXT", "--exclude", "old.txt", kit, out))
        self.unpack(out, self.path("docs"))
        self.assertEqual(sorted(tree(self.path("docs"))), ["DATA/DEEP/ODD.TXT", "README.TXT"])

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

    def test_out_that_is_the_kit_itself_is_refused_and_the_kit_kept(self):
        kit = self.make_kit()
        for name in ("KIT.TAR", "KIT.ZIP"):
            shutil.copy(kit, self.path(name))
        os.mkdir(self.path("sub"))
        os.link(self.path("KIT.TAR"), self.path("LINKED.TAR"))
        kept = {name: cli.contents(self.path(name)) for name in ("KIT.TAR", "KIT.ZIP")}
        before = sorted(os.listdir(self.root))
        # (ARCHIVE, OUT): the same name, a path through .., a hard link
        for archive, out in [("KIT.TAR", "KIT.TAR"), ("./sub/../KIT.ZIP", "KIT.ZIP"), ("KIT.TAR", "LINKED.TAR")]:
            with self.subTest(archive=archive, out=out):
                run = pack("convert", archive, out, cwd=self.root)
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertEqual(run.stderr.decode(), "meldor-pack: %s is the same file as %s, the kit to convert; "
                                 "write the conversion to another file\n" % (out, archive))
                self.assertEqual({name: cli.contents(self.path(name)) for name in kept}, kept)
        self.assertEqual(sorted(os.listdir(self.root)), before)

    def test_unsafe_names_are_refused_and_a_wrong_suffix_writes_nothing(self):
        write(self.path("odd.arc"), archive_of([stored_entry(b"GOOD.TXT", b"good"), stored_entry(b"CON", b"device"),
                                                stored_entry(b"..", b"up")]))
        converted = pack("convert", self.path("odd.arc"), self.path("odd.tar"))
        self.assertEqual(converted.returncode, 1)
        self.assertIn(b"refused  CON: DOS device name", converted.stdout)
        with tarfile.open(self.path("odd.tar")) as archive:
            self.assertEqual(archive.getnames(), ["GOOD.TXT"])
        write(self.path("notes.txt"), b"no kit, just notes\n")
        not_a_kit = pack("convert", self.path("notes.txt"), self.path("notes.zip"))
        self.assertEqual(not_a_kit.returncode, 3)
        self.assertFalse(os.path.exists(self.path("notes.zip")))
        with open(self.path("odd.arc"), "rb") as f:
            piped = pack("convert", "-", self.path("piped.tar"), stdin=f.read())
        self.assertEqual(piped.returncode, 1)
        with tarfile.open(self.path("piped.tar")) as archive:
            self.assertEqual(archive.getnames(), ["GOOD.TXT"])
        for out in ["odd.rar", "odd.gz"]:
            wrong = pack("convert", self.path("odd.arc"), self.path(out))
            self.assertEqual(wrong.returncode, 2)
            self.assertIn(b"must end in .zip, .tar, .tar.gz, .tgz, .tar.xz, .tar.bz2, .tar.zst or .7z", wrong.stderr)
            self.assertFalse(os.path.exists(self.path(out)))


def kit_of(test, name, files, comment=None):
    """A raw kit `name` in the test's folder of {relative path: bytes}, stored."""
    folder = test.path(name + ".in")
    for relative, data in files.items():
        write(os.path.join(folder, relative), data)
    test.assertOk(pack("create", "-q", "--raw", "--method", "stored", test.path(name), folder))
    return test.path(name)


def damaged_copy(test, kit, name, entry_name):
    """A copy of `kit` whose entry `entry_name` (stored) has its first data byte changed."""
    with open(kit, "rb") as f:
        archive = bytearray(f.read())
    at = archive.find(entry_name)
    archive[at - 2 + 29] ^= 0xFF
    write(test.path(name), bytes(archive))
    return test.path(name)


class ManyKits(cli.Workspace):
    def setUp(self):
        super().setUp()
        self.sound = kit_of(self, "A.ARC", {"README.TXT": b"read me\r\n", "DATA/LEVEL1.DAT": b"one" * 50})
        self.other = kit_of(self, "B.ARC", {"GAME.EXE": b"MZ game" * 20})
        self.bad = damaged_copy(self, self.other, "C.ARC", b"GAME.EXE")
        write(self.path("NOTES.TXT"), b"no kit at all, just text\n")
        self.no_kit = self.path("NOTES.TXT")

    def test_test_names_each_archive_and_exits_with_the_worst(self):
        run = pack("test", self.sound, self.other)
        self.assertOk(run)
        out = run.stdout.decode()
        self.assertIn("Archive: %s\nOK       README.TXT" % self.sound, out)
        self.assertIn("Archive: %s\nOK       GAME.EXE" % self.other, out)
        self.assertTrue(out.endswith("2 archives tested: 2 sound, 0 damaged, 0 not kits or not read\n"), out)
        worst = pack("test", "-q", self.sound, self.bad, self.other)
        self.assertEqual(worst.returncode, 1)
        lines = worst.stdout.decode().splitlines()
        self.assertNotIn("OK       README.TXT", lines)
        self.assertIn("BAD      GAME.EXE: CRC mismatch", lines)
        self.assertEqual(sum(line.endswith("tested, 0 bad, 0 damage reports") for line in lines), 2, lines)
        self.assertIn(b"C.ARC: the archive is damaged", worst.stderr)
        worst = pack("test", "-q", self.no_kit, self.bad, self.sound)
        self.assertEqual(worst.returncode, 1)
        self.assertTrue(worst.stdout.decode().endswith("3 archives tested: 1 sound, 1 damaged, 1 not kits or not read\n"))

    def test_damage_in_one_kit_is_not_hidden_by_a_file_that_is_none(self):
        cases = [([self.sound, self.other], 0), ([self.sound, self.no_kit], 3), ([self.bad, self.sound], 1),
                 ([self.no_kit, self.bad], 1), ([self.bad, self.no_kit], 1), ([self.no_kit, self.no_kit, self.sound], 3)]
        for kits, code in cases:
            # list reads no entry's data, so it sees no CRC mismatch.
            for command in (["test", "-q"], ["test", "--json"],
                            ["extract", "-q", "--overwrite", "--each", "-d", self.path("out")]):
                with self.subTest(command=command, kits=[os.path.basename(kit) for kit in kits]):
                    self.assertEqual(pack(*command, *kits).returncode, code)

    def test_extract_says_nothing_written_when_no_entry_reached_the_folder(self):
        run = pack("extract", self.sound, "--include", "*.BAT", "-d", self.path("out"))
        self.assertOk(run)
        self.assertEqual(run.stdout.decode(), "%s: nothing written\n" % self.sound)
        self.assertFalse(os.path.exists(self.path("out")))
        run = pack("extract", self.bad, "-d", self.path("out"))
        self.assertEqual(run.returncode, 1)
        self.assertTrue(run.stdout.decode().endswith("%s: nothing written; 1 entry not written\n" % self.bad), run.stdout)
        self.assertFalse(os.path.exists(self.path("out")))
        run = pack("extract", self.sound, "-d", self.path("out"))
        self.assertIn("2 files written, 0 kept, 0 not written, into %s\n" % self.path("out"), run.stdout.decode())

    def test_test_json_gives_each_entrys_verdict_one_document_a_line(self):
        run = pack("test", "--json", self.sound, self.bad, self.no_kit)
        self.assertEqual(run.returncode, 1)
        documents = [json.loads(line) for line in run.stdout.decode().splitlines()]
        self.assertEqual([d["archive"] for d in documents], [self.sound, self.bad, self.no_kit])
        self.assertTrue(documents[0]["sound"])
        self.assertEqual({e["path"]: e["verdict"] for e in documents[0]["entries"]},
                         {"README.TXT": "ok", "DATA\\LEVEL1.DAT": "ok"})
        self.assertFalse(documents[1]["sound"])
        self.assertEqual(documents[1]["entries"], [{"path": "GAME.EXE", "method": 2, "method_name": "stored",
                                                     "verdict": "bad", "problem": "CRC mismatch"}])
        self.assertTrue(all(d["format_version"] == 1 for d in documents))

    def test_an_error_document_has_the_keys_of_a_sound_one_and_names_the_archive_once(self):
        for command in (["list", "--json"], ["test", "--json"]):
            with self.subTest(command):
                run = pack(*command, self.sound, self.no_kit)
                self.assertEqual(run.returncode, 3)
                sound, error = [json.loads(line) for line in run.stdout.decode().splitlines()]
                self.assertEqual(sorted(sound), sorted(error))
                self.assertEqual(sound["error"], "")
                self.assertEqual(error["entries"], [])
                self.assertEqual(error["damage"], [])
                self.assertTrue(error["error"].startswith("not an archive: "), error["error"])
                self.assertNotIn("NOTES.TXT", error["error"])

    def test_json_damage_comes_in_file_order(self):
        # The walk meets the record area at the end before the entries: a record cut short there is
        # reported before the bad entry header in the middle, yet stands after it in the file.
        entries = stored_entry("A.TXT", b"aaaa") + b"garbage" + stored_entry("B.TXT", b"bbbb")
        cut_record = struct.pack("<BBHI", 0xFE, 2, 2, 500) + b"XY"
        write(self.path("cut.arc"), entries + END_OF_ARCHIVE + path_record(1, b"SUB\\") + cut_record)
        for command in ("list", "test"):
            with self.subTest(command):
                run = pack(command, "--json", self.path("cut.arc"))
                self.assertEqual(run.returncode, 1)
                damage = json.loads(run.stdout)["damage"]
                self.assertEqual([d["kind"] for d in damage], ["entry header", "record cut short", "no closing record"])
                self.assertEqual([d["offset"] for d in damage], sorted(d["offset"] for d in damage))

    def test_json_comments_have_line_feeds_without_carriage_returns(self):
        write(self.path("comment.txt"), b"Line one\r\nLine two\n")
        write(self.path("in", "A.TXT"), b"a")
        kit = self.path("COMMENT.ARC")
        self.assertOk(pack("create", "-q", "--raw", "--comment-file", self.path("comment.txt"),
                           "--entry-comment", "A.TXT=" + self.path("comment.txt"), kit, self.path("in")))
        document = json.loads(pack("list", "--json", kit).stdout)
        self.assertEqual(document["comments"], ["Line one\nLine two"])
        self.assertEqual(document["entries"][0]["comments"], ["Line one\nLine two"])

    def test_list_json_lines_with_paths_and_datetimes(self):
        run = pack("list", "--json", self.sound, self.other)
        self.assertOk(run)
        lines = run.stdout.decode().splitlines()
        self.assertEqual(len(lines), 2)
        first = json.loads(lines[0])
        self.assertEqual(first["format_version"], 1)
        self.assertEqual(first["archive"], self.sound)
        entry = {e["path"]: e for e in first["entries"]}["DATA\\LEVEL1.DAT"]
        self.assertEqual((entry["stored_path"], entry["name"]), ("DATA\\", "LEVEL1.DAT"))
        self.assertEqual(entry["datetime"], entry["date"] + "T" + entry["time"])
        self.assertRegex(entry["datetime"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$")
        self.assertEqual((entry["method"], entry["method_name"]), (2, "stored"))
        self.assertEqual(json.loads(lines[1])["entries"][0]["path"], "GAME.EXE")

    def test_text_listing_never_wraps_and_tsv_rows_for_awk(self):
        deep = kit_of(self, "D.ARC", {"LONGDIR1/LONGDIR2/LONGDIR3/LONGNAME.TXT": b"deep" * 100, "A.TXT": b"short"})
        listed = pack("list", deep).stdout.decode()
        lines = listed.splitlines()
        self.assertLessEqual(max(len(line) for line in lines), 80, lines)
        heading = next(line for line in lines if line.startswith("Name "))
        long_at = lines.index("LONGDIR1\\LONGDIR2\\LONGDIR3\\LONGNAME.TXT")
        figures = lines[long_at + 1]
        self.assertEqual(figures.index("stored"), heading.index("Method"), lines)
        self.assertEqual(figures.rindex("400") + 3, heading.index("Original") + len("Original"), lines)
        short = next(line for line in lines if line.startswith("A.TXT "))
        self.assertEqual(short.index("stored"), heading.index("Method"), lines)
        self.assertEqual(pack("list", "--wide", deep).stdout.decode(), listed)
        tsv = pack("list", "--tsv", deep, self.other)
        self.assertOk(tsv)
        rows = [line.split("\t") for line in tsv.stdout.decode().splitlines()]
        self.assertEqual(rows[0], ["archive", "path", "method", "packed", "original", "datetime", "crc"])
        self.assertEqual([(row[0], row[1], row[4]) for row in rows[1:]],
                         [(deep, "A.TXT", "5"), (deep, "LONGDIR1\\LONGDIR2\\LONGDIR3\\LONGNAME.TXT", "400"),
                          (self.other, "GAME.EXE", "140")])

    def test_list_of_a_kit_and_a_file_that_is_none(self):
        run = pack("list", self.sound, self.no_kit)
        self.assertEqual(run.returncode, 3)
        self.assertIn("Archive: %s\nName " % self.sound, run.stdout.decode())
        self.assertIn("Archive: %s\n" % self.no_kit, run.stdout.decode())
        self.assertIn(b"NOTES.TXT", run.stderr)


class ExtractJson(cli.Workspace):
    def test_a_line_per_entry_and_a_summary_per_archive(self):
        kit = kit_of(self, "K.ARC", {"README.TXT": b"read me", "DATA/LEVEL1.DAT": b"one"})
        bad = damaged_copy(self, kit, "BAD.ARC", b"LEVEL1.DAT")
        out = self.path("out")
        run = pack("extract", "--json", "--each", "-d", out, kit, bad)
        self.assertEqual(run.returncode, 1)
        lines = [json.loads(line) for line in run.stdout.decode().splitlines()]
        self.assertEqual([(os.path.basename(d["archive"]), d.get("verdict"), d.get("path")) for d in lines],
                         [("K.ARC", "written", os.path.join(out, "K", "README.TXT")),
                          ("K.ARC", "written", os.path.join(out, "K", "DATA", "LEVEL1.DAT")), ("K.ARC", None, None),
                          ("BAD.ARC", "written", os.path.join(out, "BAD", "README.TXT")),
                          ("BAD.ARC", "BAD", "DATA\\LEVEL1.DAT"), ("BAD.ARC", None, None)])
        self.assertEqual(lines[4]["problem"], "CRC mismatch, not written")
        self.assertEqual(lines[2]["summary"], {"written": 2, "kept": 0, "not_written": 0, "damage": 0,
                                               "folder": os.path.join(out, "K")})
        self.assertEqual(lines[5]["summary"]["not_written"], 1)
        nothing = pack("extract", "--json", kit, "--include", "*.BAT", "-d", self.path("none"))
        self.assertOk(nothing)
        self.assertEqual(json.loads(nothing.stdout)["summary"]["folder"], "")


class KitProgram(cli.Workspace):
    """test names the kit's program and checks the MELDOR.EXE meldor-pack carries byte for byte."""

    def test_the_carried_program_is_checked_and_others_are_unknown(self):
        write(self.path("in", "A.TXT"), b"a" * 100)
        kits = {"DOS.EXE": [], "DEFAULTS.EXE": ["--switches", "/P /N", "--destination", "C:\\GAME"],
                "HOST.EXE": ["--host"], "RAW.ARC": ["--raw"]}
        for name, options in kits.items():
            self.assertOk(pack("create", "-q", *options, self.path(name), self.path("in")))
        with open(self.path("DOS.EXE"), "rb") as f:
            program = bytearray(f.read())
        changed = bytearray(program)
        changed[2000] ^= 0x01
        write(self.path("CHANGED.EXE"), bytes(changed))
        other = bytearray(program)
        for at in range(64, len(other) - 200, 7):  # another build: most of its bytes differ
            other[at] ^= 0x5A
        write(self.path("OTHER.EXE"), bytes(other))
        cases = [("DOS.EXE", 0, "ok"), ("DEFAULTS.EXE", 0, "ok"), ("CHANGED.EXE", 1, "bad"),
                 ("OTHER.EXE", 0, "unknown"), ("HOST.EXE", 0, "unknown"), ("RAW.ARC", 0, "none")]
        for name, code, verdict in cases:
            with self.subTest(name):
                run = pack("test", self.path(name))
                self.assertEqual(run.returncode, code, run.stdout)
                lines = run.stdout.decode().splitlines()
                first = {"ok": "OK       program: the MELDOR.EXE this meldor-pack carries, byte for byte",
                         "bad": "BAD      program: the MELDOR.EXE this meldor-pack carries with 1 byte changed, "
                                "the first at offset 2000",
                         "unknown": "unknown  program: not the MELDOR.EXE this meldor-pack carries",
                         "none": "OK       A.TXT"}[verdict]
                self.assertTrue(lines[0].startswith(first), lines)
                document = json.loads(pack("test", "--json", self.path(name)).stdout)
                self.assertEqual(document["program"]["verdict"], verdict)
                self.assertEqual(document["sound"], code == 0)


class Selection(cli.Workspace):
    def setUp(self):
        super().setUp()
        self.kit = kit_of(self, "K.ARC", {"README.TXT": b"read me\r\n", "DATA/LEVEL1.DAT": b"one",
                                          "DATA/LEVEL2.DAT": b"two", "DATA/SUB/LEVEL3.DAT": b"three",
                                          "INSTALL": b"no extension"})

    def extracted(self, *args):
        run = pack("extract", "-q", self.kit, "-d", self.path("out"), *args)
        names = sorted(tree(self.path("out"))) if os.path.exists(self.path("out")) else []
        shutil.rmtree(self.path("out"), ignore_errors=True)
        return run, names

    def test_dos_wildcards_against_the_name_or_the_whole_path(self):
        cases = [(["*.DAT"], ["DATA/LEVEL1.DAT", "DATA/LEVEL2.DAT", "DATA/SUB/LEVEL3.DAT"]),
                 (["data\\*.*"], ["DATA/LEVEL1.DAT", "DATA/LEVEL2.DAT"]),
                 (["DATA/SUB/LEVEL?.DAT"], ["DATA/SUB/LEVEL3.DAT"]),
                 (["*"], ["DATA/LEVEL1.DAT", "DATA/LEVEL2.DAT", "DATA/SUB/LEVEL3.DAT", "INSTALL", "README.TXT"]),
                 (["*."], ["INSTALL"]),
                 (["LEVEL*"], ["DATA/LEVEL1.DAT", "DATA/LEVEL2.DAT", "DATA/SUB/LEVEL3.DAT"]),
                 (["data/*"], ["DATA/LEVEL1.DAT", "DATA/LEVEL2.DAT"]),
                 (["*.*"], ["DATA/LEVEL1.DAT", "DATA/LEVEL2.DAT", "DATA/SUB/LEVEL3.DAT", "INSTALL", "README.TXT"]),
                 (["readme.txt", "LEVEL2.DAT"], ["DATA/LEVEL2.DAT", "README.TXT"])]
        for patterns, names in cases:
            with self.subTest(patterns):
                run, got = self.extracted(*patterns)
                self.assertOk(run)
                self.assertEqual(got, names)
        run, got = self.extracted("*.TXT", "*.BAT")
        self.assertEqual(run.returncode, 1)
        self.assertIn(b"missing  *.BAT: no such entry", run.stdout)
        self.assertEqual(got, ["README.TXT"])

    def test_p_writes_only_the_bytes_to_standard_output(self):
        run = pack("extract", "-p", self.kit, "DATA\\LEVEL?.DAT", "README.TXT")
        self.assertOk(run)
        self.assertEqual(run.stdout, b"read me\r\none" + b"two")
        bad = damaged_copy(self, self.kit, "BAD.ARC", b"LEVEL1.DAT")
        run = pack("extract", "-p", bad, "*.DAT")
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stdout, b"two" + b"three")
        self.assertIn(b"BAD      DATA\\LEVEL1.DAT: CRC mismatch, not written", run.stderr)

    def test_standard_input_as_the_archive(self):
        with open(self.kit, "rb") as f:
            kit = f.read()
        run = pack("extract", "-p", "-", "INSTALL", stdin=kit)
        self.assertOk(run)
        self.assertEqual(run.stdout, b"no extension")
        listed = pack("list", "--json", "-", stdin=kit)
        self.assertOk(listed)
        self.assertEqual(len(json.loads(listed.stdout)["entries"]), 5)
        self.assertEqual(pack("test", "-", "-", stdin=kit).returncode, 2)

    def test_keep_damaged_writes_the_bytes_as_expanded_and_exits_1(self):
        bad = damaged_copy(self, self.kit, "BAD.ARC", b"LEVEL1.DAT")
        run = pack("extract", bad, "-d", self.path("out"), "--keep-damaged")
        self.assertEqual(run.returncode, 1)
        damaged = os.path.join(self.path("out"), "DATA", "LEVEL1.DAT")
        self.assertIn(("damaged  %s: CRC mismatch, written as expanded" % damaged).encode(), run.stdout)
        files = tree(self.path("out"))
        self.assertEqual(files["DATA/LEVEL1.DAT"][0], bytes([ord("o") ^ 0xFF]) + b"ne")
        self.assertEqual(files["DATA/LEVEL1.DAT"][1], files["DATA/LEVEL2.DAT"][1])
        self.assertEqual(len(files), 5)
        self.assertIn(("%s: 4 files written, 0 kept, 1 not written, into %s" % (bad, self.path("out"))).encode(),
                      run.stdout)

    def test_each_kit_into_a_folder_of_its_own_with_a_summary_line(self):
        other = kit_of(self, "OTHER.EXE", {"GAME.EXE": b"MZ game"})
        run = pack("extract", "--each", self.kit, other, "-d", self.path("out"))
        self.assertOk(run)
        self.assertEqual(sorted(tree(self.path("out"))),
                         ["K/DATA/LEVEL1.DAT", "K/DATA/LEVEL2.DAT", "K/DATA/SUB/LEVEL3.DAT", "K/INSTALL", "K/README.TXT",
                          "OTHER/GAME.EXE"])
        self.assertIn(("%s: 1 file written, 0 kept, 0 not written, into %s" % (other, self.path("out", "OTHER")))
                      .encode(), run.stdout)
        quiet = pack("extract", "-q", "--overwrite", "--each", self.kit, other, "-d", self.path("out"))
        self.assertOk(quiet)
        self.assertEqual(quiet.stdout, b"")
        os.mkdir(self.path("two"))
        shutil.copy(other, self.path("two", "OTHER.ARC"))
        clash = pack("extract", "--each", other, self.path("two", "OTHER.ARC"), "-d", self.path("out2"))
        self.assertEqual(clash.returncode, 1)
        self.assertIn(b"extract it alone", clash.stderr)
        write(self.path("NOTES.TXT"), b"no kit\n")
        mixed = pack("extract", "-q", "--each", self.path("NOTES.TXT"), other, "-d", self.path("out3"))
        self.assertEqual(mixed.returncode, 3)
        self.assertEqual(sorted(tree(self.path("out3"))), ["OTHER/GAME.EXE"])

    def test_keep_folders_puts_kits_of_one_name_under_their_folders_never_above_dir(self):
        for folder in ("a", "b", os.path.join("deep", "c")):
            os.makedirs(self.path("kits", folder))
            shutil.copy(self.kit, self.path("kits", folder, "SETUP.EXE"))
        work = self.path("kits", "deep", "c")
        cases = [  # (kit as given, run in, where its README.TXT lands below DIR)
            (os.path.join("..", "..", "a", "SETUP.EXE"), work, "a/SETUP"),
            (os.path.join("b", "SETUP.EXE"), self.path("kits"), "b/SETUP"),
            (self.path("kits", "a", "SETUP.EXE"), self.root, self.path("kits", "a", "SETUP").lstrip("/")),
            ("SETUP.EXE", work, "SETUP"),
            (os.path.join(".", "..", "c", "SETUP.EXE"), work, "c/SETUP"),
        ]
        for kit, cwd, place in cases:
            with self.subTest(kit):
                out = self.path("out")
                run = pack("extract", "-q", "--each", "--keep-folders", "-d", out, "--include", "README.TXT", kit, cwd=cwd)
                self.assertOk(run)
                self.assertEqual(sorted(cli.file_helpers.tree(out)), [place + "/README.TXT"])
                shutil.rmtree(out)
        run = pack("extract", "-q", "--each", "--keep-folders", "-d", self.path("out"), "--include", "*.TXT",
                   os.path.join("a", "SETUP.EXE"), os.path.join("b", "SETUP.EXE"), cwd=self.path("kits"))
        self.assertOk(run)
        self.assertEqual(sorted(cli.file_helpers.tree(self.path("out"))), ["a/SETUP/README.TXT", "b/SETUP/README.TXT"])
        self.assertEqual(pack("extract", "--keep-folders", self.kit).returncode, 2)

    def test_each_kit_whose_folder_an_earlier_kit_took_under_another_name_is_refused(self):
        other = kit_of(self, "OTHER.EXE", {"GAME.EXE": b"MZ game"})
        shutil.copy(other, self.path("ALIAS.EXE"))
        os.makedirs(self.path("out", "K"))
        os.symlink("K", self.path("out", "ALIAS"))
        run = pack("extract", "-q", "--each", self.kit, self.path("ALIAS.EXE"), other, "-d", self.path("out"))
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertEqual(run.stderr.decode(), "meldor-pack: %s: not extracted, since %s is %s's folder; extract it "
                         "alone\n" % (self.path("ALIAS.EXE"), self.path("out", "ALIAS"), self.kit))
        self.assertEqual(sorted(tree(self.path("out", "K"))),
                         ["DATA/LEVEL1.DAT", "DATA/LEVEL2.DAT", "DATA/SUB/LEVEL3.DAT", "INSTALL", "README.TXT"])
        self.assertEqual(sorted(tree(self.path("out", "OTHER"))), ["GAME.EXE"])

    def test_each_kit_whose_name_is_only_dots_is_refused_and_the_next_follows(self):
        # Without the extension, "...EXE" is "..", the folder above DEST, and "..EXE" is ".", DEST itself.
        write(self.path("above", "README.TXT"), b"beside DEST: mine")
        os.mkdir(self.path("above", "dest"))
        for name in ("...EXE", "..EXE"):
            shutil.copy(self.kit, self.path(name))
        run = pack("extract", "-q", "--overwrite", "--each", "...EXE", "..EXE", "K.ARC", "-d", self.path("above", "dest"),
                   cwd=self.root)
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertEqual(run.stderr.decode().splitlines(),
                         ['meldor-pack: %s: not extracted, since its name without the extension, "%s", names no '
                          'folder of its own in %s; rename the kit' % (kit, folder, self.path("above", "dest"))
                          for kit, folder in (("...EXE", ".."), ("..EXE", "."))])
        self.assertEqual(cli.contents(self.path("above", "README.TXT")), b"beside DEST: mine")
        self.assertEqual(sorted(os.listdir(self.path("above"))), ["README.TXT", "dest"])
        self.assertEqual(os.listdir(self.path("above", "dest")), ["K"])
        self.assertEqual(len(tree(self.path("above", "dest", "K"))), 5)


class Filters(cli.Workspace):
    """--include and --exclude choose the same entries in every command that reads them."""

    ENTRIES = {"README.TXT": b"read me\r\n", "DATA/LEVEL1.DAT": b"one", "DATA/LEVEL2.DAT": b"two",
               "DATA/SUB/LEVEL3.DAT": b"three", "INSTALL": b"no extension"}
    CASES = [
        (["--include", "*.DAT"], ["DATA\\LEVEL1.DAT", "DATA\\LEVEL2.DAT", "DATA\\SUB\\LEVEL3.DAT"]),
        (["--exclude", "*.DAT"], ["INSTALL", "README.TXT"]),
        (["--include", "*.DAT", "--include", "readme.*", "--exclude", "data/sub/*"],
         ["DATA\\LEVEL1.DAT", "DATA\\LEVEL2.DAT", "README.TXT"]),
        (["--exclude", "*"], []),
        (["--include", "*.BAT"], []),
    ]

    def setUp(self):
        super().setUp()
        self.kit = kit_of(self, "K.ARC", self.ENTRIES)
        self.other = kit_of(self, "L.ARC", {"README.TXT": b"other", "GAME.EXE": b"MZ game"})

    def test_list_test_and_extract_choose_the_same_entries(self):
        for options, chosen in self.CASES:
            with self.subTest(options):
                listed = pack("list", "--json", *options, self.kit)
                self.assertOk(listed)
                self.assertEqual(sorted(e["path"] for e in json.loads(listed.stdout)["entries"]), chosen)
                tested = pack("test", "--json", *options, self.kit)
                self.assertOk(tested)
                self.assertEqual(sorted(e["path"] for e in json.loads(tested.stdout)["entries"]), chosen)
                out = self.path("out")
                extracted = pack("extract", "-q", *options, self.kit, "-d", out)
                self.assertOk(extracted)
                written = sorted(tree(out)) if os.path.exists(out) else []
                self.assertEqual(written, [name.replace("\\", "/") for name in chosen])
                shutil.rmtree(out, ignore_errors=True)

    def test_each_takes_the_filters_and_p_gives_one_entry_of_every_kit(self):
        run = pack("extract", "-q", "--each", "-d", self.path("out"), "--include", "*.TXT", self.kit, self.other)
        self.assertOk(run)
        self.assertEqual(sorted(tree(self.path("out"))), ["K/README.TXT", "L/README.TXT"])
        run = pack("extract", "--each", "-p", "--include", "README.TXT", self.kit, self.other)
        self.assertOk(run)
        self.assertEqual(run.stdout, b"read me\r\n" + b"other")

    def test_a_name_excluded_is_not_written_and_not_missing(self):
        run = pack("extract", "-q", self.kit, "README.TXT", "INSTALL", "--exclude", "INSTALL", "-d", self.path("out"))
        self.assertOk(run)
        self.assertEqual(sorted(tree(self.path("out"))), ["README.TXT"])


class CreateFromZipOrTar(ZipAndTar):
    def release(self):
        """A package as a game is released: lower-case names in folders, even-second dates."""
        base = 763200000  # 1994-03-09 08:00:00 UTC
        files = {"setup.exe": (b"MZ setup" * 30, base), "data/level1.dat": (b"level one" * 20, base + 62),
                 "docs/readme.txt": (b"Read me\r\n", base + 3600)}
        for name, (data, mtime) in files.items():
            write(self.path("rel", name), data, mtime)
        return {name.upper(): value for name, value in files.items()}

    def test_zip_and_tar_inputs_give_their_files_under_dos_names_with_their_dates(self):
        files = self.release()
        self.assertOk(tool("zip", "-qr", self.path("release.zip"), "setup.exe", "data", "docs", cwd=self.path("rel")))
        self.assertOk(tool("tar", "-czf", self.path("release.tgz"), "setup.exe", "data", "docs", cwd=self.path("rel")))
        self.assertOk(tool("tar", "-cf", self.path("release.tar"), "setup.exe", "data", "docs", cwd=self.path("rel")))
        for archive in ["release.zip", "release.tgz", "release.tar"]:
            with self.subTest(archive):
                kit = self.path(archive + ".EXE")
                self.assertOk(pack("create", "-q", kit, self.path(archive)))
                listed = json.loads(pack("list", "--json", kit).stdout)
                self.assertEqual(sorted(e["path"] for e in listed["entries"]),
                                 ["DATA\\LEVEL1.DAT", "DOCS\\README.TXT", "SETUP.EXE"])
                out = self.path(archive + ".out")
                self.assertOk(pack("extract", "-q", kit, "-d", out))
                self.assertEqual(tree(out), files)
        # Placed below a folder of the kit, or kept whole as a file of it.
        kit = self.path("PLACED.EXE")
        self.assertOk(pack("create", "-q", kit, "GAME\\=" + self.path("release.zip"),
                           "PACKED.ZIP=" + self.path("release.zip")))
        listed = json.loads(pack("list", "--json", kit).stdout)
        self.assertEqual(sorted(e["path"] for e in listed["entries"]),
                         ["GAME\\DATA\\LEVEL1.DAT", "GAME\\DOCS\\README.TXT", "GAME\\SETUP.EXE", "PACKED.ZIP"])

    def test_names_dos_cannot_hold_are_named_and_exclusions_apply_to_members(self):
        self.release()
        write(self.path("rel", "docs", "manual.html"), b"<html>")
        write(self.path("rel", "Long Folder", "a.txt"), b"a")
        os.symlink("setup.exe", self.path("rel", "link.exe"))
        self.assertOk(tool("tar", "-cf", self.path("release.tar"), ".", cwd=self.path("rel")))
        kit = self.path("KIT.EXE")
        refused = pack("create", kit, self.path("release.tar"))
        self.assertEqual(refused.returncode, 1)
        report = refused.stderr.decode()
        for line in ["release.tar/./docs/manual.html: not a DOS name (more than 3 characters after the dot)",
                     "release.tar/./Long Folder/a.txt: folder Long Folder is not a DOS name",
                     "release.tar/./link.exe: a symbolic link, not a file"]:
            self.assertIn(line, report)
        self.assertFalse(os.path.exists(kit))
        made = pack("create", "--exclude", "*.html", "--exclude", "Long Folder", "--exclude", "link.exe", kit,
                    self.path("release.tar"))
        self.assertOk(made)
        listed = json.loads(pack("list", "--json", kit).stdout)
        self.assertEqual(sorted(e["path"] for e in listed["entries"]),
                         ["DATA\\LEVEL1.DAT", "DOCS\\README.TXT", "SETUP.EXE"])
        self.assertEqual(made.stdout.decode().count("--exclude Long Folder"), 1, made.stdout)

    def test_the_usual_junk_of_a_zip_made_on_a_mac_stays_out(self):
        self.release()
        write(self.path("rel", ".DS_Store"), b"finder")
        write(self.path("rel", "__MACOSX", "._setup.exe"), b"resource fork")
        write(self.path("rel", "docs", "Thumbs.db"), b"thumbnails")
        self.assertOk(tool("zip", "-qr", self.path("release.zip"), ".", cwd=self.path("rel")))
        kit = self.path("KIT.EXE")
        made = pack("create", kit, self.path("release.zip"))
        self.assertOk(made)
        self.assertEqual(sorted(e["path"] for e in json.loads(pack("list", "--json", kit).stdout)["entries"]),
                         ["DATA\\LEVEL1.DAT", "DOCS\\README.TXT", "SETUP.EXE"])
        notes = [line for line in made.stdout.decode().splitlines() if line.startswith("skipped")]
        zipped = self.path("release.zip")
        self.assertEqual(notes, ["skipped  the usual junk (--keep-junk packs it): %s/.DS_Store, %s/__MACOSX, %s/docs/Thumbs.db"
                                 % (zipped, zipped, zipped)])

    def test_a_file_named_zip_that_is_none_is_a_problem(self):
        write(self.path("notes.zip"), b"these are notes, not a zip")
        refused = pack("create", self.path("KIT.EXE"), self.path("notes.zip"))
        self.assertEqual(refused.returncode, 1)
        self.assertIn(b"notes.zip: cannot be read as a zip or tar", refused.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    args, rest = parser.parse_known_args()
    cli.BUILD = os.path.abspath(args.build)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
