#!/usr/bin/env python3
"""Whole runs of meldor-pack and of the self-extractors it builds.

Usage: pack_cli_test.py --build BUILD [unittest names...]"""

import argparse
import io
import json
import os
import pty
import random
import shutil
import stat
import struct
import subprocess
import sys
import time
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "vectors"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from kit_bytes import archive_of, stored_entry  # noqa: E402
import file_helpers  # noqa: E402
from file_helpers import contents, remove_folder, scratch_folder, write  # noqa: E402

BUILD = None
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")


def pack(*args, stdin=b"", cwd=None):
    return subprocess.run([os.path.join(BUILD, "meldor-pack")] + [str(a) for a in args], input=stdin,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd, timeout=120)


def pack_on_terminal(*args):
    """Runs meldor-pack with standard output and error on a terminal; returns what it wrote there."""
    leader, follower = pty.openpty()
    run = subprocess.Popen([os.path.join(BUILD, "meldor-pack")] + [str(a) for a in args], stdin=subprocess.DEVNULL,
                           stdout=follower, stderr=follower)
    os.close(follower)
    shown = b""
    while True:
        try:
            piece = os.read(leader, 4096)
        except OSError:  # the terminal closes when the program ends
            break
        if not piece:
            break
        shown += piece
    os.close(leader)
    run.wait(timeout=120)
    return run.returncode, shown


def screen_lines(shown):
    """The lines a terminal shows for `shown`: carriage return, line feed and erase to the end of the line."""
    lines, column = [[]], 0
    at = 0
    while at < len(shown):
        if shown.startswith(b"\x1b[K", at):
            del lines[-1][column:]
            at += 3
            continue
        byte = shown[at:at + 1]
        if byte == b"\r":
            column = 0
        elif byte == b"\n":
            lines.append([])
            column = 0
        else:
            line = lines[-1]
            line[column:column + 1] = [byte]
            column += 1
        at += 1
    return [b"".join(line) for line in lines if line]


def tree(root):
    """Relative path (upper case, '/' separated, as the extractor names what
    it writes) -> (bytes, mtime) of every file."""
    return file_helpers.tree(root, upper=True)


def sample_input(root):
    """A small package: text, binary and empty files in nested folders, odd-second and pre-1980 dates."""
    base = int(time.mktime((1995, 12, 31, 23, 59, 58, 0, 0, -1)))
    write(os.path.join(root, "readme.txt"), b"Read me first.\r\n" * 40, base)
    write(os.path.join(root, "DATA", "level.bin"), bytes(range(256)) * 30, base - 3600)
    write(os.path.join(root, "DATA", "empty.dat"), b"", base)
    write(os.path.join(root, "DATA", "DEEP", "odd.txt"), b"odd second\r\n", base + 1)
    write(os.path.join(root, "old.txt"), b"older than DOS\r\n", int(time.mktime((1975, 5, 5, 5, 5, 5, 0, 0, -1))))
    return {"README.TXT": base, "DATA/LEVEL.BIN": base - 3600, "DATA/EMPTY.DAT": base,
            "DATA/DEEP/ODD.TXT": base + 2, "OLD.TXT": int(time.mktime((1980, 1, 1, 0, 0, 0, 0, 0, -1)))}


class Workspace(unittest.TestCase):
    def setUp(self):
        os.environ["TZ"] = "UTC"
        time.tzset()
        self.root = scratch_folder("meldor-pack-test-")

    def tearDown(self):
        remove_folder(self.root)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def assertOk(self, run):
        self.assertEqual(run.returncode, 0, run.stderr.decode(errors="replace") + run.stdout.decode(errors="replace"))

    def assertSameTree(self, source, dates, extracted):
        got = tree(extracted)
        want = {name: data for name, (data, _) in tree(source).items()}
        self.assertEqual(sorted(got), sorted(want))
        for name, (data, mtime) in got.items():
            self.assertEqual(data, want[name], name)
            self.assertEqual(mtime, dates[name], name)


class SelfExtractor(Workspace):
    def test_meldor_extracts_every_file_with_date_and_path(self):
        dates = sample_input(self.path("in"))
        write(self.path("comment.txt"), b"Sample disk\nSecond line\n")
        self.assertOk(pack("create", "--host", "--comment-file", self.path("comment.txt"), self.path("SETUP.EXE"),
                           self.path("in")))
        self.assertTrue(os.access(self.path("SETUP.EXE"), os.X_OK))
        os.mkdir(self.path("run"))
        run = subprocess.run([self.path("SETUP.EXE"), "/P", "DEST"], input=b"Y", stdout=subprocess.PIPE,
                             cwd=self.path("run"), timeout=60)
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertTrue(run.stdout.startswith(b"Sample disk\r\nSecond line\r\nContinue? [Y/N]:Y\r\n"), run.stdout)
        self.assertEqual(run.stdout.count(b"Finished. "), 5, run.stdout)
        self.assertSameTree(self.path("in"), dates, self.path("run", "DEST"))

    def test_kit_that_ships_the_extractor_reads_back(self):
        os.makedirs(self.path("in"))
        shutil.copy(os.path.join(BUILD, "meldor"), self.path("in", "MELDOR.EXE"))
        self.assertOk(pack("create", "--host", "--method", "stored", self.path("KIT.EXE"), self.path("in")))
        listing = pack("list", self.path("KIT.EXE"))
        self.assertOk(listing)
        self.assertIn(b"MELDOR.EXE", listing.stdout)
        self.assertOk(pack("test", self.path("KIT.EXE")))
        self.assertOk(pack("extract", self.path("KIT.EXE"), "-d", self.path("x")))
        self.assertEqual(open(self.path("x", "MELDOR.EXE"), "rb").read(), open(os.path.join(BUILD, "meldor"), "rb").read())

    def test_demo_script_runs_to_finished(self):
        env = dict(os.environ, TMPDIR=self.root)
        run = subprocess.run(["bash", os.path.join(EXAMPLES, "demo.sh"), BUILD], stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, timeout=120)
        self.assertEqual(run.returncode, 0, run.stdout)
        comment = open(os.path.join(EXAMPLES, "comment.txt"), "rb").read().splitlines()[0]
        self.assertIn(comment + b"\r\n", run.stdout)
        self.assertIn(b"Continue? [Y/N]:Y", run.stdout)
        package_files = sum(len(names) for _, _, names in os.walk(os.path.join(EXAMPLES, "package")))
        self.assertEqual(run.stdout.count(b"Finished. "), package_files, run.stdout)
        self.assertNotIn(b"CRC mismatch", run.stdout)


class RoundTrip(Workspace):
    def test_create_list_test_extract(self):
        dates = sample_input(self.path("in"))
        write(self.path("note.txt"), b"about the level\n")
        for method in ("auto", "stored", "10", "11"):
            with self.subTest(method=method):
                archive = self.path("out-%s.arc" % method)
                self.assertOk(pack("create", "--raw", "--method", method, "--entry-comment",
                                   "data/level.bin=" + self.path("note.txt"), archive, self.path("in")))
                listing = pack("list", archive)
                self.assertOk(listing)
                text = listing.stdout.decode()
                for name in ("README.TXT", "DATA\\LEVEL.BIN", "DATA\\DEEP\\ODD.TXT", "OLD.TXT"):
                    self.assertIn(name, text)
                self.assertIn("about the level", text)
                self.assertIn("1995-12-31 23:59:58", text)
                self.assertIn("5 entries", text)
                self.assertOk(pack("test", archive))
                out = self.path("x-" + method)
                self.assertOk(pack("extract", archive, "-d", out))
                self.assertSameTree(self.path("in"), dates, out)

    def test_progress_is_erased_before_each_file_line(self):
        sample_input(self.path("in"))
        # One date for all, so that no warning about OLD.TXT's date joins the table.
        piped = pack("create", "--raw", "--date", "1995-12-31", self.path("a.arc"), self.path("in"))
        self.assertOk(piped)
        code, shown = pack_on_terminal("create", "--raw", "--date", "1995-12-31", self.path("a.arc"), self.path("in"))
        self.assertEqual(code, 0, shown)
        self.assertIn(b"% DATA\\LEVEL.BIN", shown)  # the progress was drawn
        self.assertEqual(screen_lines(shown), piped.stdout.splitlines())

    def test_extracted_file_is_never_older_than_its_source(self):
        base = int(time.mktime((1995, 6, 1, 12, 0, 0, 0, 0, -1)))  # an even second
        cases = {"EVEN.TXT": (0, 0), "HALF.TXT": (500_000_000, 2), "ODD.TXT": (1_000_000_000, 2),
                 "ODDPART.TXT": (1_250_000_000, 2), "LATE.TXT": (1_999_999_999, 2)}
        for name, (offset_ns, _) in cases.items():
            write(self.path("in", name), name.encode())
            source_ns = base * 1_000_000_000 + offset_ns
            os.utime(self.path("in", name), ns=(source_ns, source_ns))
        self.assertOk(pack("create", "--raw", self.path("a.arc"), self.path("in")))
        self.assertOk(pack("extract", self.path("a.arc"), "-d", self.path("x")))
        for name, (offset_ns, rounded) in cases.items():
            with self.subTest(name=name):
                self.assertGreaterEqual(os.stat(self.path("x", name)).st_mtime_ns, os.stat(self.path("in", name)).st_mtime_ns)
                self.assertEqual(os.stat(self.path("x", name)).st_mtime_ns, (base + rounded) * 1_000_000_000)

    def test_auto_method_keeps_the_smallest(self):
        write(self.path("in", "TEXT.TXT"), b"the same line of text again and again\r\n" * 500)
        write(self.path("in", "NOISE.BIN"), os.urandom(4000))
        self.assertOk(pack("create", "--raw", self.path("auto.arc"), self.path("in")))
        lines = {line.split()[0]: line.split() for line in pack("list", self.path("auto.arc")).stdout.decode().splitlines()
                 if line.split() and line.split()[0] in ("TEXT.TXT", "NOISE.BIN")}
        self.assertEqual(lines["NOISE.BIN"][1], "stored")
        self.assertIn(lines["TEXT.TXT"][1], ("10", "11"))
        packed = int(lines["TEXT.TXT"][2])
        for method in ("10", "11"):
            self.assertOk(pack("create", "--raw", "--method", method, self.path("m.arc"), self.path("in", "TEXT.TXT")))
            forced = pack("list", self.path("m.arc")).stdout.decode().splitlines()[1].split()
            self.assertLessEqual(packed, int(forced[2]), method)

    def test_best_packs_method_11_smaller(self):
        words = [bytes(random.Random(n).choices(b"etaoinshrdlu", k=1 + n % 9)) for n in range(300)]
        chooser = random.Random(5)
        write(self.path("in", "WORDS.TXT"), b" ".join(chooser.choice(words) for _ in range(20000)))
        sizes = {}
        for options in ((), ("--best",)):
            archive = self.path("best.arc" if options else "normal.arc")
            self.assertOk(pack("create", "--raw", "--method", "11", *options, archive, self.path("in")))
            sizes[options] = int(pack("list", archive).stdout.decode().splitlines()[1].split()[2])
            self.assertOk(pack("extract", archive, "-d", self.path("x", *options)))
            self.assertEqual(open(self.path("x", *options, "WORDS.TXT"), "rb").read(),
                             open(self.path("in", "WORDS.TXT"), "rb").read())
        self.assertLess(sizes[("--best",)], sizes[()])

    def test_extract_overwrite_choices_and_selection(self):
        sample_input(self.path("in"))
        archive = self.path("a.arc")
        self.assertOk(pack("create", "--raw", archive, self.path("in")))
        write(self.path("x", "README.TXT"), b"mine")
        self.assertOk(pack("extract", archive, "-d", self.path("x"), "-n"))
        self.assertEqual(open(self.path("x", "README.TXT"), "rb").read(), b"mine")
        answered_no = pack("extract", archive, "-d", self.path("x"), "README.TXT", stdin=b"n\n")
        self.assertOk(answered_no)
        self.assertIn(b"Overwrite it?", answered_no.stderr)
        self.assertEqual(open(self.path("x", "README.TXT"), "rb").read(), b"mine")
        self.assertOk(pack("extract", archive, "-d", self.path("x"), "--overwrite", "readme.txt"))
        self.assertEqual(open(self.path("x", "README.TXT"), "rb").read(), b"Read me first.\r\n" * 40)
        self.assertOk(pack("extract", archive, "-d", self.path("y"), "DATA\\DEEP\\ODD.TXT"))
        self.assertEqual(sorted(tree(self.path("y"))), ["DATA/DEEP/ODD.TXT"])
        self.assertNotEqual(pack("extract", archive, "-d", self.path("z"), "NOSUCH.TXT").returncode, 0)

    def test_extract_refuses_unsafe_paths(self):
        names = (b"GOOD.TXT", b"EVIL.TXT", b"CON", b"ABS.TXT")
        write(self.path("evil.arc"), archive_of([stored_entry(name) for name in names], {2: b"..\\..\\", 4: b"\\TMP\\"}))
        run = pack("extract", self.path("evil.arc"), "-d", self.path("x", "y"))
        self.assertNotEqual(run.returncode, 0)
        out = run.stdout.decode()
        for name in ("..\\..\\EVIL.TXT", "CON", "\\TMP\\ABS.TXT"):
            self.assertIn("refused  " + name, out)
        self.assertEqual(sorted(tree(self.root)), ["EVIL.ARC", "X/Y/GOOD.TXT"])

    def test_extract_judges_names_as_dos_reads_them(self):
        refused = [b"A?.TXT", b"CON ", b" AUX.TXT", b"A.B.C", b"   ", b"read me.txt"]
        write(self.path("odd.arc"), archive_of([stored_entry(name) for name in refused + [b"UP.TXT", b"long.text"]],
                                            {len(refused) + 1: b".. \\"}))
        run = pack("extract", self.path("odd.arc"), "-d", self.path("x"))
        self.assertNotEqual(run.returncode, 0)
        for name in refused + [b".. \\UP.TXT"]:
            self.assertIn(b"refused  " + name + b":", run.stdout)
        self.assertEqual(sorted(tree(self.root)), ["ODD.ARC", "X/LONG.TEX"])

    def test_extract_joins_stored_path_and_name_as_they_stand(self):
        entries = [stored_entry(b"X.TXT", b"one"), stored_entry(b"Y.TXT", b"two"), stored_entry(b"Z.TXT", b"three")]
        write(self.path("joined.arc"), archive_of(entries, {1: b"SUB", 2: b"A\\B", 3: b"A\\C\\"}))
        listing = pack("list", self.path("joined.arc"))
        self.assertOk(listing)
        for name in (b"SUBX.TXT", b"A\\BY.TXT", b"A\\C\\Z.TXT"):
            self.assertIn(name, listing.stdout)
        self.assertOk(pack("extract", self.path("joined.arc"), "-d", self.path("x")))
        self.assertEqual({name: data for name, (data, _) in tree(self.path("x")).items()},
                         {"SUBX.TXT": b"one", "A/BY.TXT": b"two", "A/C/Z.TXT": b"three"})

    def test_control_characters_in_names_are_shown_escaped(self):
        write(self.path("esc.arc"),
              archive_of([stored_entry(b"A\x1b[31mB.TXT"), stored_entry(b"PLAIN.TXT")], {2: b"P\x07\\"}))
        listing = pack("list", self.path("esc.arc"))
        tested = pack("test", self.path("esc.arc"))
        extracted = pack("extract", self.path("esc.arc"), "-d", self.path("x"))
        for run in (listing, tested, extracted):
            self.assertNotIn(b"\x1b", run.stdout + run.stderr)
            self.assertNotIn(b"\x07", run.stdout + run.stderr)
        self.assertOk(listing)
        self.assertIn(b"A\\x1b[31mB.TXT", listing.stdout)
        self.assertIn(b"P\\x07\\PLAIN.TXT", listing.stdout)
        self.assertOk(tested)
        self.assertIn(b"OK       A\\x1b[31mB.TXT", tested.stdout)
        self.assertNotEqual(extracted.returncode, 0)
        self.assertIn(b"refused  A\\x1b[31mB.TXT: control character", extracted.stdout)
        self.assertIn(b"refused  P\\x07\\PLAIN.TXT: control character", extracted.stdout)
        self.assertFalse(os.path.exists(self.path("x")))


class PathsAsTyped(Workspace):
    """Host paths in the reports of list, test and extract: UTF-8 as text,
    escapes only for bytes that are no text and for control characters."""

    def test_utf8_paths_shown_as_text_and_the_rest_escaped(self):
        write(self.path("README.TXT"), b"read me")
        cases = [
            # (the kit's file name as the file system holds it, as shown)
            ("k\u00eft.arc".encode(), "k\u00eft.arc".encode()),
            ("\u65e5\u672c.arc".encode(), "\u65e5\u672c.arc".encode()),
            (b"k\xefx.arc", b"k\\xefx.arc"),           # Latin-1, no UTF-8
            (b"k\xc3.arc", b"k\\xc3.arc"),             # a sequence cut short
            (b"k\x1b[2J.arc", b"k\\x1b[2J.arc"),       # ESC would drive the terminal
            ("k\u202e.arc".encode(), b"k\\xe2\\x80\\xae.arc"),  # turns the text's direction
            ("k\u0085.arc".encode(), b"k\\xc2\\x85.arc"),         # a C1 control
        ]
        binary = os.fsencode(os.path.join(BUILD, "meldor-pack"))
        folder = "Jeux install\u00e9s"
        for name, shown in cases:
            with self.subTest(name=name):
                kit = os.path.join(os.fsencode(self.root), name)
                def run(*args):
                    return subprocess.run([binary] + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                          cwd=self.root, timeout=120)
                self.assertOk(run(b"create", b"-q", b"--raw", kit, b"README.TXT"))
                listed = run(b"list", b"--tsv", name)
                self.assertOk(listed)
                self.assertIn(b"\n" + shown + b"\t", listed.stdout)
                tested = run(b"test", name, name)
                self.assertOk(tested)
                self.assertIn(b"Archive: " + shown + b"\n", tested.stdout)
                extracted = run(b"extract", b"--overwrite", name, b"-d", folder.encode())
                self.assertOk(extracted)
                self.assertIn(b"written  " + folder.encode() + b"/README.TXT\n", extracted.stdout)
                self.assertIn(shown + b": 1 file written, 0 kept, 0 not written, into " + folder.encode() + b"\n",
                              extracted.stdout)


class SystemErrors(Workspace):
    def test_failures_in_plain_words(self):
        write(self.path("README.TXT"), b"read me")
        missing = self.path("nonexist")
        cases = [
            (["create", os.path.join(missing, "C5.EXE"), "README.TXT"], 1,
             "cannot create %s: the folder does not exist" % os.path.join(missing, "C5.EXE")),
            (["test", os.path.join(missing, "K.EXE")], 3,
             "cannot read %s: no such file or folder" % os.path.join(missing, "K.EXE")),
            (["create", "K.EXE", os.path.join(missing, "GAME")], 1, "%s: no such file or folder" % os.path.join(missing, "GAME")),
            (["create", "--raw", "K.EXE/X.ARC", "README.TXT"], 1,
             "cannot create K.EXE/X.ARC: a file stands where a folder should be"),
        ]
        self.assertOk(pack("create", "-q", "--raw", "K.EXE", "README.TXT", cwd=self.root))
        for args, code, words in cases:
            with self.subTest(args=args):
                run = pack(*args, cwd=self.root)
                self.assertEqual(run.returncode, code, run.stderr)
                self.assertIn(words, run.stderr.decode())


class ExtractWrites(Workspace):
    """extract writes each file under a fresh name beside it and renames it
    into place: nothing else in the folder is touched or followed."""

    def extract(self, *entries):
        write(self.path("k.arc"), archive_of([stored_entry(name, data) for name, data in entries]))
        return pack("extract", self.path("k.arc"), "-d", self.path("x"))

    def test_existing_part_file_is_left_alone(self):
        write(self.path("x", "A.TXT.part"), b"mine")
        write(self.path("x", "A.TXT.000000"), b"also mine")
        self.assertOk(self.extract((b"A.TXT", b"new")))
        self.assertEqual({name: data for name, (data, _) in tree(self.path("x")).items()},
                         {"A.TXT": b"new", "A.TXT.PART": b"mine", "A.TXT.000000": b"also mine"})

    def test_entry_named_like_a_temporary_and_the_next_are_both_kept(self):
        run = self.extract((b"X.part", b"first"), (b"X", b"second"))
        self.assertOk(run)
        self.assertEqual(run.stdout.count(b"written  "), 2, run.stdout)
        self.assertEqual(sorted(data for data, _ in tree(self.path("x")).values()), [b"first", b"second"])

    def test_link_at_a_temporary_name_is_not_followed(self):
        write(self.path("outside", "victim"), b"keep")
        os.makedirs(self.path("x"))
        os.symlink(self.path("outside", "victim"), self.path("x", "A.TXT.part"))
        os.symlink(self.path("outside", "made"), self.path("x", "B.TXT.part"))  # dangling
        self.assertOk(self.extract((b"A.TXT", b"new a"), (b"B.TXT", b"new b")))
        self.assertEqual(open(self.path("outside", "victim"), "rb").read(), b"keep")
        self.assertEqual(sorted(os.listdir(self.path("outside"))), ["victim"])
        for name in ("A.TXT.part", "B.TXT.part"):
            self.assertTrue(os.path.islink(self.path("x", name)), name)
        self.assertEqual(open(self.path("x", "A.TXT"), "rb").read(), b"new a")
        self.assertEqual(open(self.path("x", "B.TXT"), "rb").read(), b"new b")
        self.assertEqual(sorted(os.listdir(self.path("x"))), ["A.TXT", "A.TXT.part", "B.TXT", "B.TXT.part"])

    def test_link_to_a_folder_in_the_destination_is_not_followed(self):
        os.makedirs(self.path("outside"))
        os.makedirs(self.path("x"))
        os.symlink(self.path("outside"), self.path("x", "SUB"))
        os.mkfifo(self.path("x", "PIPE"))
        write(self.path("k.arc"), archive_of([stored_entry(b"X.TXT", b"in sub"), stored_entry(b"PIPE", b"data"),
                                           stored_entry(b"LAST", b"last")], {1: b"SUB\\"}))
        run = pack("extract", "--overwrite", self.path("k.arc"), "-d", self.path("x"))
        self.assertNotEqual(run.returncode, 0)
        self.assertIn(b"a symbolic link or a file is in the way", run.stderr)
        self.assertIn(b"not a regular file", run.stderr)
        self.assertEqual(os.listdir(self.path("outside")), [])
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.path("x", "PIPE")).st_mode))
        self.assertEqual(open(self.path("x", "LAST"), "rb").read(), b"last")

    def test_kit_in_the_place_of_an_entry_is_not_replaced(self):
        # A kit that holds a file of its own name, extracted where it lies.
        os.mkdir(self.path("here"))
        write(self.path("here", "A.TXT"), archive_of([stored_entry(b"A.TXT", b"entry"), stored_entry(b"B.TXT", b"b")]))
        kit = contents(self.path("here", "A.TXT"))
        run = pack("extract", "--overwrite", "A.TXT", cwd=self.path("here"))
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertIn(b"refused  A.TXT: ./A.TXT is the same file as A.TXT, a kit being extracted; not replaced",
                      run.stdout)
        self.assertEqual(contents(self.path("here", "A.TXT")), kit)
        self.assertEqual(contents(self.path("here", "B.TXT")), b"b")
        # With --each, a kit later in the call in the place of an earlier kit's entry.
        write(self.path("one.arc"), archive_of([stored_entry(b"TWO.ARC", b"entry")]))
        write(self.path("x", "one", "TWO.ARC"), archive_of([stored_entry(b"C.TXT", b"c")]))
        two = contents(self.path("x", "one", "TWO.ARC"))
        run = pack("extract", "-q", "--overwrite", "--each", "-d", "x", "one.arc", os.path.join("x", "one", "TWO.ARC"),
                   cwd=self.root)
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertIn(b"is the same file as x/one/TWO.ARC, a kit being extracted", run.stdout)
        self.assertEqual(contents(self.path("x", "one", "TWO.ARC")), two)
        self.assertEqual(contents(self.path("x", "TWO", "C.TXT")), b"c")
        # -p with standard output appended to the kit, named or on standard input.
        for archive in (self.path("one.arc"), "-"):
            with self.subTest(archive=archive), open(self.path("one.arc"), "rb") as kit_in, \
                    open(self.path("one.arc"), "ab") as kit_out:
                run = subprocess.run([os.path.join(BUILD, "meldor-pack"), "extract", "-p", archive], stdin=kit_in,
                                     stdout=kit_out, stderr=subprocess.PIPE, timeout=120)
            self.assertEqual(run.returncode, 1, run.stderr)
            self.assertIn(b"standard output is the same file as", run.stderr)
            self.assertEqual(contents(self.path("one.arc")), archive_of([stored_entry(b"TWO.ARC", b"entry")]))

    def test_unusable_folder_reported_once_and_nothing_written(self):
        entries = [stored_entry(name, b"data") for name in (b"A.TXT", b"B.TXT", b"C.TXT")]
        for kit in ("one.arc", "two.arc"):
            write(self.path(kit), archive_of(entries))
        write(self.path("file"), b"in the way")
        write(self.path("out", "one"), b"in the way of one.arc's folder")
        # (name, arguments, folders that cannot be used, folders written)
        cases = [
            ("unmakeable", ["one.arc", "-d", "/proc/1/nope"], ["/proc/1/nope"], []),
            ("file above the folder", ["one.arc", "-d", self.path("file", "sub")], [self.path("file", "sub")], []),
            # Each name on the way is judged before any folder is made.
            ("file on the way back from a missing folder", ["one.arc", "-d", "q2/../file/q3"], ["q2/../file/q3"], []),
            ("name too long below a missing folder", ["one.arc", "-d", "q4/" + "x" * 256], ["q4/" + "x" * 256], []),
            ("unmakeable, each kit", ["--each", "one.arc", "two.arc", "-d", "/proc/1/nope"],
             ["/proc/1/nope/one", "/proc/1/nope/two"], []),
            ("file in the way of one kit's folder", ["--each", "one.arc", "two.arc", "-d", self.path("out")],
             [self.path("out", "one")], [self.path("out", "two")]),
        ]
        for name, args, unusable, written in cases:
            with self.subTest(name):
                run = pack("extract", *args, cwd=self.root)
                self.assertEqual(run.returncode, 1, run.stderr)
                errors = run.stderr.decode().splitlines()
                self.assertEqual(len(errors), len(unusable), errors)
                for error, folder in zip(errors, unusable):
                    self.assertTrue(error.startswith("meldor-pack: cannot open the folder " + folder + ": "), error)
                    self.assertNotIn(folder.encode(), run.stdout)
                for folder in written:
                    self.assertEqual(sorted(os.listdir(folder)), ["A.TXT", "B.TXT", "C.TXT"])
                    self.assertIn(b"3 files written", run.stdout)
        self.assertEqual(sorted(os.listdir(self.root)), ["file", "one.arc", "out", "two.arc"])
        self.assertEqual(sorted(os.listdir(self.path("out"))), ["one", "two"])
        self.assertEqual(contents(self.path("out", "one")), b"in the way of one.arc's folder")


class CommandLine(Workspace):
    def test_every_command_answers_help(self):
        for command in ("create", "list", "test", "extract", "join"):
            for flag in ("--help", "-h"):
                with self.subTest(command=command, flag=flag):
                    run = pack(command, flag)
                    self.assertOk(run)
                    self.assertTrue(run.stdout.startswith(b"Usage: meldor-pack " + command.encode() + b" "), run.stdout)
                    self.assertEqual(run.stderr, b"")
        self.assertIn(b"--entry-comment", pack("create", "--help").stdout)
        whole = pack("--help")
        self.assertOk(whole)
        for command in ("create", "list", "test", "extract", "join"):
            self.assertIn(b"\n  " + command.encode() + b" ", whole.stdout)

    def test_wildcards_are_the_shells_on_linux(self):
        # The shell has expanded what it would; a '*' that reaches the
        # program is part of a name.
        write(self.path("INFO.TXT"), b"info")
        self.assertOk(pack("create", "--raw", "K*.ARC", "INFO.TXT", cwd=self.root))
        self.assertOk(pack("create", "--raw", "KA.ARC", "INFO.TXT", cwd=self.root))
        tested = pack("test", "K*.ARC", cwd=self.root)
        self.assertOk(tested)
        self.assertIn(b"1 entry tested", tested.stdout)
        run = pack("test", "K?.ARC", cwd=self.root)
        self.assertEqual(run.returncode, 3)
        self.assertIn(b"K?.ARC", run.stderr)

    def test_double_dash_ends_the_options(self):
        write(self.path("-DASH.TXT"), b"dash")
        write(self.path("--HELP"), b"not a question")
        self.assertOk(pack("create", "--raw", "--", "-OUT.ARC", "-DASH.TXT", "--HELP", cwd=self.root))
        listing = pack("list", "--", "-OUT.ARC", cwd=self.root)
        self.assertOk(listing)
        self.assertIn(b"-DASH.TXT", listing.stdout)
        self.assertIn(b"--HELP", listing.stdout)
        self.assertOk(pack("test", "--", "-OUT.ARC", cwd=self.root))
        self.assertOk(pack("extract", "-d", "x", "--", "-OUT.ARC", "-DASH.TXT", cwd=self.root))
        self.assertEqual(sorted(tree(self.path("x"))), ["-DASH.TXT"])
        shutil.copy(os.path.join(BUILD, "meldor"), self.path("-STUB"))
        self.assertOk(pack("join", "-o", "J.EXE", "--", "-STUB", "-OUT.ARC", cwd=self.root))
        self.assertOk(pack("test", "J.EXE", cwd=self.root))
        for command in ("list", "test", "extract", "join"):
            with self.subTest(command=command):
                self.assertEqual(pack(command, "-OUT.ARC", cwd=self.root).returncode, 2)


class Refusals(Workspace):
    def assertNoOut(self, run, out):
        self.assertNotEqual(run.returncode, 0)
        self.assertFalse(os.path.exists(out))
        self.assertEqual([n for n in os.listdir(os.path.dirname(out)) if n.startswith(os.path.basename(out))], [])

    def test_bad_names_listed_together_and_no_out(self):
        sample_input(self.path("in"))
        for bad in ("toolongname.txt", "two.dots.txt", "aux.txt", "sp ace.txt"):
            write(self.path("in", "DATA", bad), b"x")
        write(self.path("in", "badsubdirectory", "FINE.TXT"), b"x")
        out = self.path("OUT.EXE")
        run = pack("create", "--raw", out, self.path("in"))
        self.assertNoOut(run, out)
        error = run.stderr.decode()
        for bad in ("toolongname.txt", "two.dots.txt", "aux.txt", "sp ace.txt", "badsubdirectory"):
            self.assertIn(bad, error)
        self.assertEqual(error.count("meldor-pack:"), 1, error)

    def test_inputs_that_are_no_regular_file_or_too_large_are_not_read(self):
        write(self.path("STUB.EXE"), b"MZ" + bytes(100))
        os.mkfifo(self.path("fifo"))  # no writer: a read would wait for ever
        with open(self.path("huge.arc"), "wb") as f:
            f.truncate(5 << 30)  # sparse, past the format's 32-bit positions
        with open(self.path("long.txt"), "wb") as f:
            f.truncate(64 * 1024 + 1)
        write(self.path("in", "A.TXT"), b"a")
        not_regular = "is not a regular file"
        cases = [
            (("list", "/dev/zero"), not_regular),
            (("test", self.path("fifo")), not_regular),
            (("extract", "/dev/zero", "-d", self.path("x")), not_regular),
            (("join", self.path("STUB.EXE"), "/dev/zero", "-o", self.path("OUT.EXE")), not_regular),
            (("join", self.path("STUB.EXE"), self.path("fifo"), "-o", self.path("OUT.EXE")), not_regular),
            (("list", self.path("huge.arc")), "5368709120 bytes, more than the 4294967295"),
            (("create", "--raw", "--comment-file", "/dev/zero", self.path("OUT.EXE"), self.path("in")), not_regular),
            (("create", "--raw", "--comment-file", self.path("long.txt"), self.path("OUT.EXE"), self.path("in")),
             "65537 bytes, more than the 65536"),
        ]
        for args, text in cases:
            started = time.monotonic()
            run = pack(*args)
            self.assertNotEqual(run.returncode, 0, args)
            self.assertIn(text, run.stderr.decode(errors="replace"), args)
            self.assertLess(time.monotonic() - started, 10, args)
            self.assertFalse(os.path.exists(self.path("OUT.EXE")), args)
            self.assertFalse(os.path.exists(self.path("x")), args)

    def test_too_large_and_unreadable_inputs_leave_no_out(self):
        write(self.path("in", "FINE.TXT"), b"fine")
        with open(self.path("in", "HUGE.BIN"), "wb") as f:
            f.truncate(30081024)  # one byte above the format's limit
        os.symlink(self.path("nowhere"), self.path("in", "GONE.TXT"))
        out = self.path("OUT.EXE")
        run = pack("create", "--raw", out, self.path("in"), self.path("missing.txt"))
        self.assertNoOut(run, out)
        error = run.stderr.decode()
        for name in ("HUGE.BIN", "30081024 bytes; an entry holds at most 30081023 (leave it out with --exclude)",
                     "GONE.TXT", "missing.txt"):
            self.assertIn(name, error)
        with open(self.path("in", "HUGE.BIN"), "wb") as f:
            f.truncate(30081023)  # at the limit: accepted
        os.remove(self.path("in", "GONE.TXT"))
        self.assertOk(pack("create", "--raw", "--method", "stored", out, self.path("in")))

    def test_output_inside_an_input_is_refused_and_a_link_to_it_not_packed(self):
        sample_input(self.path("in"))
        before = tree(self.path("in"))
        # (OUT, input, what the error says): nothing is written for any
        for out, given, text in (
                (self.path("in", "KIT.ARC"), self.path("in"), "holds the kit to write"),
                (self.path("in", "readme.txt"), self.path("in"), "holds the kit to write"),  # a file of the package
                (self.path("in", "DATA", "NEW", "K.ARC"), self.path("in", "DATA", ".."), "holds the kit to write"),
                (self.path("in", "readme.txt"), self.path("in", "..", "in", "readme.txt"), "is the output file")):
            with self.subTest(out=out, given=given):
                run = pack("create", "--raw", out, given)
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertIn(("%s: %s" % (given, text)).encode(), run.stderr)
                self.assertEqual(tree(self.path("in")), before)
        # A link inside the package to the kit outside it is left out, on every run.
        write(self.path("KIT.ARC"), b"the old kit")
        os.symlink(self.path("KIT.ARC"), self.path("in", "LINK.ARC"))
        for run in (1, 2):
            with self.subTest(run=run):
                self.assertOk(pack("create", "--raw", self.path("KIT.ARC"), self.path("in")))
                listing = pack("list", self.path("KIT.ARC"))
                self.assertIn(b"5 entries", listing.stdout)
                self.assertNotIn(b"LINK.ARC", listing.stdout)

    def test_linked_directory_loop_is_not_followed(self):
        sample_input(self.path("in"))
        os.symlink("..", self.path("in", "DATA", "LOOP"))
        run = pack("create", "--raw", "--date", "1995-12-31", self.path("a.arc"), self.path("in"))
        self.assertOk(run)
        warnings = run.stderr.decode().splitlines()
        self.assertEqual(len(warnings), 1, warnings)
        self.assertIn("LOOP: symbolic link to a directory, not followed", warnings[0])
        self.assertIn(b"5 entries", pack("list", self.path("a.arc")).stdout)

    def test_more_entries_than_entry_numbers_refused(self):
        os.makedirs(self.path("in"))
        for number in range(65535):
            open(self.path("in", "F%05d.TXT" % number), "wb").close()
        out = self.path("OUT.ARC")
        run = pack("create", "--raw", out, self.path("in"))
        self.assertNoOut(run, out)
        self.assertIn(b"65535 files, more than the 65534 entries", run.stderr)
        os.remove(self.path("in", "F00000.TXT"))
        self.assertOk(pack("create", "--raw", "--method", "stored", out, self.path("in")))
        self.assertIn(b"65534 entries", pack("list", out).stdout)

    def test_stub_without_fields(self):
        write(self.path("in", "FINE.TXT"), b"fine")
        write(self.path("stub"), b"MZ" + b"\0" * 600)
        out = self.path("OUT.EXE")
        self.assertNoOut(pack("create", "--stub", self.path("stub"), out, self.path("in")), out)
        self.assertOk(pack("create", "--raw", self.path("a.arc"), self.path("in")))
        self.assertNoOut(pack("join", self.path("stub"), self.path("a.arc"), "-o", out), out)


class NotKits(Workspace):
    """A file that is no kit gets exit code 3 from every command that reads
    kits, never the 1 of a damaged kit."""

    def inputs(self):
        zipped = io.BytesIO()
        with zipfile.ZipFile(zipped, "w") as archive:
            archive.writestr("README.TXT", "a zip, not a kit\n")
        dos_kit = self.path("K.EXE")
        self.assertOk(pack("create", dos_kit, self.path("in")))
        archive_offset = json.loads(pack("list", "--json", dos_kit).stdout)["archive_offset"]
        inputs = {"elf": contents(sys.executable), "host extractor": contents(os.path.join(BUILD, "meldor")),
                  "zip": zipped.getvalue(), "empty": b"", "text": b"Just a note.\r\n",
                  "DOS kit cut where its archive starts": contents(dos_kit)[:archive_offset]}
        askyn = os.path.join(BUILD, "dos", "ASKYN.EXE")
        if os.path.exists(askyn):
            inputs["ASKYN.EXE"] = contents(askyn)
        return inputs

    def test_every_reading_command_exits_3(self):
        write(self.path("in", "A.TXT"), b"a")
        for what, data in self.inputs().items():
            write(self.path("X.EXE"), data)
            for args in (["list"], ["list", "--json"], ["test"], ["extract", "-d", self.path("out")]):
                with self.subTest(what=what, args=args):
                    run = pack(*args, self.path("X.EXE"))
                    self.assertEqual(run.returncode, 3, run.stderr)
                    self.assertEqual(run.stderr.count(b"meldor-pack:"), 1, run.stderr)
                    if "--json" in args:
                        self.assertIn("error", json.loads(run.stdout))
            self.assertFalse(os.path.exists(self.path("out")), what)


class Foreign(Workspace):
    def make_archive(self):
        sample_input(self.path("in"))
        self.assertOk(pack("create", "--raw", self.path("a.arc"), self.path("in")))
        return open(self.path("a.arc"), "rb").read()

    def test_mz_self_extractor_found_by_its_header(self):
        archive = self.make_archive()
        size = 1500  # 3 pages, 476 bytes in the last
        program = b"MZ" + struct.pack("<HH", size % 512, (size + 511) // 512) + b"\0" * (size - 6)
        write(self.path("OTHER.EXE"), program + archive)
        listing = pack("list", self.path("OTHER.EXE"))
        self.assertOk(listing)
        self.assertIn(b"DATA\\DEEP\\ODD.TXT", listing.stdout)
        self.assertOk(pack("test", self.path("OTHER.EXE")))
        write(self.path("WRONG.EXE"), program + b"garbage" + archive)
        wrong = pack("list", self.path("WRONG.EXE"))
        self.assertNotEqual(wrong.returncode, 0)
        self.assertIn(b"MZ header", wrong.stderr)

    def test_damaged_archive_reported_by_test_and_list(self):
        archive = bytearray(self.make_archive())
        readme = archive.find(b"README.TXT")
        level = archive.find(b"LEVEL.BIN")
        archive[readme - 2 + 29] ^= 0xFF  # the first data byte of README.TXT
        damaged = bytes(archive[:level - 2]) + b"junk!" + bytes(archive[level - 2:])
        write(self.path("bad.arc"), damaged)
        tested = pack("test", self.path("bad.arc"))
        self.assertNotEqual(tested.returncode, 0)
        self.assertIn(b"BAD      README.TXT", tested.stdout)
        listing = pack("list", self.path("bad.arc"))
        self.assertNotEqual(listing.returncode, 0)
        self.assertIn(b"Warning!  Encountered bad archive header!", listing.stdout)
        self.assertIn(b"Skipped 5 bytes.", listing.stdout)
        self.assertIn(b"\nBAD      bad entry header at offset %d, 5 bytes skipped\n" % (level - 2), listing.stdout)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    args, rest = parser.parse_known_args()
    BUILD = os.path.abspath(args.build)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
