#!/usr/bin/env python3
"""The Windows build of meldor-pack under wine, against the Linux build beside
it: the round trip of a package with folders and a comment, kits byte for byte
the same as the Linux build's, Windows paths (drive letters, both separators,
names in any letters), convert and zip and tar inputs (the same files as the
Linux build's) or, in a build without them, their refusal, bad host paths, and a
kit made on Windows extracted by the Linux build and run in DOSBox.

Wine maps drive Z: to the Linux root, so /tmp/x is Z:\\tmp\\x to the program.

Usage: windows_pack_test.py --build BUILD --exe MELDOR-PACK.EXE --wine WINE
                            --prefix WINEPREFIX [unittest names...]"""

import argparse
import glob
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import unittest
import zipfile
from contextlib import contextmanager

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dos16"))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import dosbox_session  # noqa: E402
from file_helpers import contents, remove_folder, scratch_folder, tree, tree_contents, write  # noqa: E402

EXAMPLES = os.path.join(HERE, "..", "..", "examples")
PACKAGE = os.path.join(EXAMPLES, "package")
COMMENT = os.path.join(EXAMPLES, "comment.txt")
# Every wine run ends within this many seconds; the first start of a prefix
# is done once by the wineboot fixture, so a run takes about a second.
WINE_TIMEOUT = 120

BUILD = EXE = WINE = PREFIX = None


def wine_environment():
    return dict(os.environ, WINEPREFIX=PREFIX, WINEDEBUG="-all", WINEDLLOVERRIDES="winedbg.exe=d", TZ="UTC")


def windows(*args, cwd=None, stdin=b""):
    """meldor-pack.exe run under wine."""
    return subprocess.run([WINE, EXE] + [str(a) for a in args], input=stdin, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, cwd=cwd, timeout=WINE_TIMEOUT, env=wine_environment())


def linux(*args, cwd=None):
    return subprocess.run([os.path.join(BUILD, "meldor-pack")] + [str(a) for a in args], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, cwd=cwd, timeout=WINE_TIMEOUT, env=dict(os.environ, TZ="UTC"))


def drive_path(path, separator="\\"):
    """A Linux path as the Windows program reaches it, on drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", separator)


class WineTestCase(unittest.TestCase):
    def setUp(self):
        self.work = scratch_folder("meldor-windows-")
        self.addCleanup(remove_folder, self.work)
        self.package = os.path.join(self.work, "package")
        shutil.copytree(PACKAGE, self.package)

    def path(self, *parts):
        return os.path.join(self.work, *parts)

    def assertRan(self, run, code=0):
        self.assertEqual(run.returncode, code, "exit code %d, stderr: %s" % (run.returncode, run.stderr.decode()))

    def assertNothingBeside(self, folder, expected):
        """Only `expected` names are in `folder`: no temporary left behind."""
        self.assertEqual(sorted(os.listdir(folder)), sorted(expected))


class RoundTrip(WineTestCase):
    def test_create_list_test_extract(self):
        kit = self.path("SETUP.EXE")
        self.assertRan(windows("create", "--date", "1995-12-31", "--comment-file", drive_path(COMMENT),
                               drive_path(kit), drive_path(self.package)))
        listed = windows("list", drive_path(kit))
        self.assertRan(listed)
        text = listed.stdout.decode()
        self.assertIn("Starfield Tour 1.2 - sample distribution disk", text)
        for shown in ["INSTALL.BAT", "DATA\\NOISE.SND", "DOCS\\MANUAL.TXT"]:
            self.assertIn(shown, text)
        document = json.loads(windows("list", "--json", drive_path(kit)).stdout)
        self.assertEqual(document["switches"], "/P")
        self.assertTrue(document["comments"][0].startswith("Starfield Tour 1.2"))
        want = tree_contents(PACKAGE)
        self.assertEqual(sorted(entry["path"].replace("\\", "/") for entry in document["entries"]), sorted(want))
        self.assertEqual({entry["datetime"] for entry in document["entries"]}, {"1995-12-31T00:00:00"})
        tested = windows("test", drive_path(kit))
        self.assertRan(tested)
        self.assertIn(b"8 entries tested, 0 bad", tested.stdout)
        self.assertRan(windows("extract", drive_path(kit), "-d", drive_path(self.path("out"))))
        self.assertRan(linux("extract", kit, "-d", self.path("linux-out")))
        self.assertEqual(tree_contents(self.path("out")), want)
        # Dated as stored, the same as the Linux build dates them.
        self.assertEqual(tree(self.path("out")), tree(self.path("linux-out")))

    def test_exit_codes_as_on_linux(self):
        kit = self.path("SETUP.EXE")
        self.assertRan(linux("create", "-q", kit, self.package))
        damaged = bytearray(contents(kit))
        damaged[-40] ^= 0xFF
        with open(self.path("BAD.EXE"), "wb") as f:
            f.write(damaged)
        with open(self.path("notakit.txt"), "wb") as f:
            f.write(b"just text\n")
        for args in [["test", kit], ["test", self.path("BAD.EXE")], ["list", self.path("notakit.txt")],
                     ["list", "--bogus", kit], ["frobnicate"], ["extract", self.path("missing.exe")]]:
            on_windows = windows(*[drive_path(a) if a.startswith("/") else a for a in args])
            on_linux = linux(*args)
            self.assertEqual(on_windows.returncode, on_linux.returncode, args)

    def test_read_only_input_and_output_dates(self):
        # A read-only file packs; its time goes into the kit and back out.
        os.chmod(os.path.join(self.package, "README.TXT"), 0o444)
        os.utime(os.path.join(self.package, "README.TXT"), (981173106, 981173106))  # 2001-02-03 04:05:06 UTC
        kit = self.path("SETUP.EXE")
        self.assertRan(windows("create", "-q", drive_path(kit), drive_path(self.package)))
        entries = {e["path"]: e for e in json.loads(windows("list", "--json", drive_path(kit)).stdout)["entries"]}
        self.assertEqual(entries["README.TXT"]["datetime"], "2001-02-03T04:05:06")
        self.assertRan(windows("extract", drive_path(kit), "-d", drive_path(self.path("out"))))
        self.assertEqual(int(os.stat(self.path("out", "README.TXT")).st_mtime), 981173106)


class SameKit(WineTestCase):
    """The same inputs and options give the Linux build's kit byte for byte."""

    # (name, options from a function that gives each host path as the program takes it)
    CASES = [
        ("dated", lambda path: ["--date", "1995-12-31"]),
        ("dated, one job", lambda path: ["--date", "1995-12-31", "--jobs", "1"]),
        ("dated, four jobs", lambda path: ["--date", "1995-12-31", "--jobs", "4"]),
        ("switches and destination",
         lambda path: ["--date", "1995-12-31", "--switches", "/P /N", "--destination", "C:\\GAME"]),
        ("entry comment", lambda path: ["--date", "1995-12-31", "--entry-comment", "README.TXT=" + path(COMMENT)]),
        # The files' own times, read through each system's calls (TZ is UTC for both).
        ("file times", lambda path: []),
    ]

    def test_same_kit_as_linux(self):
        for name, options in self.CASES:
            with self.subTest(name):
                made = windows("create", "-q", *options(drive_path), "--comment-file", drive_path(COMMENT),
                               drive_path(self.path("W.EXE")), drive_path(self.package))
                self.assertRan(made)
                self.assertRan(linux("create", "-q", *options(os.path.abspath), "--comment-file", COMMENT,
                                     self.path("L.EXE"), self.package))
                self.assertEqual(contents(self.path("W.EXE")), contents(self.path("L.EXE")))

    def test_joined_kit_is_the_one_create_makes(self):
        # A bare archive made on Windows, joined there to this build's MELDOR.EXE.
        dated = ["-q", "--switches", "", "--date", "1995-12-31"]
        self.assertRan(windows("create", *dated, "--raw", drive_path(self.path("A.ARC")), drive_path(self.package)))
        stub = os.path.join(BUILD, "dos", "MELDOR.EXE")
        self.assertRan(windows("join", drive_path(stub), drive_path(self.path("A.ARC")),
                               "-o", drive_path(self.path("J.EXE"))))
        self.assertRan(linux("create", *dated, self.path("L.EXE"), self.package))
        self.assertEqual(contents(self.path("J.EXE")), contents(self.path("L.EXE")))

    def test_same_floppy_volumes_as_linux(self):
        big = self.path("big")
        for number in range(4):
            os.makedirs(os.path.join(big, "PART%d" % (number % 2)), exist_ok=True)
            with open(os.path.join(big, "PART%d" % (number % 2), "F%d.BIN" % number), "wb") as f:
                f.write(os.urandom(30000))
        options = ["-q", "--date", "1995-12-31", "--destination", "C:\\BIG", "--volume-size", "50000"]
        os.mkdir(self.path("w"))
        os.mkdir(self.path("l"))
        self.assertRan(windows("create", *options, drive_path(self.path("w", "SETUP.EXE")), drive_path(big)))
        self.assertRan(linux("create", *options, self.path("l", "SETUP.EXE"), big))
        self.assertGreater(len(os.listdir(self.path("l"))), 2)
        self.assertEqual({n: contents(self.path("w", n)) for n in os.listdir(self.path("w"))},
                         {n: contents(self.path("l", n)) for n in os.listdir(self.path("l"))})


class WindowsPaths(WineTestCase):
    def test_drive_letters_and_both_separators(self):
        self.assertRan(linux("create", "-q", "--date", "1995-12-31", self.path("L.EXE"), self.package))
        expected = contents(self.path("L.EXE"))
        os.mkdir(self.path("kits"))
        # (OUT, INPUT, working folder): absolute with either separator, relative,
        # mixed, and the extended form that names a path as it is.
        cases = [
            (drive_path(self.path("kits", "A.EXE")), drive_path(self.package), None),
            (drive_path(self.path("kits", "B.EXE"), "/"), drive_path(self.package, "/"), None),
            ("kits\\C.EXE", "package", self.work),
            ("kits/D.EXE", ".\\package\\", self.work),
            ("Z:" + self.work + "\\kits/E.EXE", "Z:" + self.work.replace("/", "\\") + "/package", None),
            ("..\\kits\\F.EXE", "..\\package", self.package),
            ("\\\\?\\" + drive_path(self.path("kits", "G.EXE")), "\\\\?\\" + drive_path(self.package), None),
        ]
        for out, package, cwd in cases:
            with self.subTest(out=out, package=package):
                self.assertRan(windows("create", "-q", "--date", "1995-12-31", out, package, cwd=cwd))
                self.assertEqual(contents(self.path("kits", os.path.basename(out.replace("\\", "/")))), expected)
        self.assertNothingBeside(self.path("kits"), ["A.EXE", "B.EXE", "C.EXE", "D.EXE", "E.EXE", "F.EXE", "G.EXE"])
        for folder in ["Z:" + self.work.replace("/", "\\") + "\\out1", "out2/sub", "out3\\sub",
                       "\\\\?\\" + drive_path(self.path("out4"))]:
            with self.subTest(folder=folder):
                self.assertRan(windows("extract", "-q", "kits\\A.EXE", "-d", folder, cwd=self.work))
        for folder in ["out1", "out2/sub", "out3/sub", "out4"]:
            self.assertEqual(set(tree(self.path(folder))), set(tree(PACKAGE)))

    def test_names_in_any_letters(self):
        # Host names beyond ASCII reach the files through the wide-character
        # calls; the names stored stay DOS names.
        source = self.path("Données")
        shutil.copytree(PACKAGE, source)
        with open(self.path("lisez-moi é.txt"), "wb") as f:
            f.write(b"bonjour\r\n")
        os.mkdir(self.path("Kits-äöü"))
        kit = self.path("Kits-äöü", "SETUP.EXE")
        made = windows("create", "--date", "1995-12-31", drive_path(kit), "=" + drive_path(source),
                       "LISEZMOI.TXT=" + drive_path(self.path("lisez-moi é.txt")))
        self.assertRan(made)
        self.assertIn("Kits-äöü", made.stdout.decode("utf-8"))
        self.assertRan(linux("create", "-q", "--date", "1995-12-31", self.path("L.EXE"), "=" + source,
                             "LISEZMOI.TXT=" + self.path("lisez-moi é.txt")))
        self.assertEqual(contents(kit), contents(self.path("L.EXE")))
        self.assertRan(windows("extract", "-q", drive_path(kit), "-d", drive_path(self.path("Ausgabe-ß"))))
        self.assertEqual(contents(self.path("Ausgabe-ß", "LISEZMOI.TXT")), b"bonjour\r\n")
        # A folder whose own name is no DOS name, named in the message as typed.
        refused = windows("create", drive_path(self.path("X.EXE")), drive_path(source), drive_path(COMMENT))
        self.assertRan(refused, 1)
        self.assertIn("Données: folder name is not a DOS name", refused.stderr.decode("utf-8"))


    def test_paths_over_260_characters(self):
        # The wide-character calls take them (on Windows where long paths
        # are enabled, under wine always): the same kit and files as with
        # short paths, nothing left beside.
        deep = self.path(*(["a" * 60] * 5))
        shutil.copytree(PACKAGE, os.path.join(deep, "package"))
        kit = os.path.join(deep, "SETUP.EXE")
        self.assertGreater(len(drive_path(kit)), 260)
        self.assertRan(windows("create", "-q", "--date", "1995-12-31", drive_path(kit),
                               drive_path(os.path.join(deep, "package"))))
        self.assertRan(linux("create", "-q", "--date", "1995-12-31", self.path("L.EXE"), self.package))
        self.assertEqual(contents(kit), contents(self.path("L.EXE")))
        self.assertRan(windows("test", "-q", drive_path(kit)))
        self.assertRan(windows("extract", "-q", drive_path(kit), "-d", drive_path(os.path.join(deep, "out"))))
        self.assertEqual(tree_contents(os.path.join(deep, "out")), tree_contents(PACKAGE))
        self.assertNothingBeside(deep, ["package", "SETUP.EXE", "out"])


class Wildcards(WineTestCase):
    """'*' and '?' in path arguments, which cmd.exe passes on, stand for the
    names they match."""

    def setUp(self):
        super().setUp()
        # A folder with a blank and letters beyond ASCII, as a Windows user's.
        self.folder = self.path("Ch\u00e2teau Quest")
        os.mkdir(self.folder)
        for name in ["README.TXT", "ORDER.TXT", "GAME.EXE", "TXT.DOC"]:
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(name.encode() * 50)

    def make_kits(self, *names):
        for name in names:
            self.assertRan(linux("create", "-q", "--date", "1995-12-31", self.path(name), self.package))

    def test_create_inputs_and_comment_file(self):
        kit = self.path("K.EXE")
        self.assertRan(windows("create", "-q", "--date", "1995-12-31", "--comment-file",
                               drive_path(os.path.join(EXAMPLES, "comm*.txt")), drive_path(kit),
                               drive_path(os.path.join(self.folder, "*.TXT")),
                               "DOCS\\=" + drive_path(os.path.join(self.folder, "TXT.D?C"))))
        self.assertRan(linux("create", "-q", "--date", "1995-12-31", "--comment-file", COMMENT, self.path("L.EXE"),
                             os.path.join(self.folder, "ORDER.TXT"), os.path.join(self.folder, "README.TXT"),
                             "DOCS/=" + os.path.join(self.folder, "TXT.DOC")))
        self.assertEqual(contents(kit), contents(self.path("L.EXE")))

    def test_list_test_and_extract_each_take_every_match(self):
        self.make_kits("KIT1.EXE", "KIT2.EXE", "OTHER.EXE")
        for args in [["list", "KIT?.EXE"], ["test", "-q", "kit*.exe"]]:
            run = windows(*args, cwd=self.work)
            self.assertRan(run)
            self.assertIn(b"KIT1.EXE", run.stdout)
            self.assertIn(b"KIT2.EXE", run.stdout)
            self.assertNotIn(b"OTHER.EXE", run.stdout)
        self.assertRan(windows("extract", "-q", "--each", "-d", "out", "KIT*", cwd=self.work))
        self.assertEqual(sorted(os.listdir(self.path("out"))), ["KIT1", "KIT2"])

    def test_extract_names_stay_entry_patterns(self):
        # *.TXT after the ARCHIVE chooses entries; OTHER.TXT beside it is
        # no entry and must not become one.
        self.make_kits("KIT.EXE")
        with open(self.path("OTHER.TXT"), "wb") as f:
            f.write(b"not in the kit")
        self.assertRan(windows("extract", "-q", "K?T.*", "*.TXT", "-d", "out", cwd=self.work))
        want = sorted(name for name in tree_contents(PACKAGE) if name.upper().endswith(".TXT"))
        self.assertEqual(sorted(tree_contents(self.path("out"))), want)

    def test_join_takes_a_stub_and_an_archive_by_pattern(self):
        stub = os.path.join(BUILD, "dos", "MELDOR.EXE")
        if not os.path.exists(stub):
            self.skipTest("the DOS programs are not built")
        shutil.copy(stub, self.path("MELDOR.EXE"))
        self.assertRan(linux("create", "-q", "--raw", "--date", "1995-12-31", self.path("BARE.ARC"), self.package))
        self.assertRan(windows("join", "MELD*.EXE", "*.ARC", "-o", "J.EXE", cwd=self.work))
        self.assertRan(linux("join", "MELDOR.EXE", "BARE.ARC", "-o", "L.EXE", cwd=self.work))
        self.assertEqual(contents(self.path("J.EXE")), contents(self.path("L.EXE")))

    def test_mistakes_name_the_argument(self):
        self.make_kits("KIT1.EXE", "KIT2.EXE")
        cases = [
            (["test", "*.ZZZ"], 2, "no file or folder matches *.ZZZ"),
            (["create", "K.EXE", "Nowhere*\\*.TXT"], 2, "'*' and '?' stand only in the last name of a path"),
            (["extract", "KIT*.EXE", "-d", "out"], 2, "extract takes one ARCHIVE (--each takes several), and KIT*.EXE matches 2"),
            (["create", "--comment-file", "KIT?.EXE", "K.EXE", "KIT1.EXE"], 2, "--comment-file takes one file"),
        ]
        for args, code, message in cases:
            with self.subTest(args=args):
                run = windows(*args, cwd=self.work)
                self.assertRan(run, code)
                self.assertIn(message, run.stderr.decode())
        self.assertNothingBeside(self.work, ["package", "Ch\u00e2teau Quest", "KIT1.EXE", "KIT2.EXE"])

    def test_extended_form_is_taken_as_it_stands(self):
        self.make_kits("KIT1.EXE")
        run = windows("test", "\\\\?\\" + drive_path(self.path("KIT?.EXE")))
        self.assertRan(run, 3)
        self.assertIn("KIT?.EXE", run.stderr.decode())
        self.assertNotIn("KIT1.EXE", run.stderr.decode())


class ReleaseZip(WineTestCase):
    """The release zip as a Windows user meets it: what it holds, and the
    quick start's commands run as written from the unpacked folder."""

    def setUp(self):
        super().setUp()
        zips = glob.glob(os.path.join(os.path.dirname(EXE), "meldor-*-windows-x64.zip"))
        self.assertEqual(len(zips), 1, zips)
        with zipfile.ZipFile(zips[0]) as archive:
            archive.extractall(self.path("unzipped"))
        (top,) = os.listdir(self.path("unzipped"))
        self.folder = self.path("unzipped", top)

    def test_holds_the_programs_the_quick_start_and_the_manual(self):
        self.assertEqual(sorted(os.listdir(self.folder)), ["ASKYN.EXE", "LICENSE.txt", "MELDOR.EXE",
                                                           "README-windows.txt", "manual", "meldor-pack.exe"])
        self.assertEqual(sorted(os.listdir(os.path.join(self.folder, "manual"))),
                         ["askyn.txt", "meldor-pack.txt", "meldor.txt"])
        for program in ["MELDOR.EXE", "ASKYN.EXE"]:
            built = os.path.join(BUILD, "dos", program)
            if os.path.exists(built):
                self.assertEqual(contents(os.path.join(self.folder, program)), contents(built), program)
        quick_start = contents(os.path.join(self.folder, "README-windows.txt"))
        quick_start.decode("ascii")
        self.assertEqual(quick_start.count(b"\n"), quick_start.count(b"\r\n"))
        self.assertNotIn(b"@", quick_start)  # every placeholder filled in

    def test_quick_start_commands_as_written(self):
        quick_start = contents(os.path.join(self.folder, "README-windows.txt")).decode("ascii")
        # Words as cmd.exe splits them: a quoted one keeps its blanks.
        commands = [re.findall(r'"[^"]*"|\S+', line) for line in quick_start.splitlines()
                    if line.startswith("     meldor-pack ")]
        self.assertEqual([words[1] for words in commands], ["create", "test", "extract"])
        game = self.path("Ch\u00e2teau Quest")
        shutil.copytree(PACKAGE, game)
        exe = os.path.join(self.folder, "meldor-pack.exe")
        for words in commands:
            args = [drive_path(game) if word.startswith('"C:') else word for word in words[1:]]
            run = subprocess.run([WINE, exe] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 cwd=self.folder, timeout=WINE_TIMEOUT, env=wine_environment())
            self.assertRan(run)
        self.assertEqual(tree_contents(os.path.join(self.folder, "try")), tree_contents(PACKAGE))
        # The MELDOR.EXE beside it is the one meldor-pack.exe carries.
        self.assertRan(subprocess.run([WINE, exe, "create", "-q", "--stub", "MELDOR.EXE", "STUB.EXE", drive_path(game)],
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=self.folder,
                                      timeout=WINE_TIMEOUT, env=wine_environment()))
        self.assertEqual(linux("list", "--json", os.path.join(self.folder, "STUB.EXE")).stdout.replace(b"STUB.EXE", b""),
                         linux("list", "--json", os.path.join(self.folder, "SETUP.EXE")).stdout.replace(b"SETUP.EXE", b""))


class Help(WineTestCase):
    def test_slash_question_mark_shows_the_help(self):
        for command in [[], ["create"], ["list"], ["test"], ["extract"], ["convert"], ["join"]]:
            with self.subTest(command=command):
                asked = windows(*command, "/?")
                self.assertRan(asked)
                self.assertEqual(asked.stdout, windows(*(command or ["--help"]), *(["--help"] if command else [])).stdout)
                self.assertTrue(asked.stdout.startswith(b"Usage: meldor-pack "), asked.stdout)
        # Among other arguments too, as --help is, and nothing is made.
        self.assertRan(windows("create", drive_path(self.path("K.EXE")), drive_path(self.package), "/?"))
        self.assertNothingBeside(self.work, ["package"])

    def test_host_is_not_offered(self):
        for args in [["--help"], ["create", "--help"]]:
            shown = windows(*args)
            self.assertRan(shown)
            self.assertNotIn(b"--host", shown.stdout)
        refused = windows("create", "--host", drive_path(self.path("K.EXE")), drive_path(self.package))
        self.assertRan(refused, 2)
        self.assertIn("--host makes a kit for Linux", refused.stderr.decode())
        self.assertNotIn("/usr", refused.stderr.decode())
        self.assertNothingBeside(self.work, ["package"])


class PathsAsTyped(WineTestCase):
    def test_paths_in_any_letters_reach_a_pipe_as_utf8(self):
        folder = self.path("Jeux install\u00e9s")
        kit = self.path("k\u00eft.arc")
        self.assertRan(linux("create", "-q", "--date", "1995-12-31", kit, self.package))
        shown_kit = drive_path(kit).encode()
        listed = windows("list", "--tsv", drive_path(kit))
        self.assertRan(listed)
        self.assertIn(b"\n" + shown_kit + b"\t", listed.stdout)
        tested = windows("test", drive_path(kit), drive_path(kit))
        self.assertRan(tested)
        self.assertIn(b"Archive: " + shown_kit + b"\n", tested.stdout)
        extracted = windows("extract", drive_path(kit), "-d", drive_path(folder))
        self.assertRan(extracted)
        self.assertIn(b"written  " + drive_path(folder).encode() + b"\\DOCS\\MANUAL.TXT", extracted.stdout)
        self.assertIn(b"into " + drive_path(folder).encode() + b"\n", extracted.stdout)
        self.assertNotIn(b"\\x", extracted.stdout + tested.stdout + listed.stdout)


class OneVoice(WineTestCase):
    def test_system_errors_in_the_same_words_as_on_linux(self):
        missing = self.path("nonexist")
        cases = [
            (["create", os.path.join(missing, "C5.EXE"), self.package], 1, "cannot create {}: the folder does not exist"),
            (["test", os.path.join(missing, "K.EXE")], 3, "cannot read {}: no such file or folder"),
            (["create", self.path("K.EXE"), os.path.join(missing, "GAME")], 1, "{}: no such file or folder"),
        ]
        for args, code, words in cases:
            with self.subTest(args=args):
                on_linux = linux(*args)
                on_windows = windows(*[drive_path(a) if a.startswith("/") else a for a in args])
                self.assertRan(on_linux, code)
                self.assertRan(on_windows, code)
                named = [a for a in args if a.startswith(missing)][0]
                self.assertIn(words.format(named), on_linux.stderr.decode())
                self.assertIn(words.format(drive_path(named)), on_windows.stderr.decode())
                self.assertEqual(on_windows.stderr.decode().replace(drive_path(self.work), self.work).replace("\\", "/"),
                                 on_linux.stderr.decode())


def has_zip_and_tar(run):
    return b"Not in this build:" not in run("--help").stdout


class ZipAndTar(WineTestCase):
    """convert and zip or tar INPUTs give the Linux build's files byte for byte."""

    def setUp(self):
        super().setUp()
        if not has_zip_and_tar(windows):
            self.skipTest("this Windows build has no zip and tar library (cmake/windows_deps.sh)")
        if not has_zip_and_tar(linux):
            self.skipTest("the Linux build has no zip and tar library")

    def test_convert_as_on_linux(self):
        kit = self.path("SETUP.EXE")
        self.assertRan(linux("create", "-q", "--date", "1995-12-31", "--comment-file", COMMENT, kit, self.package))
        for name in ["out.zip", "out.tar", "out.tar.gz", "out.tar.xz"]:
            with self.subTest(name):
                self.assertRan(windows("convert", "-q", drive_path(kit), drive_path(self.path("windows-" + name))))
                self.assertRan(linux("convert", "-q", kit, self.path("linux-" + name)))
                self.assertEqual(contents(self.path("windows-" + name)), contents(self.path("linux-" + name)))

    def test_zip_and_tar_inputs_as_on_linux(self):
        subprocess.run(["zip", "-q", "-X", "-r", self.path("game.zip"), "."], cwd=self.package, check=True)
        subprocess.run(["tar", "-czf", self.path("game.tar.gz"), "."], cwd=self.package, check=True)
        for name in ["game.zip", "game.tar.gz"]:
            with self.subTest(name):
                on_windows, on_linux = self.path("W-" + name[5:8] + ".EXE"), self.path("L-" + name[5:8] + ".EXE")
                self.assertRan(windows("create", "-q", "--date", "1995-12-31", drive_path(on_windows),
                                       drive_path(self.path(name))))
                self.assertRan(linux("create", "-q", "--date", "1995-12-31", on_linux, self.path(name)))
                self.assertEqual(contents(on_windows), contents(on_linux))
                listed = json.loads(windows("list", "--json", drive_path(on_windows)).stdout)
                self.assertIn("README.TXT", [entry["path"] for entry in listed["entries"]])


class LeftOut(WineTestCase):
    def test_zip_and_tar_refused_with_the_reason(self):
        if has_zip_and_tar(windows):
            self.skipTest("this Windows build has the zip and tar library")
        kit = self.path("SETUP.EXE")
        self.assertRan(linux("create", "-q", kit, self.package))
        for args in [["convert", drive_path(kit), drive_path(self.path("out.zip"))],
                     ["create", drive_path(self.path("K.EXE")), drive_path(self.path("game.zip"))]]:
            if args[0] == "create":
                subprocess.run(["zip", "-q", "-r", self.path("game.zip"), "."], cwd=self.package, check=True)
            with self.subTest(args[0]):
                refused = windows(*args)
                # convert is a command this build lacks: a usage error; a
                # zip INPUT is one input create cannot read.
                self.assertRan(refused, 2 if args[0] == "convert" else 1)
                self.assertIn(b"no zip or tar library", refused.stderr)
        self.assertNothingBeside(self.work, ["package", "SETUP.EXE", "game.zip"])
        self.assertIn(b"Not in this build:", windows("--help").stdout)
        self.assertIn(b"Not in this build:", windows("convert", "--help").stdout)


@contextmanager
def held_open(path):
    """`path` kept open for writing, sharing no deletion, by another Windows
    process (wine's cmd, waiting for a line of input with its prompt
    redirected to the file) until the block ends."""
    holder = subprocess.Popen([WINE, "cmd", "/c", "set /p x=held> " + drive_path(path)], stdin=subprocess.PIPE,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=wine_environment())
    try:
        deadline = time.monotonic() + WINE_TIMEOUT
        while not (os.path.exists(path) and contents(path) == b"held"):
            if time.monotonic() > deadline or holder.poll() is not None:
                raise AssertionError("cmd did not open " + path)
            time.sleep(0.05)
        yield
    finally:
        holder.communicate(b"\r\n", timeout=WINE_TIMEOUT)


class BadHostPaths(WineTestCase):
    def assertClearError(self, run, code=1):
        self.assertRan(run, code)
        self.assertTrue(run.stderr.startswith(b"meldor-pack: "), run.stderr)
        errors = [line for line in run.stderr.splitlines()
                  if line.startswith(b"meldor-pack: ") and not line.startswith(b"meldor-pack: warning: ")]
        self.assertEqual(len(errors), 1, run.stderr)  # once, not once per entry
        self.assertNotIn(b"unexpected failure", run.stderr)

    def test_clear_error_and_nothing_left_behind(self):
        os.mkdir(self.path("kits"))
        self.assertRan(linux("create", "-q", self.path("K.EXE"), self.package))
        package = drive_path(self.package)
        # (name, arguments, exit code), run in the work folder
        cases = [
            ("kit named CON", ["create", "-q", "Z:" + self.path("kits").replace("/", "\\") + "\\CON", package], 1),
            ("kit named NUL", ["create", "-q", "NUL", package], 1),
            ("kit named a device with an extension", ["create", "-q", drive_path(self.path("kits", "nul.exe")),
                                                      package], 1),
            ("kit in a missing folder", ["create", "-q", drive_path(self.path("kits", "missing", "SETUP.EXE")),
                                         package], 1),
            ("input CON", ["create", "-q", "kits\\X.EXE", "CON"], 1),
            ("input NUL as an entry", ["create", "-q", "kits\\X.EXE", "README.TXT=NUL"], 1),
            ("comment from CON", ["create", "-q", "--comment-file", "CON", "kits\\X.EXE", package], 1),
            ("extract into NUL", ["extract", "-q", "K.EXE", "-d", "NUL"], 1),
            ("extract into CON below a folder", ["extract", "-q", "K.EXE", "-d", "kits\\CON"], 1),
            ("list NUL", ["list", "NUL"], 3),
            ("test CON", ["test", "CON"], 3),
        ]
        for name, args, code in cases:
            with self.subTest(name):
                self.assertClearError(windows(*args, cwd=self.work), code)
        self.assertNothingBeside(self.path("kits"), [])
        self.assertNothingBeside(self.work, ["package", "kits", "K.EXE"])

    def test_locked_output_kept_with_a_clear_error(self):
        os.mkdir(self.path("out"))
        self.assertRan(linux("create", "-q", self.path("K.EXE"), self.package))
        # (file held open, arguments)
        cases = [
            (self.path("SETUP.EXE"), ["create", "-q", drive_path(self.path("SETUP.EXE")), drive_path(self.package)]),
            (self.path("out", "README.TXT"), ["extract", "-q", "--overwrite", drive_path(self.path("K.EXE")), "README.TXT",
                                              "-d", drive_path(self.path("out"))]),
        ]
        for held, args in cases:
            with self.subTest(args[0]):
                with held_open(held):
                    refused = windows(*args)
                self.assertRan(refused, 1)
                self.assertIn(b"cannot write " + drive_path(held).encode(), refused.stderr)
                self.assertEqual(contents(held), b"held")
        self.assertNothingBeside(self.work, ["package", "K.EXE", "SETUP.EXE", "out"])
        self.assertNothingBeside(self.path("out"), ["README.TXT"])

    def test_destination_that_cannot_be_made_makes_nothing(self):
        os.mkdir(self.path("w"))
        with open(self.path("w", "file"), "wb") as f:
            f.write(b"in the way")
        self.assertRan(linux("create", "-q", self.path("K.EXE"), self.package))
        w = drive_path(self.path("w"))
        # (name, -d, the reason given), run in the work folder
        cases = [
            ("dot-dot in the extended form", "\\\\?\\" + w + "\\q2\\..\\q3", 'takes ".." as a name'),
            ("dot in the extended form", "\\\\?\\" + w + "\\q3\\.\\q4", 'takes "." as a name'),
            ("a trailing blank", w + "\\q5. ", 'the name "q5. " ends in a dot or a blank'),
            ("a trailing dot below a missing folder", w + "\\q6\\q7.", 'the name "q7." ends in a dot or a blank'),
            ("a character no Windows name holds", "w\\q8\\a?b", 'the name "a?b" holds a character'),
            ("a stream's colon", "w\\q9:x", 'the name "q9:x" holds a character'),
            ("a file on the way back from a missing folder", w + "\\qa\\..\\file\\x", " is a file, not a folder"),
            ("a name too long", w + "\\qb\\" + "x" * 256, "a name of 256 characters"),
            ("a device name on the way", w + "\\qc\\COM5.DIR\\x", 'the name "COM5.DIR" is a device name'),
        ]
        for name, folder, reason in cases:
            with self.subTest(name):
                run = windows("extract", "-q", "K.EXE", "-d", folder, cwd=self.work)
                self.assertClearError(run)
                self.assertTrue(run.stderr.startswith(("meldor-pack: cannot open the folder %s: " % folder).encode()),
                                run.stderr)
                self.assertIn(reason.encode(), run.stderr)
        self.assertNothingBeside(self.path("w"), ["file"])

    def test_output_that_is_an_input_is_refused_in_any_letters(self):
        stub = self.path("STUB.EXE")
        shutil.copy(os.path.join(BUILD, "dos", "MELDOR.EXE"), stub)
        self.assertRan(linux("create", "-q", "--raw", self.path("A.ARC"), self.package))
        # A kit holding a file of its own name in other letters, extracted where it lies.
        os.mkdir(self.path("in"))
        with open(self.path("in", "A.TXT"), "wb") as f:
            f.write(b"entry")
        os.mkdir(self.path("here"))
        self.assertRan(linux("create", "-q", "--raw", self.path("here", "a.txt"), self.path("in")))
        kept = {name: contents(self.path(name)) for name in ("STUB.EXE", "A.ARC", os.path.join("here", "a.txt"))}
        # (arguments, what the error says)
        cases = [
            (["join", drive_path(stub), drive_path(self.path("A.ARC")), "-o", drive_path(self.path("a.arc"))],
             "is the same file as " + drive_path(self.path("A.ARC"))),
            (["join", drive_path(stub), drive_path(self.path("A.ARC")), "-o",
              drive_path(self.path("in")) + "\\..\\stub.exe"], "is the same file as " + drive_path(stub)),
            (["extract", "--overwrite", drive_path(self.path("here", "a.txt")), "-d", drive_path(self.path("here"))],
             "is the same file as " + drive_path(self.path("here", "a.txt")) + ", a kit being extracted"),
        ]
        for args, reason in cases:
            with self.subTest(args[0]):
                run = windows(*args)
                self.assertRan(run, 1)
                self.assertIn(reason.encode(), run.stdout + run.stderr)
        # -p with standard output appended to the kit by cmd's >>, which hands
        # the program a Windows file handle (wine's own handle for a Linux
        # file tells no file index).
        kit = drive_path(self.path("here", "a.txt"))
        run = subprocess.run([WINE, "cmd", "/c", "%s extract -p %s >> %s" % (drive_path(EXE), kit, kit)],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=WINE_TIMEOUT,
                             env=wine_environment())
        self.assertRan(run, 1)
        self.assertIn(b"standard output is the same file as " + kit.encode(), run.stderr)
        self.assertEqual({name: contents(self.path(name)) for name in kept}, kept)
        self.assertNothingBeside(self.work, ["package", "in", "here", "STUB.EXE", "A.ARC"])
        self.assertNothingBeside(self.path("here"), ["a.txt"])

    def test_each_kit_whose_folder_an_earlier_kit_took_in_other_letters_is_refused(self):
        for folder, name in (("one", "Setup.exe"), ("two", "SETUP.EXE")):
            os.mkdir(self.path(folder))
            self.assertRan(linux("create", "-q", self.path(folder, name), self.package))
        run = windows("extract", "-q", "--each", "one\\Setup.exe", "two\\SETUP.EXE", "-d", "out", cwd=self.work)
        self.assertClearError(run)
        self.assertIn(b"two\\SETUP.EXE: not extracted, since out\\SETUP is one\\Setup.exe's folder", run.stderr)
        self.assertNothingBeside(self.path("out"), ["Setup"])
        self.assertEqual(tree_contents(self.path("out", "Setup")), tree_contents(PACKAGE))

    def test_interrupt_leaves_no_temporary(self):
        # Large enough that the kit takes seconds to write: the interrupt
        # comes while its temporary is there.
        big = self.path("big")
        os.mkdir(big)
        for number in range(6):
            with open(os.path.join(big, "F%d.BIN" % number), "wb") as f:
                f.write(os.urandom(4 << 20))
        os.mkdir(self.path("kits"))
        making = subprocess.Popen([WINE, EXE, "create", "-q", "--jobs", "1", drive_path(self.path("kits", "SETUP.EXE")),
                                   drive_path(big)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  env=wine_environment())
        deadline = time.monotonic() + WINE_TIMEOUT
        while not os.listdir(self.path("kits")):
            if time.monotonic() > deadline or making.poll() is not None:
                making.kill()
                self.fail("no temporary appeared while the kit was made")
            time.sleep(0.01)
        making.send_signal(signal.SIGINT)
        _, error = making.communicate(timeout=WINE_TIMEOUT)
        # Wine reports no exit code of its own for an interrupt; what counts
        # is that the run ended there, with nothing in the kit's place.
        self.assertEqual(error, b"")
        self.assertNothingBeside(self.path("kits"), [])


def short_name(folder, long_name):
    """The short name that wine's `dir /x` shows for `long_name` in `folder`, or None."""
    listed = subprocess.run([WINE, "cmd", "/c", "dir", "/x", drive_path(folder)], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, timeout=WINE_TIMEOUT, env=wine_environment())
    for line in listed.stdout.decode("utf-8", "replace").splitlines():
        line = line.rstrip()
        if line.endswith(" " + long_name):
            words = line[:-len(long_name)].split()
            if words and "~" in words[-1]:
                return words[-1]
    return None


class NamesMeanOnlyThemselves(WineTestCase):
    """An entry reaches only a file or folder of exactly its name: not one
    that the system also finds by a short name, nor what a link leads to."""

    def extract_into(self, out, kit, *options, stdin=b""):
        return windows("extract", *options, drive_path(kit), "-d", drive_path(out), stdin=stdin)

    def test_a_short_name_is_another_file_and_not_written(self):
        out = self.path("out")
        os.makedirs(os.path.join(out, "Long Folder Name"))
        write(os.path.join(out, "longfilename.txt"), b"long name\r\n")
        write(os.path.join(out, "Long Folder Name", "inner.txt"), b"inner\r\n")
        write(os.path.join(out, "readme.txt"), b"old readme\r\n")
        file_alias, folder_alias = short_name(out, "longfilename.txt"), short_name(out, "Long Folder Name")
        if file_alias is None or folder_alias is None:
            self.skipTest("wine gives these names no short names here")
        write(self.path("new.txt"), b"from the kit\r\n")
        kit = self.path("K.EXE")
        self.assertRan(linux("create", "-q", "--switches", "/P", kit, file_alias + "=" + self.path("new.txt"),
                             folder_alias + "/INNER.TXT=" + self.path("new.txt"),
                             folder_alias + "/NEW.TXT=" + self.path("new.txt"), "README.TXT=" + self.path("new.txt")))
        kept = {name: data for name, data in tree(out).items() if name != "readme.txt"}
        # (options, answers): told to overwrite, then asked. Only the file of
        # the same name in other letters is the entry's own, asked about and
        # replaced.
        for options, answers in [(["--overwrite"], b""), ([], b"y\n")]:
            with self.subTest(options=options):
                run = self.extract_into(out, kit, *options, stdin=answers)
                self.assertRan(run, 1)
                errors = run.stderr.decode()
                self.assertIn(file_alias + " is another name (a short name) of longfilename.txt", errors)
                self.assertEqual(errors.count(folder_alias + " is another name (a short name) of Long Folder Name"), 2)
                self.assertEqual(errors.count("exists.  Overwrite it?"), 0 if options else 1)
                if not options:
                    self.assertIn(drive_path(os.path.join(out, "README.TXT")) + " exists.  Overwrite it?", errors)
                self.assertEqual({name: data for name, data in tree(out).items() if name != "readme.txt"},
                                 kept)
                self.assertEqual(contents(os.path.join(out, "readme.txt")), b"from the kit\r\n")
                write(os.path.join(out, "readme.txt"), b"old readme\r\n")

    def test_no_link_is_written_through_or_replaced(self):
        # Wine shows a Linux symbolic link as a link: those are the links
        # made here (wine makes none of its own, nor junctions).
        outside = self.path("outside")
        os.mkdir(outside)
        write(os.path.join(outside, "F.TXT"), b"outside\r\n")
        out = self.path("out")
        os.mkdir(out)
        links = {"LINK": outside, "F.TXT": os.path.join(outside, "F.TXT"),
                 "GONE": self.path("nowhere"), "GONE.TXT": self.path("nowhere.txt")}
        for name, target in links.items():
            os.symlink(target, os.path.join(out, name))
        write(self.path("new.txt"), b"from the kit\r\n")
        # Entries through a link to a folder (an existing file and a new
        # one), in the place of a link to a file, and through and in the
        # place of a link that leads nowhere.
        entries = ["LINK/F.TXT", "LINK/NEW.TXT", "F.TXT", "GONE/NEW.TXT", "GONE.TXT"]
        kit = self.path("K.EXE")
        self.assertRan(linux("create", "-q", "--switches", "/P", kit,
                             *[entry + "=" + self.path("new.txt") for entry in entries]))
        for options in [["--overwrite"], []]:
            with self.subTest(options=options):
                run = self.extract_into(out, kit, *options)
                self.assertRan(run, 1)
                self.assertIn(b"0 files written", run.stdout)
                for entry in entries:
                    self.assertIn(b"out\\" + entry.replace("/", "\\").encode() + b": ", run.stderr)
                self.assertEqual(tree(outside), {"F.TXT": (b"outside\r\n", int(os.stat(
                    os.path.join(outside, "F.TXT")).st_mtime))})
                self.assertEqual({name: os.readlink(os.path.join(out, name)) for name in os.listdir(out)}, links)


class DeviceNames(WineTestCase):
    """Names that are plain file names to DOS but devices to Windows are
    refused before anything is written, with a message that says so."""

    def test_entries_named_as_windows_devices_are_refused(self):
        write(self.path("data.txt"), b"data\r\n")
        names = ["COM5.TXT", "COM9", "LPT4.DOC", "LPT9", "CONIN$", "CONOUT$.DAT",
                 "COM6/INSIDE.TXT", "COMXY.TXT", "LPTXY"]
        kit = self.path("K.EXE")
        self.assertRan(linux("create", "-q", "--switches", "/P", kit,
                             *["%s=%s" % (name, self.path("data.txt")) for name in ["OK.TXT", "COM0", "LPT0.TXT"]],
                             *[name + "=" + self.path("data.txt") for name in names]))
        # COM and LPT with a superscript digit, written as UTF-8 in the kit
        # (an entry's name is bytes, kept as they are).
        image = contents(kit).replace(b"COMXY.TXT\0", "COM\u00b9.TXT".encode() + b"\0").replace(
            b"LPTXY\0", "LPT\u00b3".encode() + b"\0")
        write(kit, image)
        names[-2:] = ["COM\u00b9.TXT", "LPT\u00b3"]
        out = self.path("out")
        run = windows("extract", "--overwrite", drive_path(kit), "-d", drive_path(out))
        self.assertRan(run, 1)
        shown = run.stdout.decode()
        for name in names:
            # Names are shown with bytes beyond ASCII escaped.
            escaped = "".join(chr(b) if 0x20 <= b < 0x7F else "\\x%02x" % b for b in name.encode())
            device = escaped.split("/")[0]
            self.assertIn("refused  %s: %s is a device name on this system\n" % (escaped.replace("/", "\\"), device),
                          shown)
        # COM0 and LPT0 are no devices: files like any other.
        self.assertIn("3 files written, 0 kept, %d not written" % len(names), shown)
        self.assertEqual(sorted(os.listdir(out)), ["COM0", "LPT0.TXT", "OK.TXT"])

    def test_kits_named_as_windows_devices_are_refused(self):
        self.assertRan(linux("create", "-q", "--raw", self.path("A.ARC"), self.package))
        kits = self.path("kits")
        os.mkdir(kits)
        stub = os.path.join(BUILD, "dos", "MELDOR.EXE")
        names = ["COM5.EXE", "com9", "Lpt4.exe", "LPT9.KIT.EXE", "CONIN$", "conout$.exe", "COM\u00b2.EXE", "COM7 .EXE"]
        for name in names:
            out = drive_path(os.path.join(kits, name))
            for command in [["create", "-q", out, drive_path(self.package)],
                            ["join", drive_path(stub), drive_path(self.path("A.ARC")), "-o", out]]:
                with self.subTest(name=name, command=command[0]):
                    run = windows(*command)
                    self.assertRan(run, 1)
                    self.assertEqual(run.stderr.decode("utf-8"),
                                     "meldor-pack: %s is a device name on this system; not written\n" % out)
        self.assertNothingBeside(kits, [])


class ElsewhereToo(WineTestCase):
    def test_kit_made_on_windows_extracts_on_linux_and_in_dosbox(self):
        kit = self.path("SETUP.EXE")
        self.assertRan(windows("create", "-q", "--switches", "/P /N", "--comment-file", drive_path(COMMENT),
                               drive_path(kit), drive_path(self.package)))
        self.assertRan(linux("test", "-q", kit))
        self.assertRan(linux("extract", "-q", kit, "-d", self.path("linux")))
        want = tree_contents(PACKAGE)
        self.assertEqual(tree_contents(self.path("linux")), want)
        if shutil.which("dosbox") is None:
            self.skipTest("dosbox is not installed")
        root, work, programs = dosbox_session.session_folders("windows-kit-dosbox-")
        self.addCleanup(shutil.rmtree, root)
        shutil.copy(kit, os.path.join(programs, "SETUP.EXE"))
        codes = dosbox_session.run(work, programs, [r"D:\SETUP.EXE C:\GAME > D:\SHOWN.TXT"], timeout=60)
        self.assertEqual(codes, [0])
        self.assertEqual({name.upper(): data for name, data in tree_contents(os.path.join(work, "GAME")).items()},
                         {name.upper(): data for name, data in want.items()})


def main():
    global BUILD, EXE, WINE, PREFIX
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--prefix", required=True)
    parsed, rest = parser.parse_known_args()
    BUILD, EXE, WINE, PREFIX = (os.path.abspath(parsed.build), os.path.abspath(parsed.exe), parsed.wine,
                                os.path.abspath(parsed.prefix))
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
