#!/usr/bin/env python3
"""Whole runs of meldor-pack as a kit maker uses it: the DOS kit it makes by
default, comments in UTF-8, reproducible kits, everyday options, and bad
arguments that must end in a clear error with nothing left behind.

Usage: kit_maker_test.py --build BUILD [unittest names...]"""

import argparse
import json
import os
import random
import re
import shlex
import shutil
import stat
import subprocess
import sys
import time
import unittest
import zipfile

import pack_cli_test as cli
from pack_cli_test import Workspace, contents, pack, sample_input, tree, write

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

DOS_MELDOR = None  # build/dos/MELDOR.EXE, when the DOS build was made
# The commands that read a kit, and their exit code for a file that is none.
READERS = ("list", "test", "extract")
NOT_A_KIT = 3


def run_host_kit(kit, *words, stdin=b"", cwd):
    return subprocess.run([kit] + list(words), input=stdin, stdout=subprocess.PIPE, cwd=cwd, timeout=60)


class DosKit(Workspace):
    def setUp(self):
        super().setUp()
        if not os.path.exists(DOS_MELDOR):
            self.skipTest("no DOS build")

    def test_default_kit_is_the_carried_dos_program_wherever_meldor_pack_is(self):
        sample_input(self.path("in"))
        os.mkdir(self.path("alone"))
        alone = self.path("alone", "meldor-pack")
        shutil.copy(os.path.join(cli.BUILD, "meldor-pack"), alone)
        made = subprocess.run([alone, "create", "--switches", "", "--date", "1995-12-31", self.path("SETUP.EXE"),
                               self.path("in")],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertOk(made)
        self.assertIn(b"is a DOS self-extractor", made.stdout)
        self.assertOk(pack("create", "--raw", "--date", "1995-12-31", self.path("a.arc"), self.path("in")))
        self.assertOk(pack("join", DOS_MELDOR, self.path("a.arc"), "-o", self.path("JOINED.EXE")))
        kit = contents(self.path("SETUP.EXE"))
        self.assertEqual(kit, contents(self.path("JOINED.EXE")))
        self.assertEqual(kit[:2], b"MZ")
        self.assertOk(pack("test", self.path("SETUP.EXE")))

    def test_kit_under_a_name_dos_cannot_run_is_made_with_a_warning(self):
        write(self.path("in", "A.TXT"), b"a")
        for out, kind, warned in (("setup", [], True), ("SETUP.ZIP", [], True), ("LONGSETUPNAME.EXE", [], True),
                                  ("setup.exe", [], False), ("SETUP.EXE", [], False), ("setup", ["--host"], False)):
            with self.subTest(out=out, kind=kind):
                run = pack("create", "-q", *kind, self.path(out), self.path("in"))
                self.assertOk(run)
                self.assertEqual(run.stderr, (b"meldor-pack: warning: " + self.path(out).encode() +
                                              b": DOS runs a program only by a name such as SETUP.EXE (at most 8"
                                              b" characters, then .EXE); rename the kit before it goes to DOS\n")
                                 if warned else b"")
                self.assertTrue(os.path.exists(self.path(out)))

    def test_switches_change_only_the_switch_byte(self):
        sample_input(self.path("in"))
        kits = {}
        # not given: the package has folders, so /P
        for switches in ("", None, "/P", "/W /P /N"):
            out = self.path("K%d.EXE" % len(kits))
            self.assertOk(pack("create", "--date", "1995-12-31", out, self.path("in"),
                               *(["--switches", switches] if switches is not None else [])))
            kits[switches] = contents(out)
        differing = [at for at in range(len(kits[""])) if kits[""][at] != kits["/W /P /N"][at]]
        self.assertEqual(len(differing), 1, differing)
        self.assertEqual({len(kit) for kit in kits.values()}, {len(kits[""])})
        self.assertEqual([kits[key][differing[0]] for key in kits], [0xE0, 0xE2, 0xE2, 0xE7])


class HostKitSwitches(Workspace):
    def test_stored_switches_apply_before_the_users_own(self):
        dates = sample_input(self.path("in"))
        write(self.path("comment.txt"), b"Hello\n")
        self.assertOk(pack("create", "--host", "--switches", "/P /N", "--comment-file", self.path("comment.txt"),
                           self.path("SETUP.EXE"), self.path("in")))
        os.mkdir(self.path("run"))
        run = run_host_kit(self.path("SETUP.EXE"), "DEST", cwd=self.path("run"))
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertNotIn(b"Continue?", run.stdout)
        self.assertSameTree(self.path("in"), dates, self.path("run", "DEST"))
        # /W typed by the user adds to the kit's own: the files are replaced without a question.
        write(self.path("run", "DEST", "README.TXT"), b"mine")
        again = run_host_kit(self.path("SETUP.EXE"), "DEST", "/W", cwd=self.path("run"))
        self.assertEqual(again.returncode, 0, again.stdout)
        self.assertNotIn(b"exists", again.stdout)
        self.assertSameTree(self.path("in"), dates, self.path("run", "DEST"))

    def test_without_switches_a_package_with_folders_keeps_them(self):
        sample_input(self.path("in"))
        write(self.path("flat", "A.TXT"), b"a")
        write(self.path("flat", "B.TXT"), b"b")
        flat = ["EMPTY.DAT", "LEVEL.BIN", "ODD.TXT", "OLD.TXT", "README.TXT"]
        folders = ["DATA/DEEP/ODD.TXT", "DATA/EMPTY.DAT", "DATA/LEVEL.BIN", "OLD.TXT", "README.TXT"]
        note = b"; it extracts with the package's folders (/P stored; --flat for a flat kit); "
        # (options, input, files extracted, the summary tells of /P)
        for options, given, files, told in (([], "in", folders, True), (["--switches", ""], "in", flat, False),
                                            (["--switches", "/P"], "in", folders, False),
                                            (["--flat"], "in", flat, False),
                                            (["--flat", "--switches", "/N"], "in", flat, False),
                                            ([], "flat", ["A.TXT", "B.TXT"], False)):
            with self.subTest(options=options, given=given):
                made = pack("create", "--host", *options, self.path("SETUP.EXE"), self.path(given))
                self.assertOk(made)
                self.assertEqual(note in made.stdout, told, made.stdout)
                shutil.rmtree(self.path("run"), ignore_errors=True)
                os.mkdir(self.path("run"))
                run = run_host_kit(self.path("SETUP.EXE"), "DEST", stdin=b"Y", cwd=self.path("run"))
                self.assertEqual(run.returncode, 0, run.stdout)
                self.assertEqual(sorted(tree(self.path("run", "DEST"))), files)


class FlatKits(Workspace):
    def test_a_flat_kit_of_a_package_with_folders_is_made_only_on_purpose_and_without_a_name_twice(self):
        write(self.path("in", "README.TXT"), b"top")
        write(self.path("in", "DOCS", "README.TXT"), b"docs")
        write(self.path("in", "DATA", "LEVEL.BIN"), b"level")
        write(self.path("plain", "A.TXT"), b"a")
        readme, docs = self.path("in", "README.TXT"), self.path("in", "DOCS", "README.TXT")
        twice = ("a flat kit puts README.TXT (%s) and DOCS\\README.TXT (%s) into one file README.TXT: rename one"
                 " (DOSPATH=HOSTPATH) or keep the folders (/P)" % (readme, docs))
        # (options, input, the refusal; None when the kit is made)
        cases = [
            (["--switches", "/N"], "in", '--switches "/N" has no /P, so the kit would put the files of the package\'s'
                                         ' folders all into one folder: give --switches "/P /N" to keep the folders,'
                                         ' or --flat for a flat kit'),
            (["--switches", "/W /N"], "in", 'give --switches "/P /W /N" to keep the folders'),
            (["--switches", ""], "in", twice),
            (["--flat"], "in", twice),
            (["--flat", "--switches", "/N"], "in", twice),
            ([], "in", None),  # /P: each README.TXT in its folder
            (["--switches", "/N"], "plain", None),  # no folders to lose
            (["--flat"], "plain", None),
        ]
        for options, given, refusal in cases:
            with self.subTest(options=options, given=given):
                if os.path.exists(self.path("K.EXE")):
                    os.remove(self.path("K.EXE"))
                run = pack("create", "-q", "--host", *options, self.path("K.EXE"), self.path(given))
                if refusal is None:
                    self.assertOk(run)
                    continue
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertIn(refusal.encode(), run.stderr)
                self.assertFalse(os.path.exists(self.path("K.EXE")))
        # A bare archive has no switches: its entries keep their paths.
        self.assertOk(pack("create", "-q", "--raw", self.path("a.arc"), self.path("in")))


class PlacedAndLeftOut(Workspace):
    def make_package(self):
        for name in ("Read Me.txt", "A.TXT", "OLD.TXT", "SUB/OLD.TXT", "SUB/B.TXT", "Long Folder/C.TXT"):
            write(self.path("pkg", name), name.encode())

    def test_a_file_or_folder_placed_by_its_own_input_leaves_the_folder_walk(self):
        self.make_package()
        pkg = self.path("pkg")
        renames = ["LISEZMOI.TXT=" + self.path("pkg", "Read Me.txt"), "EXTRA=" + self.path("pkg", "Long Folder")]
        # (inputs, entries)
        cases = [
            ([pkg] + renames, ["EXTRA\\C.TXT", "LISEZMOI.TXT", "PKG\\A.TXT", "PKG\\OLD.TXT", "PKG\\SUB\\B.TXT",
                               "PKG\\SUB\\OLD.TXT"]),
            (["=" + pkg, "DOCS\\LISEZMOI.TXT=" + self.path("pkg", "Read Me.txt"),
              "EXTRA=" + self.path("pkg", "Long Folder")],
             ["A.TXT", "DOCS\\LISEZMOI.TXT", "EXTRA\\C.TXT", "OLD.TXT", "SUB\\B.TXT", "SUB\\OLD.TXT"]),
            # a placed file named by another path to it
            (["=" + pkg, "LISEZMOI.TXT=" + self.path("pkg", "SUB", "..", "Read Me.txt"), "EXTRA=" + pkg + "/Long Folder/"],
             ["A.TXT", "EXTRA\\C.TXT", "LISEZMOI.TXT", "OLD.TXT", "SUB\\B.TXT", "SUB\\OLD.TXT"]),
        ]
        for inputs, entries in cases:
            with self.subTest(inputs=inputs):
                run = pack("create", "-q", "--raw", self.path("a.arc"), *inputs)
                self.assertOk(run)
                self.assertEqual(listed_names(self.path("a.arc")), entries)
        # Without the renames the walk meets the names DOS cannot hold.
        refused = pack("create", "-q", "--raw", self.path("b.arc"), pkg)
        self.assertEqual(refused.returncode, 1)
        self.assertIn(b"Read Me.txt: not a DOS name", refused.stderr)

    def test_exclude_takes_paths_below_the_input_folder_on_either_separator(self):
        self.make_package()
        every = {"A.TXT", "OLD.TXT", "SUB\\OLD.TXT", "SUB\\B.TXT", "LISEZMOI.TXT", "EXTRA\\C.TXT"}
        # (globs, entries left out)
        cases = [
            (["OLD.TXT"], {"OLD.TXT", "SUB\\OLD.TXT"}),
            (["sub/OLD.TXT"], {"SUB\\OLD.TXT"}),
            (["sub\\old.txt"], {"SUB\\OLD.TXT"}),
            (["/OLD.TXT"], {"OLD.TXT"}),
            (["\\OLD.TXT"], {"OLD.TXT"}),
            (["/SUB/"], {"SUB\\OLD.TXT", "SUB\\B.TXT"}),
            (["S*/*.TXT"], {"SUB\\OLD.TXT", "SUB\\B.TXT"}),
            # the top's files of each input folder, not SUB's; a file given as an INPUT is matched by its host name
            (["/*.TXT"], {"A.TXT", "OLD.TXT", "LISEZMOI.TXT", "EXTRA\\C.TXT"}),
            (["/OLD.TXT", "/A.TXT"], {"A.TXT", "OLD.TXT"}),
        ]
        for globs, left_out in cases:
            with self.subTest(globs=globs):
                options = [word for glob in globs for word in ("--exclude", glob)]
                run = pack("create", "-q", "--raw", *options, self.path("a.arc"), "=" + self.path("pkg"),
                           "LISEZMOI.TXT=" + self.path("pkg", "Read Me.txt"), "EXTRA=" + self.path("pkg", "Long Folder"))
                self.assertOk(run)
                self.assertEqual(set(listed_names(self.path("a.arc"))), every - left_out)

    def test_the_usual_junk_stays_out_with_one_note_unless_kept(self):
        for name in ("A.TXT", "Thumbs.db", "desktop.ini", "SUB/B.TXT", "SUB/THUMBS.DB"):
            write(self.path("pkg", name), name.encode())
        for name in (".DS_Store", "README.TXT~", "#NOTES.TXT#", ".git/config", ".gitignore", "SUB/.B.TXT.swp"):
            write(self.path("odd", name), name.encode())
        write(self.path("odd", "C.TXT"), b"c")
        pkg, odd = self.path("pkg"), self.path("odd")
        junk = ["%s/Thumbs.db" % pkg, "%s/desktop.ini" % pkg, "%s/SUB/THUMBS.DB" % pkg, "%s/#NOTES.TXT#" % odd,
                "%s/.DS_Store" % odd, "%s/.git" % odd, "%s/.gitignore" % odd, "%s/README.TXT~" % odd,
                "%s/SUB/.B.TXT.swp" % odd]
        made = pack("create", "--raw", self.path("a.arc"), pkg, odd)
        self.assertOk(made)
        self.assertEqual(listed_names(self.path("a.arc")), ["ODD\\C.TXT", "PKG\\A.TXT", "PKG\\SUB\\B.TXT"])
        notes = [line for line in made.stdout.decode().splitlines() if line.startswith("skipped")]
        self.assertEqual(notes, ["skipped  the usual junk (--keep-junk packs it): " + ", ".join(sorted(junk))])
        self.assertEqual(pack("create", "-q", "--raw", self.path("a.arc"), pkg, odd).stdout, b"")
        # Kept on purpose, junk with DOS names goes in; the rest is named as no DOS name.
        self.assertOk(pack("create", "--raw", "--keep-junk", self.path("a.arc"), pkg))
        self.assertEqual(listed_names(self.path("a.arc")), ["A.TXT", "DESKTOP.INI", "SUB\\B.TXT", "SUB\\THUMBS.DB",
                                                           "THUMBS.DB"])
        refused = pack("create", "--raw", "--keep-junk", self.path("b.arc"), odd)
        self.assertEqual(refused.returncode, 1)
        self.assertIn((".DS_Store: not a DOS name").encode(), refused.stderr)
        # A folder of junk alone is nothing to pack.
        write(self.path("only", "Thumbs.db"), b"t")
        nothing = pack("create", "--raw", self.path("c.arc"), self.path("only"))
        self.assertEqual(nothing.returncode, 1)
        self.assertIn(b"nothing to pack: the INPUTs hold only the usual junk, left out (--keep-junk packs it)",
                      nothing.stderr)
        self.assertFalse(os.path.exists(self.path("c.arc")))


class NothingToPack(Workspace):
    def test_inputs_that_leave_no_file_are_refused_and_nothing_is_written(self):
        os.makedirs(self.path("empty"))
        write(self.path("in", "OLD.BAK"), b"old")
        write(self.path("in", "SUB", "NOTES.BAK"), b"notes")
        # (create's words after OUT, the refusal)
        cases = [
            ([self.path("empty")], "nothing to pack: the INPUTs hold no file"),
            (["--exclude", "*.BAK", self.path("in")], "nothing to pack: --exclude leaves out every file of the INPUTs"),
            (["--exclude", "*.BAK", self.path("in"), self.path("empty")],
             "nothing to pack: --exclude leaves out every file of the INPUTs"),
        ]
        for words, refusal in cases:
            for kind in ([], ["--raw"]):
                with self.subTest(words=words, kind=kind):
                    run = pack("create", "-q", *kind, self.path("K.EXE"), *words)
                    self.assertEqual(run.returncode, 1, run.stderr)
                    self.assertIn(("cannot create %s:\n  %s\n" % (self.path("K.EXE"), refusal)).encode(), run.stderr)
                    self.assertFalse(os.path.exists(self.path("K.EXE")))


def listed_names(archive):
    return sorted(entry["stored_path"] + entry["name"]
                  for entry in json.loads(pack("list", "--json", archive).stdout)["entries"])


def kit_defaults(kit):
    """The switch byte, the stored destination and the exit level of a declined "Continue?" in a kit's image
    fields."""
    data = contents(kit)
    at = data.index(b"MELDSFX\x1b") + 24
    return data[at], data[at + 1:at + 33].split(b"\0")[0].decode(), data[at + 33]


class Names(Workspace):
    def test_inputs_keep_or_take_the_names_they_are_given(self):
        write(self.path("M.EXE"), b"m")
        write(self.path("game", "CASTLE.EXE"), b"castle")
        write(self.path("game", "DATA", "LEVELS", "LEVEL1.LVL"), b"level")
        write(self.path("docs", "readme-long-name.md"), b"read me")
        write(self.path("build", "out", "TOUR.EXE"), b"tour")
        write(self.path("build", "out", "MAPS", "A.MAP"), b"map")
        g = self.path("game")
        cases = [
            ([self.path("M.EXE"), g + "/CASTLE.EXE", g + "/DATA"], ["CASTLE.EXE", "DATA\\LEVELS\\LEVEL1.LVL", "M.EXE"]),
            ([g], ["CASTLE.EXE", "DATA\\LEVELS\\LEVEL1.LVL"]),  # alone: the package's root
            ([g + "/"], ["CASTLE.EXE", "DATA\\LEVELS\\LEVEL1.LVL"]),
            ([g, self.path("M.EXE")], ["GAME\\CASTLE.EXE", "GAME\\DATA\\LEVELS\\LEVEL1.LVL", "M.EXE"]),
            (["=" + g, self.path("M.EXE")], ["CASTLE.EXE", "DATA\\LEVELS\\LEVEL1.LVL", "M.EXE"]),
            (["INFO.TXT=" + self.path("docs", "readme-long-name.md")], ["INFO.TXT"]),
            (["docs/info.txt=" + self.path("docs", "readme-long-name.md"), "DOCS\\=" + self.path("M.EXE")],
             ["DOCS\\INFO.TXT", "DOCS\\M.EXE"]),
            (["GAMES\\TOUR=" + self.path("build", "out")], ["GAMES\\TOUR\\MAPS\\A.MAP", "GAMES\\TOUR\\TOUR.EXE"]),
        ]
        for inputs, names in cases:
            with self.subTest(inputs=inputs):
                self.assertOk(pack("create", "--raw", self.path("a.arc"), *inputs))
                self.assertEqual(listed_names(self.path("a.arc")), names)

    def test_names_that_dos_cannot_hold_are_refused_together(self):
        write(self.path("M.EXE"), b"m")
        write(self.path("my game", "A.TXT"), b"a")
        write(self.path("x=y.txt"), b"a host name with '='")
        run = pack("create", "--raw", self.path("a.arc"), "bad name.txt=" + self.path("M.EXE"),
                   "C:\\GAME=" + self.path("M.EXE"), "\\ROOT=" + self.path("M.EXE"), self.path("my game"),
                   self.path("M.EXE"), self.path("x=y.txt"))
        self.assertEqual(run.returncode, 1)
        whole = self.path("x=y.txt")
        self.assertIn(("%s: a name with '=', which splits DOSPATH=HOSTPATH: give it a DOS name first, as NAME=%s"
                       % (whole, whole)).encode(), run.stderr)
        for text in ("bad name.txt=%s: DOSPATH bad name.txt: BAD NAME.TXT is not a DOS name (character ' ' not allowed)",
                     "C:\\GAME=%s: DOSPATH C:\\GAME: a drive has no place here",
                     "\\ROOT=%s: DOSPATH \\ROOT: starts at the root; give a path below the package's root"):
            self.assertIn((text % self.path("M.EXE")).encode(), run.stderr)
        self.assertIn(("%s: folder name is not a DOS name (character ' ' not allowed); give it one as NAME=%s"
                       % (self.path("my game"), self.path("my game"))).encode(), run.stderr)
        self.assertEqual(run.stderr.count(b"meldor-pack:"), 1, run.stderr)
        self.assertFalse(os.path.exists(self.path("a.arc")))


class Destination(Workspace):
    def test_stored_destination_unless_the_user_names_one(self):
        dates = sample_input(self.path("in"))
        made = pack("create", "--host", "--flat", "--switches", "/N", "--destination", "install/game",
                    self.path("SETUP.EXE"), self.path("in"))
        self.assertOk(made)
        self.assertIn(b"; it extracts into INSTALL\\GAME\\ unless the user names a folder", made.stdout)
        self.assertEqual(kit_defaults(self.path("SETUP.EXE")), (0xE4, "INSTALL\\GAME\\", 0))
        self.assertIn(b"\nKit defaults: switches /N, destination INSTALL\\GAME\\\n",
                      b"\n" + pack("list", self.path("SETUP.EXE")).stdout)
        listed = json.loads(pack("list", "--json", self.path("SETUP.EXE")).stdout)
        self.assertEqual((listed["switches"], listed["destination"]), ("/N", "INSTALL\\GAME\\"))
        self.assertOk(pack("create", "--raw", self.path("a.arc"), self.path("in")))
        listed = json.loads(pack("list", "--json", self.path("a.arc")).stdout)
        self.assertEqual((listed["switches"], listed["destination"]), ("", ""))
        self.assertNotIn(b"Kit defaults", pack("list", self.path("a.arc")).stdout)
        os.makedirs(self.path("run", "INSTALL"))
        for words, folder in (([], ["INSTALL", "GAME"]), (["OTHER", "/P"], ["OTHER"]),
                              (["FIRST", "INSTALL\\LAST", "/P"], ["INSTALL", "LAST"])):
            with self.subTest(words=words):
                run = run_host_kit(self.path("SETUP.EXE"), *words, cwd=self.path("run"))
                self.assertEqual(run.returncode, 0, run.stdout)
                got = tree(self.path("run", *folder))
                if words:
                    self.assertSameTree(self.path("in"), dates, self.path("run", *folder))
                else:  # flat: /N stored, /P not
                    self.assertEqual(sorted(got), ["EMPTY.DAT", "LEVEL.BIN", "ODD.TXT", "OLD.TXT", "README.TXT"])
        self.assertFalse(os.path.exists(self.path("run", "FIRST")))

    def test_destination_and_the_longest_path_must_fit_what_dos_allows(self):
        deep = ["LONGDIR1", "LONGDIR2", "LONGDIR3", "LONGDIR4"]
        write(self.path("in", *deep, "LONGNAME.TXT"), b"deep")  # 48 characters with its path
        write(self.path("in", *deep, "X", "LONGNAME.TXT"), b"deeper")  # 50
        write(self.path("in", "A.TXT"), b"a")
        # stored with its backslash: 29 characters make 79 with the longest
        for destination, too_long in (("C:\\GAMES\\ABCDEFGH\\ABCDEFGH\\A", []),
                                      ("C:\\GAMES\\ABCDEFGH\\ABCDEFGH\\AB", ["X\\"]),
                                      ("C:\\GAMES\\ABCDEFGH\\ABCDEFGH\\ABC", ["X\\"])):
            with self.subTest(destination=destination):
                run = pack("create", "-q", "--host", "--destination", destination, self.path("K.EXE"), self.path("in"))
                self.assertEqual(run.returncode, 1 if too_long else 0, run.stderr)
                for middle in too_long:
                    entry = "\\".join(deep) + "\\" + middle + "LONGNAME.TXT"
                    path = destination + "\\" + entry
                    self.assertIn(("--destination %s\\: the entry %s would be %s, %d characters, more than the 79 DOS "
                                   "allows" % (destination, entry, path, len(path))).encode(), run.stderr)
                self.assertEqual(run.stderr.count(b"more than the 79"), len(too_long))

    def test_a_folder_given_as_a_switch_points_to_destination(self):
        write(self.path("in", "A.TXT"), b"a")
        for switches, hinted in (("C:\\GAME /P", True), ("/P C:\\GAME", True), ("/X", False), ("/P/N", False)):
            with self.subTest(switches=switches):
                run = pack("create", "--switches", switches, self.path("K.EXE"), self.path("in"))
                self.assertEqual(run.returncode, 2)
                self.assertIn(("not '%s'" % switches).encode(), run.stderr)
                self.assertEqual(b"(the folder goes in --destination)" in run.stderr, hinted, run.stderr)
        self.assertFalse(os.path.exists(self.path("K.EXE")))

    def test_program_without_a_destination_field_is_refused(self):
        sample_input(self.path("in"))
        stub = bytearray(contents(os.path.join(cli.BUILD, "meldor")))
        at = stub.index(b"MELDSFX\x1b") + 24
        for byte, text in ((0x80, "older than a stored destination"), (0x00, "older than stored switches")):
            with self.subTest(byte=byte):
                stub[at] = byte
                write(self.path("OLD"), bytes(stub))
                run = pack("create", "--stub", self.path("OLD"), "--destination", "GAME", self.path("K.EXE"),
                           self.path("in"))
                self.assertEqual(run.returncode, 1)
                self.assertIn(text.encode(), run.stderr)
                self.assertFalse(os.path.exists(self.path("K.EXE")))


class Volumes(Workspace):
    def make_package(self, sizes):
        """Files of random bytes, which no method makes smaller."""
        rng = random.Random(24)
        for number, size in enumerate(sizes):
            write(self.path("in", "SUB" if number % 2 else "", "F%02d.BIN" % number), rng.randbytes(size))

    def test_volumes_hold_whole_files_and_run_in_turn_install_the_package(self):
        sizes = [30000, 25000, 20000, 18000, 12000, 9000, 5000, 3000]
        self.make_package(sizes)
        write(self.path("c.txt"), b"Disk set\n")
        stub = len(contents(os.path.join(cli.BUILD, "meldor")))
        limit = stub + 1024 + 60000
        write(self.path("SETUP.EXE"), b"a kit of an earlier run")
        made = pack("create", "--host", "--volume-size", str(limit), "--destination", "GAME", "--comment-file",
                    self.path("c.txt"), self.path("SETUP.EXE"), self.path("in"))
        self.assertOk(made)
        volumes = sorted(name for name in os.listdir(self.root) if re.fullmatch(r"SETUP\d+\.EXE", name))
        # the least the sizes allow, each volume beside its program and 1,024 bytes for the batch file
        room = limit - stub - 1024
        self.assertGreater(room, max(sizes))
        least = -(-(sum(sizes) + 29 * len(sizes)) // room)
        self.assertEqual(len(volumes), max(least, 2), volumes)
        self.assertEqual(contents(self.path("SETUP.EXE")), b"a kit of an earlier run")
        self.assertEqual(made.stderr, b"meldor-pack: warning: %s, from an earlier run, is left as it was: keep it off "
                         b"the disks, since DOS runs it before the batch file of the same name\n"
                         % self.path("SETUP.EXE").encode())
        self.assertIn(b"%d volumes of at most %d bytes" % (len(volumes), limit), made.stdout)
        for number, volume in enumerate(volumes, 1):
            self.assertEqual(volume, "SETUP%d.EXE" % number)
            self.assertLessEqual(os.path.getsize(self.path(volume)), limit)
            self.assertEqual(kit_defaults(self.path(volume)), (0xE2, "GAME\\", 3))
            # any volume lists the whole set: the comment once, every file once
            listed = json.loads(pack("list", "--json", self.path(volume)).stdout)
            self.assertEqual(listed["comments"], ["Disk set"])
            self.assertEqual((listed["switches"], listed["destination"]), ("/P", "GAME\\"))
            self.assertEqual(sorted(entry["stored_path"] + entry["name"] for entry in listed["entries"]),
                             listed_names_of(self.path("in")))
        batch = contents(self.path("SETUP.BAT"))
        self.assertNotIn(b"\n", batch.replace(b"\r\n", b""))
        self.assertIn(b"%%0%d %%1 %%2" % len(volumes), batch)
        # declined on disk 1, a volume ends with its own level (3) and writes nothing; a single kit ends with 0
        os.mkdir(self.path("run"))
        for kit, level in ((volumes[0], 3), (self.path("in", "..", "ONE.EXE"), 0)):
            if level == 0:
                self.assertOk(pack("create", "--host", "--comment-file", self.path("c.txt"), kit, self.path("in")))
            with self.subTest(declined=kit):
                run = run_host_kit(self.path(kit), stdin=b"N", cwd=self.path("run"))
                self.assertIn(b"Continue?", run.stdout)
                self.assertEqual(run.returncode, level, run.stdout)
                self.assertEqual(os.listdir(self.path("run")), [])
        # run in turn, as the batch file does, they install the whole package
        for number, volume in enumerate(volumes, 1):
            run = run_host_kit(self.path(volume), stdin=b"Y", cwd=self.path("run"))
            self.assertEqual(run.returncode, 0, run.stdout)
            self.assertEqual(b"Continue?" in run.stdout, number == 1)
        self.assertEqual({name: data for name, (data, _) in tree(self.path("run", "GAME")).items()},
                         {name: data for name, (data, _) in tree(self.path("in")).items()})

    def test_a_smaller_set_removes_the_volumes_of_an_earlier_one(self):
        stub = len(contents(os.path.join(cli.BUILD, "meldor")))
        limit = str(stub + 1024 + 32000)
        # (file sizes, volumes written, files an earlier run left that are removed)
        runs = [([30000, 30000, 30000], 3, []), ([30000, 30000], 2, ["SETUP3.EXE"]),
                ([3000], 0, ["SETUP1.EXE", "SETUP2.EXE", "SETUP.BAT"])]
        for sizes, count, removed in runs:
            with self.subTest(sizes=sizes):
                shutil.rmtree(self.path("in"), ignore_errors=True)
                self.make_package(sizes)
                made = pack("create", "--host", "--volume-size", limit, self.path("SETUP.EXE"), self.path("in"))
                self.assertOk(made)
                for name in removed:
                    self.assertIn(b"meldor-pack: removed %s, " % self.path(name).encode(), made.stderr)
                self.assertEqual(made.stderr.count(b"meldor-pack: removed "), len(removed), made.stderr)
                want = ["SETUP%d.EXE" % n for n in range(1, count + 1)] + (["SETUP.BAT"] if count else ["SETUP.EXE"])
                self.assertEqual(sorted(os.listdir(self.root)), sorted(want + ["in"]))
        # a file of that name that no run made is left, with a warning
        os.remove(self.path("SETUP.EXE"))
        write(self.path("SETUP1.EXE"), b"not a kit")
        made = pack("create", "--host", "--volume-size", limit, self.path("SETUP.EXE"), self.path("in"))
        self.assertOk(made)
        self.assertIn(b"%s is left as it was" % self.path("SETUP1.EXE").encode(), made.stderr)
        self.assertEqual(contents(self.path("SETUP1.EXE")), b"not a kit")

    def test_program_without_a_declined_level_makes_no_volumes(self):
        self.make_package([30000, 25000])
        stub = bytearray(contents(os.path.join(cli.BUILD, "meldor")))
        stub[stub.index(b"MELDSFX\x1b") + 24] = 0xC0
        write(self.path("OLD"), bytes(stub))
        args = ["--volume-size", str(len(stub) + 1024 + 40000), self.path("SETUP.EXE"), self.path("in")]
        self.assertOk(pack("create", "--stub", self.path("OLD"), "--volume-size", str(len(stub) + 10 ** 6), *args[2:]))
        os.remove(self.path("SETUP.EXE"))
        run = pack("create", "--stub", self.path("OLD"), *args)
        self.assertEqual(run.returncode, 1)
        self.assertIn(b"older than the exit level of a declined question", run.stderr)
        self.assertEqual(sorted(os.listdir(self.root)), ["OLD", "in"])

    def test_a_file_larger_than_a_volume_goes_in_parts_that_only_the_join_makes_the_file(self):
        self.make_package([4000, 3000, 90000, 70000])
        stub = len(contents(os.path.join(cli.BUILD, "meldor")))
        limit = stub + 2048 + 40000
        made = pack("create", "--host", "--volume-size", str(limit), "--destination", "GAME", self.path("SETUP.EXE"),
                    self.path("in"))
        self.assertOk(made)
        self.assertIn(b"  F02.BIN, larger than a volume, goes in 3 parts, F02.$01 to F02.$03, which SETUP.BAT joins", made.stdout)
        self.assertIn(b"  SUB\\F03.BIN, larger than a volume, goes in 2 parts, F03.$01 to F03.$02", made.stdout)
        volumes = sorted(name for name in os.listdir(self.root) if re.fullmatch(r"SETUP\d+\.EXE", name))
        os.mkdir(self.path("run"))
        for volume in volumes:
            self.assertLessEqual(os.path.getsize(self.path(volume)), limit)
            self.assertEqual(run_host_kit(self.path(volume), cwd=self.path("run")).returncode, 0)
        got = {name: data for name, (data, _) in tree(self.path("run", "GAME")).items()}
        want = {name: data for name, (data, _) in tree(self.path("in")).items()}
        # the volumes alone leave parts under names of their own, never the file; joined in order they are it
        for name, parts in (("F02.BIN", 3), ("SUB/F03.BIN", 2)):
            self.assertNotIn(name, got)
            base = name[:-4]
            self.assertEqual(b"".join(got.pop("%s.$%02d" % (base, n)) for n in range(1, parts + 1)), want[name])
            del want[name]
        self.assertEqual(got, want)
        batch = contents(self.path("SETUP.BAT")).decode()
        self.assertIn("COPY /B %MELDOR_AT%F02.$01+%MELDOR_AT%F02.$02 %MELDOR_AT%F02.$00\r\n", batch)
        self.assertIn("COPY /B %MELDOR_AT%F02.$00+%MELDOR_AT%F02.$03 %MELDOR_AT%F02.$$$\r\n", batch)
        self.assertIn("REN %MELDOR_AT%SUB\\F03.$00 F03.BIN\r\n", batch)
        self.assertLess(batch.index("IF ERRORLEVEL 1 GOTO FAILED\r\nSET MELDOR_AT="), batch.index("COPY /B"))

    def test_a_set_is_one_kit_to_list_test_and_extract(self):
        self.make_package([4000, 3000, 90000, 20000])
        os.utime(self.path("in", "F02.BIN"), (499162000, 499162000))
        stub = len(contents(os.path.join(cli.BUILD, "meldor")))
        self.assertOk(pack("create", "--host", "--volume-size", str(stub + 2048 + 40000), self.path("SETUP.EXE"),
                           self.path("in")))
        volumes = sorted(name for name in os.listdir(self.root) if re.fullmatch(r"SETUP\d+\.EXE", name))
        self.assertGreaterEqual(len(volumes), 3)
        want = {name: data for name, (data, _) in tree(self.path("in")).items()}
        for given in ["SETUP.BAT"] + volumes:
            with self.subTest(given=given):
                tested = pack("test", self.path(given))
                self.assertOk(tested)
                self.assertIn(b"OK       F02.BIN, joined from 3 parts\n", tested.stdout)
                document = json.loads(pack("test", "--json", self.path(given)).stdout)
                self.assertEqual(document["joined"], [{"path": "F02.BIN", "parts": 3, "verdict": "ok", "problem": ""}])
                self.assertTrue(document["sound"])
                self.assertEqual(tested.stdout.count(b"OK  "), len(want) + 3 - 1 + 1)
                listed = pack("list", self.path(given)).stdout
                self.assertEqual([line for line in listed.split(b"\n") if line.startswith(b"Volume ")],
                                 [b"Volume %s:" % name.encode() for name in volumes])
                self.assertIn(b"    = part 3 of 3 of F02.BIN, joined on install\n", listed)
                out = self.path("out-" + given)
                self.assertOk(pack("extract", self.path(given), "-d", out))
                got = tree(out)
                self.assertEqual({name: data for name, (data, _) in got.items()}, want)
                self.assertEqual(int(got["F02.BIN"][1]), 499162000)
        # extracted beside its volumes, an entry of a volume's name is refused, not written over that volume
        write(self.path("in", volumes[1]), b"an entry named as a volume")
        self.assertOk(pack("create", "--host", "--volume-size", str(stub + 2048 + 40000), self.path("SETUP.EXE"),
                           self.path("in")))
        os.remove(self.path("in", volumes[1]))
        kept = {name: contents(self.path(name)) for name in volumes}
        run = pack("extract", "--overwrite", self.path("SETUP.BAT"), "-d", self.root)
        self.assertEqual(run.returncode, 1)
        self.assertIn(b"is the same file as %s, a kit being extracted; not replaced" % self.path(volumes[1]).encode(),
                      run.stdout)
        self.assertEqual({name: contents(self.path(name)) for name in volumes}, kept)
        self.assertOk(pack("create", "--host", "--volume-size", str(stub + 2048 + 40000), self.path("SETUP.EXE"),
                           self.path("in")))
        # converted, the set is one zip of the whole package
        if b"Not in this build:" not in pack("--help").stdout:
            self.assertOk(pack("convert", self.path(volumes[-1]), self.path("set.zip")))
            with zipfile.ZipFile(self.path("set.zip")) as archive:
                self.assertEqual({name.replace("/", "\\"): archive.read(name) for name in archive.namelist()},
                                 {name.replace("/", "\\"): data for name, data in want.items()})
        # a volume renamed so that its name no longer tells the others' is damage too
        shutil.copy(self.path(volumes[1]), self.path("DISK.EXE"))
        run = pack("test", self.path("DISK.EXE"))
        self.assertEqual(run.returncode, 1)
        self.assertIn(b"is volume 2 of %d, but its name does not end in 2" % len(volumes), run.stdout)
        # a volume missing is damage, named, in every command; what is there is still extracted
        os.rename(self.path(volumes[1]), self.path("ASIDE"))
        for command in (["test"], ["list"], ["extract", "-d", self.path("partial")]):
            with self.subTest(command=command[0]):
                run = pack(command[0], self.path("SETUP.BAT"), *command[1:])
                self.assertEqual(run.returncode, 1, run.stdout)
                self.assertIn(b"%s: volume 2 of %d is missing" % (volumes[1].encode(), len(volumes)), run.stdout)
        self.assertNotIn("F02.BIN", tree(self.path("partial")))

    def test_each_volume_and_its_batch_file_fit_a_formatted_floppy_of_its_size(self):
        if shutil.which("mformat") is None or shutil.which("mcopy") is None:
            self.skipTest("no mtools")
        for size, kb in (("360k", "360"), ("720k", "720")):
            with self.subTest(size=size):
                shutil.rmtree(self.path("in"), ignore_errors=True)
                self.make_package([400000, 300000, 5000, 900000])
                out = self.path(size, "SETUP.EXE")
                os.makedirs(os.path.dirname(out))
                self.assertOk(pack("create", "--volume-size", size, out, self.path("in")))
                volumes = sorted(name for name in os.listdir(self.path(size)) if name.endswith(".EXE"))
                self.assertGreater(len(volumes), 2)
                for volume in volumes:
                    image = self.path(size, volume + ".img")
                    files = [self.path(size, volume), self.path(size, "SETUP.BAT")]
                    subprocess.run(["mformat", "-C", "-f", kb, "-i", image, "::"], check=True, timeout=30)
                    copied = subprocess.run(["mcopy", "-i", image, *files, "::"], capture_output=True, timeout=30)
                    self.assertEqual(copied.returncode, 0, copied.stderr)
                    back = self.path(size, "back")
                    subprocess.run(["mcopy", "-n", "-i", image, "::" + volume, back], check=True, timeout=30)
                    self.assertEqual(contents(back), contents(files[0]))

    def test_one_volume_is_the_kit_itself(self):
        self.make_package([4000, 3000])
        limit = len(contents(os.path.join(cli.BUILD, "meldor"))) + 1024 + 60000
        made = pack("create", "--host", "--volume-size", str(limit), self.path("SETUP.EXE"), self.path("in"))
        self.assertOk(made)
        self.assertIn(b"bytes, which fits one volume\n", made.stdout)
        self.assertEqual(sorted(os.listdir(self.root)), ["SETUP.EXE", "in"])
        os.remove(self.path("SETUP.EXE"))
        split = pack("create", "--host", "--volume-size", str(limit - 55000), self.path("SETUP.EXE"), self.path("in"))
        self.assertOk(split)
        self.assertEqual(split.stderr, b"meldor-pack: warning: the volumes have no --destination, so they unpack into the"
                                       b" user's current folder (the floppy, when run from it) unless the user names one\n")
        self.assertEqual(sorted(os.listdir(self.root)), ["SETUP.BAT", "SETUP1.EXE", "SETUP2.EXE", "in"])
        # a volume too small for the program and the comment, with files or none
        write(self.path("c.txt"), b"x" * 3000)
        os.makedirs(self.path("empty", "NONE"))
        for given, refusal in (("in", b"the program and the archive comment alone take"),
                               ("empty", b"nothing to pack: the INPUTs hold no file")):
            with self.subTest(given=given):
                run = pack("create", "--host", "--volume-size", str(limit - 60000 - 24), "--comment-file",
                           self.path("c.txt"), self.path("NEW.EXE"), self.path(given))
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertIn(refusal, run.stderr)
        self.assertFalse(os.path.exists(self.path("NEW.EXE")))


def listed_names_of(folder):
    return sorted(name.replace("/", "\\") for name in tree(folder))


class Comments(Workspace):
    def make(self, comment, *options):
        write(self.path("in", "A.TXT"), b"a")
        write(self.path("c.txt"), comment)
        return pack("create", "--raw", *options, "--comment-file", self.path("c.txt"), "--entry-comment",
                    "A.TXT=" + self.path("c.txt"), self.path("a.arc"), self.path("in"))

    def test_utf8_comments_are_stored_in_code_page_437_and_listed_in_utf8(self):
        self.assertOk(self.make("Caf\u00e9 \u2500\u2500 \u00bd\n".encode()))
        stored = contents(self.path("a.arc"))
        self.assertEqual(stored.count(b"\x09\0\0\0Caf\x82 \xc4\xc4 \xab"), 2)  # two records of 9 bytes
        listing = pack("list", self.path("a.arc"))
        self.assertOk(listing)
        self.assertEqual(listing.stdout.count("Caf\u00e9 \u2500\u2500 \u00bd".encode()), 2, listing.stdout)
        listed = json.loads(pack("list", "--json", self.path("a.arc")).stdout)
        self.assertEqual(listed["comments"], ["Caf\u00e9 \u2500\u2500 \u00bd"])
        self.assertEqual(listed["entries"][0]["comments"], ["Caf\u00e9 \u2500\u2500 \u00bd"])

    def test_character_without_a_dos_glyph_is_an_error_naming_its_place(self):
        write(self.path("a.arc"), b"kept")
        run = self.make("first line \u2014 dash \u0416\nprice: 5 \u20b9\n\u4e2d 1995\n".encode())
        self.assertEqual(run.returncode, 1)
        # every one in the same run, for the archive comment and the entry's alike
        for place, char, code in (("1, column 19", "\u0416", "0416"), ("2, column 10", "\u20b9", "20B9"),
                                  ("3, column 1", "\u4e2d", "4E2D")):
            self.assertEqual(run.stderr.count(("c.txt: line %s: the character %s (U+%s) is not in code page 437"
                                               % (place, char, code)).encode()), 2, run.stderr)
        self.assertNotIn("\u2014 (U+2014)".encode(), run.stderr)  # the dash has its stand-in
        self.assertEqual(contents(self.path("a.arc")), b"kept")
        self.assertEqual(sorted(os.listdir(self.root)), ["a.arc", "c.txt", "in"])

    def test_comments_as_editors_write_them_with_stand_ins_warned_about_once(self):
        text = "\u00c0 propos \u2014 \u201cMeldor\u201d\u2122 \u00a9 1995\u2026 caf\u00e9\n"
        stored = b"A propos - \"Meldor\"(TM) (c) 1995... caf\x82"
        replaced = "\u00c0 by A, \u2014 by -, \u201c by \", \u201d by \", \u2122 by (TM), \u00a9 by (c), \u2026 by ..."
        # (the comment file's bytes, --comment-encoding, what the kit stores)
        cases = [
            (text.encode(), None, stored),
            (b"\xef\xbb\xbf" + text.encode(), "cp437", stored),  # a byte-order mark wins
            (b"\xff\xfe" + text.replace("\n", "\r\n").encode("utf-16-le"), None, stored),
            (b"\xfe\xff" + text.encode("utf-16-be"), "cp1252", stored),
            (text.encode("cp1252"), "cp1252", stored),
            (text.encode("cp1252"), "windows-1252", stored),
            (text.replace("\u2014", "-").replace("\u201c", '"').replace("\u201d", '"').replace("\u2122", "(TM)")
             .replace("\u2026", "...").encode("iso-8859-1"), "ISO-8859-1", stored),
        ]
        for data, encoding, want in cases:
            with self.subTest(data=data, encoding=encoding):
                run = self.make(data, *(["--comment-encoding", encoding] if encoding else []))
                self.assertOk(run)
                self.assertEqual(contents(self.path("a.arc")).count(want), 2)
                warned = [line for line in run.stderr.decode().splitlines() if "replaced" in line]
                expected = replaced if encoding != "ISO-8859-1" else "\u00c0 by A, \u00a9 by (c)"
                self.assertEqual(warned, ["meldor-pack: warning: %s: characters that code page 437 lacks, replaced: %s"
                                          % (self.path("c.txt"), expected)])

    def test_comment_given_on_the_command_line(self):
        write(self.path("in", "A.TXT"), b"a")
        run = pack("create", "--raw", "--comment", "Blaster \u2014 v1.0\nCaf\u00e9", self.path("a.arc"), self.path("in"))
        self.assertOk(run)
        self.assertIn(b"\x14\0\0\0Blaster - v1.0\r\nCaf\x82", contents(self.path("a.arc")))
        self.assertIn("meldor-pack: warning: --comment: characters that code page 437 lacks, replaced: \u2014 by -"
                      .encode(), run.stderr)
        bad = pack("create", "--raw", "--comment", "\u4e2d", self.path("b.arc"), self.path("in"))
        self.assertEqual(bad.returncode, 1)
        self.assertIn("--comment: line 1, column 1: the character \u4e2d (U+4E2D)".encode(), bad.stderr)
        both = pack("create", "--raw", "--comment", "x", "--comment-file", self.path("in", "A.TXT"), self.path("b.arc"),
                    self.path("in"))
        self.assertEqual(both.returncode, 2)
        self.assertIn(b"--comment and --comment-file exclude each other", both.stderr)
        self.assertFalse(os.path.exists(self.path("b.arc")))

    def test_archive_comment_taller_than_the_screen_is_warned_about(self):
        write(self.path("in", "A.TXT"), b"a")
        for lines, width, warned in ((24, 80, False), (25, 10, True), (12, 81, False), (13, 81, True)):
            with self.subTest(lines=lines, width=width):
                write(self.path("c.txt"), (b"x" * width + b"\n") * lines)
                run = pack("create", "-q", "--raw", "--comment-file", self.path("c.txt"),
                           "--entry-comment", "A.TXT=" + self.path("c.txt"), self.path("a.arc"), self.path("in"))
                self.assertOk(run)
                rows = lines * (2 if width > 80 else 1)
                self.assertEqual(run.stderr, b"meldor-pack: warning: %s: %d lines on a DOS screen, which shows 24"
                                 b" above the question; the first scroll away unread\n" % (self.path("c.txt").encode(), rows)
                                 if warned else b"")

    def test_cp437_bytes_are_taken_as_they_are_and_controls_listed_escaped(self):
        self.assertOk(self.make(b"\x82t\xe9 \x1b[2J\x1b]52;c;eA==\x07 end\n", "--comment-encoding", "cp437"))
        self.assertIn(b"\x82t\xe9 \x1b[2J", contents(self.path("a.arc")))
        listing = pack("list", self.path("a.arc"))
        self.assertOk(listing)
        self.assertNotIn(b"\x1b", listing.stdout)
        self.assertNotIn(b"\x07", listing.stdout)
        self.assertIn("\u00e9t\u0398 \\x1b[2J\\x1b]52;c;eA==\\x07 end".encode(), listing.stdout)


class Reproducible(Workspace):
    def make_kit(self, out, zone, mtime, *options, env=None):
        for name in ("README.TXT", "DATA/LEVEL.BIN", "DATA/DEEP/ODD.TXT"):
            write(self.path("in", name), name.encode() * 50, mtime)
        run = subprocess.run([os.path.join(cli.BUILD, "meldor-pack"), "create", "--host", *options, out,
                              self.path("in")], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60,
                             env=dict(os.environ, TZ=zone, **(env or {})))
        self.assertOk(run)
        return contents(out)

    def test_same_inputs_give_the_same_kit_whatever_the_times_and_the_zone(self):
        epoch = "820454398"  # 1995-12-31 23:59:58 UTC
        for how, options, env in (("SOURCE_DATE_EPOCH", [], {"SOURCE_DATE_EPOCH": epoch}),
                                  ("--date", ["--date", "1995-12-31 23:59:58"], {})):
            with self.subTest(how=how):
                first = self.make_kit(self.path("ONE.EXE"), "America/New_York", 1_600_000_000, *options, env=env)
                second = self.make_kit(self.path("TWO.EXE"), "Asia/Kolkata", 1_700_000_123, *options, env=env)
                self.assertEqual(first, second)
                listing = pack("list", self.path("ONE.EXE")).stdout
                self.assertEqual(listing.count(b"1995-12-31 23:59:58"), 3, listing)

    def test_source_date_epoch_keeps_older_file_times_in_utc(self):
        old = 788_918_400  # 1995-01-01 00:00:00 UTC
        self.make_kit(self.path("K.EXE"), "Asia/Kolkata", old, env={"SOURCE_DATE_EPOCH": "820454398"})
        self.assertEqual(pack("list", self.path("K.EXE")).stdout.count(b"1995-01-01 00:00:00"), 3)

    def test_without_a_rule_the_files_own_local_times(self):
        mtime = 788_918_400
        self.make_kit(self.path("K.EXE"), "Asia/Kolkata", mtime)  # UTC+5:30
        self.assertEqual(pack("list", self.path("K.EXE")).stdout.count(b"1995-01-01 05:30:00"), 3)


class EverydayOptions(Workspace):
    def test_exclusions_are_noted_and_left_out(self):
        sample_input(self.path("in"))
        write(self.path("in", "README.BAK"), b"old")
        write(self.path("in", "DATA", "LEVEL.BAK"), b"old")
        write(self.path("in", "TMP", "SCRATCH.TXT"), b"tmp")
        every = {"README.TXT", "OLD.TXT", "README.BAK", "DATA\\LEVEL.BIN", "DATA\\EMPTY.DAT", "DATA\\LEVEL.BAK",
                 "DATA\\DEEP\\ODD.TXT", "TMP\\SCRATCH.TXT"}
        # (globs, what the notes name, entries left out)
        cases = [
            (["*.bak"], ["DATA/LEVEL.BAK", "README.BAK"], {"DATA\\LEVEL.BAK", "README.BAK"}),
            (["DATA/*.BAK", "TMP"], ["DATA/LEVEL.BAK", "TMP"], {"DATA\\LEVEL.BAK", "TMP\\SCRATCH.TXT"}),
            (["*.BAK", "TMP", "DEEP"], ["DATA/DEEP", "DATA/LEVEL.BAK", "README.BAK", "TMP"],
             {"DATA\\DEEP\\ODD.TXT", "DATA\\LEVEL.BAK", "README.BAK", "TMP\\SCRATCH.TXT"}),
            (["NOTHING.*"], [], set()),
        ]
        for globs, skipped, left_out in cases:
            with self.subTest(globs=globs):
                options = [word for glob in globs for word in ("--exclude", glob)]
                run = pack("create", "--raw", *options, self.path("a.arc"), self.path("in"))
                self.assertOk(run)
                notes = [line for line in run.stdout.decode().splitlines() if line.startswith("skipped  ")]
                self.assertEqual(len(notes), len(skipped), notes)
                for name, note in zip(skipped, notes):
                    self.assertIn(self.path("in", name), note)
                listed = {entry["stored_path"] + entry["name"]
                          for entry in json.loads(pack("list", "--json", self.path("a.arc")).stdout)["entries"]}
                self.assertEqual(listed, every - left_out)

    def test_quiet_prints_no_table(self):
        sample_input(self.path("in"))
        run = pack("create", "-q", "--raw", self.path("a.arc"), self.path("in"))
        self.assertOk(run)
        self.assertEqual(run.stdout, b"")
        # old.txt, from 1975, is the one warning
        self.assertEqual(run.stderr, b"meldor-pack: warning: " + self.path("in", "old.txt").encode() +
                         b": modified in 1975, which DOS cannot date (1980 to 2107); dated 1980-01-01 00:00:00"
                         b" (--date sets every entry's date)\n")
        self.assertIn(b"5 entries", pack("list", self.path("a.arc")).stdout)

    def test_tables_fit_80_columns_with_long_names_on_their_own_line(self):
        write(self.path("in", "LONGDIR1", "LONGDIR2", "LONGDIR3", "LONGDIR4", "LONGNAME.TXT"), b"deep" * 100)
        write(self.path("in", "A.TXT"), b"short")
        made = pack("create", "--raw", self.path("a.arc"), self.path("in"))
        # list cuts long names instead (archivist_test.py).
        for run in (made,):
            lines = run.stdout.decode().splitlines()[:-1]  # the table, without the sums below it
            self.assertLessEqual(max(len(line) for line in lines), 80, lines)
            long_line = lines.index("LONGDIR1\\LONGDIR2\\LONGDIR3\\LONGDIR4\\LONGNAME.TXT")
            self.assertTrue(lines[long_line + 1].startswith(" "), lines)
            self.assertIn("400", lines[long_line + 1])
            self.assertTrue(any(line.startswith("A.TXT ") for line in lines), lines)

    def test_json_listing(self):
        sample_input(self.path("in"))
        self.assertOk(pack("create", "--raw", self.path("a.arc"), self.path("in")))
        run = pack("list", "--json", self.path("a.arc"))
        self.assertOk(run)
        listed = json.loads(run.stdout)
        self.assertEqual(listed["damage"], [])
        entries = {entry["stored_path"] + entry["name"]: entry for entry in listed["entries"]}
        self.assertEqual(sorted(entries), ["DATA\\DEEP\\ODD.TXT", "DATA\\EMPTY.DAT", "DATA\\LEVEL.BIN", "OLD.TXT",
                                           "README.TXT"])
        self.assertEqual(entries["DATA\\LEVEL.BIN"]["original"], 7680)
        self.assertEqual(entries["README.TXT"]["date"] + " " + entries["README.TXT"]["time"], "1995-12-31 23:59:58")
        damaged = contents(self.path("a.arc"))
        write(self.path("bad.arc"), damaged[:40] + b"junk!" + damaged[40:])
        bad = pack("list", "--json", self.path("bad.arc"))
        self.assertEqual(bad.returncode, 1)
        self.assertEqual(len(json.loads(bad.stdout)["damage"]), 1)

    def test_overwrite_question_takes_all_and_none(self):
        sample_input(self.path("in"))
        self.assertOk(pack("create", "--raw", self.path("a.arc"), self.path("in")))
        names = ["README.TXT", "OLD.TXT", os.path.join("DATA", "LEVEL.BIN")]
        # (answers, files replaced, questions asked)
        cases = [(b"N\n", [], 1), (b"A\n", names, 1), (b"y\nn\nA\n", ["OLD.TXT", os.path.join("DATA", "LEVEL.BIN")], 3),
                 (b"n\nN\n", [], 2), (b"maybe\ny\nN\n", ["OLD.TXT"], 3)]
        for answers, replaced, questions in cases:
            with self.subTest(answers=answers):
                shutil.rmtree(self.path("x"), ignore_errors=True)
                for name in names:
                    write(self.path("x", name), b"mine")
                run = pack("extract", self.path("a.arc"), "-d", self.path("x"), "README.TXT", "OLD.TXT",
                           "DATA\\LEVEL.BIN", stdin=answers)
                self.assertOk(run)
                self.assertEqual(run.stderr.count(b"[y]es, [n]o, [A]ll, [N]one"), questions, run.stderr)
                for name in names:
                    mine = contents(self.path("x", name)) == b"mine"
                    self.assertEqual(mine, name not in replaced, name)

    def test_kit_is_the_same_on_one_core_and_on_many(self):
        for number in range(30):
            write(self.path("in", "F%02d.TXT" % number), (b"file %d line\r\n" % number) * (number * 97 + 1))
        kits = []
        for jobs in ("1", "8"):
            self.assertOk(pack("create", "--host", "-j", jobs, "--date", "2000-01-01", self.path("K%s.EXE" % jobs),
                               self.path("in")))
            kits.append(contents(self.path("K%s.EXE" % jobs)))
        self.assertEqual(kits[0], kits[1])

    def test_empty_folder_is_named_as_not_kept(self):
        write(self.path("in", "A.TXT"), b"a")
        os.makedirs(self.path("in", "SAVES"))
        write(self.path("in", "BAK", "OLD.BAK"), b"left out")
        run = pack("create", "--raw", "--exclude", "*.BAK", self.path("a.arc"), self.path("in"))
        self.assertOk(run)
        # BAK held a file, left out on purpose: only SAVES is reported
        self.assertEqual(run.stderr, b"meldor-pack: warning: " + self.path("in", "SAVES").encode() +
                         b": empty folder, not in the kit (put a file in it to keep it)\n")
        self.assertIn(b"\n1 entry, ", pack("list", self.path("a.arc")).stdout)

    def test_summaries_count_one_thing_in_the_singular(self):
        write(self.path("ONE.TXT"), b"one")
        write(self.path("TWO.TXT"), b"two")
        for names, created, listed, tested in (
                (["ONE.TXT"], b"\n1 file, ", b"\n1 entry, ", b"\n1 entry tested, 0 bad, 0 damage reports\n"),
                (["ONE.TXT", "TWO.TXT"], b"\n2 files, ", b"\n2 entries, ", b"\n2 entries tested, 0 bad, 0 damage reports")):
            with self.subTest(names=names):
                run = pack("create", "--raw", self.path("a.arc"), *[self.path(name) for name in names])
                self.assertOk(run)
                self.assertIn(created, run.stdout)
                self.assertIn(listed, pack("list", self.path("a.arc")).stdout)
                self.assertIn(tested, pack("test", self.path("a.arc")).stdout)


class BadArguments(Workspace):
    def assertRefused(self, run, text, code=1):
        self.assertEqual(run.returncode, code, run.stderr)
        self.assertIn(text.encode(), run.stderr)
        self.assertEqual(run.stderr.count(b"meldor-pack:"), 1, run.stderr)

    def test_folder_where_a_file_is_wanted(self):
        sample_input(self.path("in"))
        self.assertOk(pack("create", "--raw", self.path("a.arc"), self.path("in")))
        for args in (["list", self.path("in")], ["list", "--json", self.path("in")], ["test", self.path("in")],
                     ["extract", self.path("in"), "-d", self.path("x")],
                     ["join", self.path("in"), self.path("a.arc"), "-o", self.path("J.EXE")],
                     ["join", os.path.join(cli.BUILD, "meldor"), self.path("in"), "-o", self.path("J.EXE")],
                     ["create", "--stub", self.path("in"), self.path("K.EXE"), self.path("in")],
                     ["create", "--raw", "--comment-file", self.path("in"), self.path("K.EXE"), self.path("in")]):
            with self.subTest(args=args[0:2]):
                self.assertRefused(pack(*args), self.path("in") + ": is a folder, not a file",
                                   NOT_A_KIT if args[0] in READERS else 1)
        self.assertEqual(sorted(os.listdir(self.root)), ["a.arc", "in"])

    def test_inputs_given_before_out_are_refused_with_the_order(self):
        sample_input(self.path("in"))
        write(self.path("ONE.TXT"), b"one")
        self.assertRefused(pack("create", "--raw", self.path("in"), self.path("ONE.TXT")),
                           self.path("in") + " is a folder; not replaced (the kit to write comes first: "
                           "create OUT INPUT...)")
        self.assertEqual(sorted(os.listdir(self.root)), ["ONE.TXT", "in"])

    def test_extract_into_a_file_is_refused_once_and_writes_nothing(self):
        sample_input(self.path("in"))
        self.assertOk(pack("create", "--raw", self.path("a.arc"), self.path("in")))
        write(self.path("plain.txt"), b"kept")
        run = pack("extract", self.path("a.arc"), "-d", self.path("plain.txt"))
        self.assertRefused(run, self.path("plain.txt") + " is not a folder; -d names the folder to extract into")
        self.assertEqual(run.stdout, b"")
        self.assertEqual(contents(self.path("plain.txt")), b"kept")

    def test_one_name_twice_tells_a_repeated_input_from_two_files(self):
        write(self.path("in", "a.txt"), b"lower")
        write(self.path("in", "A.TXT"), b"upper")
        write(self.path("B.TXT"), b"b")
        for inputs, text in (([self.path("B.TXT"), self.path("B.TXT")], self.path("B.TXT") + ": given more than once"),
                             ([self.path("in", "A.TXT"), self.path("in", "a.txt")],
                              self.path("in", "a.txt") + ": same name in the archive as " + self.path("in", "A.TXT"))):
            with self.subTest(inputs=inputs):
                self.assertRefused(pack("create", "--raw", self.path("a.arc"), *inputs), text)
        self.assertFalse(os.path.exists(self.path("a.arc")))

    def test_join_into_one_of_its_inputs_is_refused_and_the_input_kept(self):
        sample_input(self.path("in"))
        self.assertOk(pack("create", "--raw", self.path("a.arc"), self.path("in")))
        shutil.copy(os.path.join(cli.BUILD, "meldor"), self.path("stub"))
        kept = {name: contents(self.path(name)) for name in ("a.arc", "stub")}
        # (OUT, the input it is): the same name, a path through ..
        for out, input_name in [("a.arc", "a.arc"), ("./in/../a.arc", "a.arc"), ("stub", "stub")]:
            with self.subTest(out=out):
                self.assertRefused(pack("join", "stub", "a.arc", "-o", out, cwd=self.root),
                                   "%s is the same file as %s, one of the files to join" % (out, input_name))
        self.assertEqual({name: contents(self.path(name)) for name in kept}, kept)
        self.assertEqual(sorted(os.listdir(self.root)), ["a.arc", "in", "stub"])

    def test_create_over_a_file_it_reads_besides_its_inputs_is_refused(self):
        sample_input(self.path("in"))
        self.assertOk(pack("create", "-q", self.path("K.EXE"), self.path("in")))
        before = contents(self.path("K.EXE"))
        for option in (["--stub", "K.EXE"], ["--comment-file", "K.EXE"], ["--entry-comment", "README.TXT=./in/../K.EXE"]):
            with self.subTest(option=option[0]):
                self.assertRefused(pack("create", *option, "K.EXE", "in", cwd=self.root),
                                   "%s: is the output file (given to %s)" % (option[1].split("=")[-1], option[0]))
                self.assertEqual(contents(self.path("K.EXE")), before)
        self.assertEqual(sorted(os.listdir(self.root)), ["K.EXE", "in"])

    def test_overwrite_and_keep_together_are_a_usage_error(self):
        write(self.path("in", "A.TXT"), b"new")
        self.assertOk(pack("create", "--raw", self.path("a.arc"), self.path("in")))
        write(self.path("x", "A.TXT"), b"old")
        for choices in (["--overwrite", "-n"], ["--no-overwrite", "--overwrite"]):
            with self.subTest(choices=choices):
                self.assertRefused(pack("extract", self.path("a.arc"), "-d", self.path("x"), *choices),
                                   "--overwrite and -n (--no-overwrite) exclude each other", code=2)
        self.assertEqual(contents(self.path("x", "A.TXT")), b"old")
        self.assertOk(pack("extract", self.path("a.arc"), "-d", self.path("x"), "--overwrite", "--overwrite"))
        self.assertEqual(contents(self.path("x", "A.TXT")), b"new")

    def test_missing_vanished_and_unreadable_files(self):
        write(self.path("in", "A.TXT"), b"a")
        os.symlink(self.path("nowhere"), self.path("gone.txt"))
        unreadable = [self.path("none.arc"), self.path("gone.txt")]
        write(self.path("locked.txt"), b"secret")
        os.chmod(self.path("locked.txt"), 0)
        if not os.access(self.path("locked.txt"), os.R_OK):  # not when run by root
            unreadable.append(self.path("locked.txt"))
        for name in unreadable:
            for args in (["list", name], ["test", name], ["extract", name, "-d", self.path("x")],
                         ["create", "--raw", "--comment-file", name, self.path("K.ARC"), self.path("in")],
                         ["create", "--stub", name, self.path("K.EXE"), self.path("in")]):
                with self.subTest(args=args[0:2]):
                    self.assertRefused(pack(*args), "cannot read " + name, NOT_A_KIT if args[0] in READERS else 1)
        self.assertEqual(sorted(os.listdir(self.root)), ["gone.txt", "in", "locked.txt"])

    def test_kit_cut_short(self):
        sample_input(self.path("in"))
        self.assertOk(pack("create", "--host", self.path("K.EXE"), self.path("in")))
        whole = contents(self.path("K.EXE"))
        archive_offset = json.loads(pack("list", "--json", self.path("K.EXE")).stdout)["archive_offset"]
        # Cut inside the program, no archive is where it says: no kit. Cut
        # inside the archive: a damaged kit.
        for keep, code in ((100, NOT_A_KIT), (archive_offset + 10, 1), (len(whole) - 600, 1)):
            with self.subTest(keep=keep):
                write(self.path("CUT.EXE"), whole[:keep])
                for command in READERS:
                    run = pack(command, self.path("CUT.EXE"), *(["-d", self.path("x")] if command == "extract" else []))
                    self.assertEqual(run.returncode, code, (command, run.stderr))

    def test_out_that_is_not_a_regular_file_is_refused(self):
        write(self.path("in", "A.TXT"), b"a")
        write(self.path("target"), b"kept")
        os.symlink(self.path("target"), self.path("LINK.EXE"))
        os.mkfifo(self.path("FIFO.EXE"))
        os.mkdir(self.path("DIR.EXE"))
        cases = [(self.path("LINK.EXE"), "is a symbolic link; not replaced"),
                 (self.path("FIFO.EXE"), "exists and is not a regular file (a device or a FIFO); not replaced"),
                 (self.path("DIR.EXE"), "is a folder; not replaced"),
                 ("/dev/null", "exists and is not a regular file (a device or a FIFO); not replaced")]
        for out, message in cases:
            with self.subTest(out=out):
                self.assertRefused(pack("create", "--host", out, self.path("in")), out + " " + message)
        self.assertEqual(contents(self.path("target")), b"kept")
        self.assertTrue(os.path.islink(self.path("LINK.EXE")))
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.path("FIFO.EXE")).st_mode))
        self.assertTrue(stat.S_ISCHR(os.stat("/dev/null").st_mode))
        self.assertEqual(sorted(os.listdir(self.root)), ["DIR.EXE", "FIFO.EXE", "LINK.EXE", "in", "target"])

    def test_input_that_grows_past_the_limit_while_packing_fails_and_leaves_nothing(self):
        # Files of 1 MB go one at a time, so Z.BIN, the last, is read well
        # after the kit's temporary file appears; it grows then. Method 10
        # alone keeps the run short in a sanitizer build on a small machine.
        for number in range(12):
            write(self.path("in", "F%02d.TXT" % number), (b"line %d of a text to pack\r\n" % number) * 40000)
        write(self.path("in", "Z.BIN"), b"small at the scan")
        write(self.path("OUT.ARC"), b"the old kit")
        run = subprocess.Popen([os.path.join(cli.BUILD, "meldor-pack"), "create", "--raw", "--method", "10",
                                self.path("OUT.ARC"), self.path("in")],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 60
        while not [name for name in os.listdir(self.root) if name.startswith("OUT.ARC.")]:
            self.assertIsNone(run.poll(), "create ended before its temporary file was seen")
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.001)
        os.truncate(self.path("in", "Z.BIN"), 30081024)  # one byte above the format's limit
        _, error = run.communicate(timeout=300)
        self.assertEqual(run.returncode, 1, error)
        self.assertIn(b"Z.BIN: 30081024 bytes, more than the 30081023 it may hold", error)
        self.assertEqual(contents(self.path("OUT.ARC")), b"the old kit")
        self.assertEqual(sorted(os.listdir(self.root)), ["OUT.ARC", "in"])

    def test_host_kit_without_a_host_meldor_says_where_it_looked(self):
        with open(os.path.join(cli.BUILD, "CMakeCache.txt")) as f:
            prefix = re.search(r"^CMAKE_INSTALL_PREFIX:PATH=(.*)$", f.read(), re.M).group(1)
        installed = os.path.join(prefix, "bin", "meldor")
        if os.path.exists(installed):
            self.skipTest("a host meldor is installed")
        write(self.path("in", "A.TXT"), b"a")
        os.mkdir(self.path("alone"))
        shutil.copy(os.path.join(cli.BUILD, "meldor-pack"), self.path("alone"))
        run = subprocess.run([self.path("alone", "meldor-pack"), "create", "--host", self.path("K.EXE"),
                              self.path("in")], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertRefused(run, "--host: the host meldor is neither beside meldor-pack (%s) nor installed (%s); "
                                "give --stub FILE" % (self.path("alone", "meldor"), installed))
        self.assertFalse(os.path.exists(self.path("K.EXE")))

    def test_failed_create_keeps_the_old_kit(self):
        sample_input(self.path("in"))
        self.assertOk(pack("create", "--host", self.path("K.EXE"), self.path("in")))
        before = contents(self.path("K.EXE"))
        write(self.path("in", "bad name.txt"), b"x")
        self.assertRefused(pack("create", "--host", self.path("K.EXE"), self.path("in")), "bad name.txt")
        self.assertEqual(contents(self.path("K.EXE")), before)
        self.assertEqual(sorted(os.listdir(self.root)), ["K.EXE", "in"])


class Documentation(Workspace):
    def test_licence_is_the_zlib_licence_wherever_a_publisher_looks(self):
        with open(os.path.join(SOURCE, "LICENSE")) as f:
            licence = f.read()
        self.assertTrue(licence.startswith("Copyright (c) 2026 the Meldor developers\n"), licence[:80])
        self.assertIn("3. This notice may not be removed or altered from any source distribution.", licence)
        version = pack("--version")
        self.assertOk(version)
        self.assertRegex(version.stdout.decode(), r"^meldor-pack \d+\.\d+\.\d+\nCopyright \(c\) 2026 the Meldor "
                                                  r"developers\. zlib licence")
        with open(os.path.join(SOURCE, "README.md")) as f:
            readme = f.read()
        self.assertIn("\n## Licence\n", readme)
        self.assertIn("[LICENSE](LICENSE)", readme)

    def test_manual_page_tells_every_option_of_the_usage(self):
        usage = pack("--help").stdout.decode()
        options = set(re.findall(r"(?<![\w-])(--?[a-z][a-z0-9-]*)", usage))
        self.assertIn("--switches", options)
        with open(os.path.join(SOURCE, "doc", "meldor-pack.1")) as f:
            manual = f.read().replace("\\-", "-")
        for option in sorted(options):
            self.assertRegex(manual, r"(?<![\w-])" + re.escape(option) + r"(?![\w-])", option)

    def test_readme_making_a_kit_works_as_typed(self):
        with open(os.path.join(SOURCE, "README.md")) as f:
            readme = f.read()
        section = readme[readme.index("## Making a kit"):]
        section = section[:section.index("\n## ", 1)]
        commands = [line.strip() for line in section.splitlines() if line.startswith("    build/meldor-pack ")]
        self.assertGreaterEqual(len(commands), 3, section)
        os.symlink(cli.BUILD, self.path("build"))
        os.symlink(os.path.join(SOURCE, "examples"), self.path("examples"))
        for command in commands:
            with self.subTest(command=command):
                self.assertOk(subprocess.run(shlex.split(command), cwd=self.root, stdout=subprocess.PIPE,
                                             stderr=subprocess.PIPE, timeout=60))
        self.assertEqual(contents(self.path("SETUP.EXE"))[:2], b"MZ")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    args, rest = parser.parse_known_args()
    cli.BUILD = os.path.abspath(args.build)
    DOS_MELDOR = os.path.join(cli.BUILD, "dos", "MELDOR.EXE")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
