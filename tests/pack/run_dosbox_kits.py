#!/usr/bin/env python3
"""Kits that meldor-pack makes by default, run in DOSBox: the sample package
and its comment packed by a copy of meldor-pack that has nothing beside it.
Run with only a destination, the default kit asks "Continue?" and writes
the package's folders; one made flat on purpose (--switches "", --flat) writes
every file into the destination itself; one with the switches /P /N stored
asks nothing. A kit with a stored destination extracts there when the user
names no folder, and into the user's folder when one is typed. A stored
destination that fills its field to the last byte, with no zero after it
and a non-zero byte behind the field, is taken whole and read no further.
Tested with /T, the sample kit says OK for every file and writes nothing.

A package split into floppy volumes is installed whole by the batch file
beside them, started as A:SETUP from drive C:, into the stored destination
or the one typed, with the words given to it passed to every volume; typed
in full, as A:SETUP.BAT from drive C: or as SETUP.BAT on drive A:, it does
the same. Answered N at disk 1's "Continue?", it says the installation was
cancelled and no later disk writes anything. Started with /T, it tests
every disk and writes nothing (a file in parts is not joined); with one
data byte changed on disk 2 it stops there, with that entry's CRC mismatch
and disk 3 never run. The batch file runs under COMMAND /C, whose input
and output DOSBox's shell redirects for every program the batch file
starts (it redirects neither for a batch file run by CALL).

usage: run_dosbox_kits.py BUILD_DIR"""

import os
import random
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dos16"))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import dosbox_session  # noqa: E402
from file_helpers import tree_contents  # noqa: E402

EXAMPLES = os.path.join(HERE, "..", "..", "examples")
PACKAGE = os.path.join(EXAMPLES, "package")


def files_under(folder):
    """Relative paths (upper case, '/' separated, as DOS names them) -> bytes."""
    return tree_contents(folder, upper=True)


# 32 characters, the whole field: C:\FIELD\AAAAAAAA\BBBBBBBB\CCCC\.
FULL_FIELD = "C:\\FIELD\\" + "\\".join(["A" * 8, "B" * 8, "C" * 4]) + "\\"
FIELDS_TAG = b"MELDSFX\x1b"
DESTINATION_AT = 25  # after the tag, the archive offset, the fallback name and the switch byte
DESTINATION_SIZE = 32
TESTED_OK = b"OK        \r\n"
ALL_DONE = b"All 3 disks are done."
ALL_DONE_2 = b"All 2 disks are done."
STOPPED = b"Stopped at the disk above: it ended with an error."


def fill_destination_field(kit, out, text):
    """`kit` with its stored destination field filled by `text` (the field's
    size, so no zero ends it) and the byte behind the field made non-zero
    (in MELDOR.EXE the padding before the next section), written to `out`."""
    assert len(text) == DESTINATION_SIZE
    with open(kit, "rb") as f:
        data = bytearray(f.read())
    at = data.index(FIELDS_TAG) + DESTINATION_AT
    data[at:at + DESTINATION_SIZE] = text.encode()
    if data[at + DESTINATION_SIZE] == 0:
        data[at + DESTINATION_SIZE] = ord("X")
    with open(out, "wb") as f:
        f.write(data)


def main():
    build = os.path.abspath(sys.argv[1])
    root, work, programs = dosbox_session.session_folders("kits-dosbox-")
    try:
        alone = os.path.join(root, "alone")
        os.mkdir(alone)
        tool = os.path.join(alone, "meldor-pack")
        shutil.copy(os.path.join(build, "meldor-pack"), tool)
        comment = ["--comment-file", os.path.join(EXAMPLES, "comment.txt")]
        kits = {"PLAIN.EXE": [], "FLAT.EXE": ["--switches", ""], "SWITCHED.EXE": ["--switches", "/P /N"],
                "DEST.EXE": ["--flat", "--switches", "/N", "--destination", "C:\\GAME\\STORED"]}
        for kit, options in kits.items():
            subprocess.run([tool, "create", "-q", *options, *comment, os.path.join(programs, kit), PACKAGE],
                           check=True, timeout=60)
        fill_destination_field(os.path.join(programs, "DEST.EXE"), os.path.join(programs, "FULL.EXE"), FULL_FIELD)
        # Random bytes, which no method makes smaller: three volumes of two files each.
        disks = os.path.join(root, "disks")
        big = os.path.join(root, "big")
        rng = random.Random(24)
        for number in range(6):
            path = os.path.join(big, "PART%d" % (number % 2), "F%d.BIN" % number)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(rng.randbytes(20000))
        os.mkdir(disks)
        stub = os.path.getsize(os.path.join(build, "dos", "MELDOR.EXE"))
        subprocess.run([tool, "create", "-q", "--volume-size", str(stub + 1024 + 42000), "--destination", "C:\\BIG",
                        *comment, os.path.join(disks, "SETUP.EXE"), big], check=True, timeout=60)
        # A file larger than a 360k disk, in parts on two volumes, joined by the batch file.
        spans = os.path.join(root, "spans")
        span = os.path.join(root, "span")
        os.makedirs(os.path.join(span, "MUSIC"))
        os.mkdir(spans)
        with open(os.path.join(span, "MUSIC", "SONG.DAT"), "wb") as f:
            f.write(rng.randbytes(500000))
        with open(os.path.join(span, "README.TXT"), "wb") as f:
            f.write(b"Read me\r\n" * 50)
        subprocess.run([tool, "create", "-q", "--volume-size", "360k", "--destination", "C:\\SPAN",
                        os.path.join(spans, "SETUP.EXE"), span], check=True, timeout=60)
        damaged = os.path.join(root, "damaged")
        shutil.copytree(disks, damaged)
        with open(os.path.join(damaged, "SETUP2.EXE"), "r+b") as f:
            f.seek(stub + 29 + 1000)  # in the data of disk 2's first entry
            byte = f.read(1)[0]
            f.seek(-1, os.SEEK_CUR)
            f.write(bytes([byte ^ 0x01]))
        for name, key in (("Y.TXT", b"Y"), ("N.TXT", b"N")):
            with open(os.path.join(programs, name), "wb") as f:
                f.write(key)
        want = files_under(PACKAGE)
        flat = {name.rsplit("/", 1)[-1]: data for name, data in want.items()}
        whole_set = files_under(big)
        # (case, commands, record of what it showed, folder it fills, files there, asks "Continue?", text shown,
        # lines "OK" of a test)
        cases = [
            ("PLAIN.EXE", [r"D:\PLAIN.EXE PLAIN < D:\Y.TXT > D:\PLAIN.TXT"], "PLAIN", "PLAIN", want, True, None, None),
            ("FLAT.EXE", [r"D:\FLAT.EXE FLAT < D:\Y.TXT > D:\FLAT.TXT"], "FLAT", "FLAT", flat, True, None, None),
            ("SWITCHED.EXE", [r"D:\SWITCHED.EXE SWITCHED < D:\Y.TXT > D:\SWITCHED.TXT"], "SWITCHED", "SWITCHED", want,
             False, None, None),
            ("DEST.EXE, stored destination", [r"D:\DEST.EXE > D:\DEST.TXT"], "DEST", "GAME/STORED", flat, False, None,
             None),
            ("DEST.EXE, typed destination", [r"D:\DEST.EXE C:\TYPED /P > D:\TYPED.TXT"], "TYPED", "TYPED", want, False,
             None, None),
            ("SETUP.BAT, three volumes", [r"COMMAND /C A:SETUP < D:\Y.TXT > D:\SET.TXT"], "SET", "BIG", whole_set, True,
             ALL_DONE, None),
            ("SETUP.BAT, three volumes, typed destination", [r"CALL A:SETUP C:\DISKS\BIG /N"], None, "DISKS/BIG",
             whole_set, None, None, None),
            ("A:SETUP.BAT typed in full from drive C:", [r"COMMAND /C A:SETUP.BAT C:\FULL /N > D:\FULL.TXT"], "FULL",
             "FULL", whole_set, False, ALL_DONE, None),
            ("SETUP.BAT typed in full on drive A:", ["A:", r"COMMAND /C setup.bat C:\ONA /N > D:\ONA.TXT", "C:"],
             "ONA", "ONA", whole_set, False, ALL_DONE, None),
            ("a file spanning two 360k volumes", [r"COMMAND /C B:SETUP /N > D:\SPAN.TXT"], "SPAN", "SPAN",
             files_under(span), False, ALL_DONE_2, None),
            ("a file spanning two volumes, typed destination", [r"COMMAND /C B:SETUP C:\SPANNED\ /N > D:\SPANNED.TXT"],
             "SPANNED", "SPANNED", files_under(span), False, ALL_DONE_2, None),
            # the answer N on disk 1: nothing of any disk is written
            ("N at disk 1's Continue?", [r"COMMAND /C A:SETUP C:\DECLINED < D:\N.TXT > D:\DECLINED.TXT"], "DECLINED",
             "DECLINED", {}, True, b"The installation was cancelled: nothing was installed.", None),
            ("FULL.EXE, a destination field without its zero", [r"D:\FULL.EXE > D:\FULLFLD.TXT"], "FULLFLD",
             FULL_FIELD[3:-1].replace("\\", "/"), flat, False, None, None),
            ("PLAIN.EXE tested", [r"D:\PLAIN.EXE C:\TESTED /T /P < D:\Y.TXT > D:\TESTKIT.TXT"], "TESTKIT", "TESTED",
             {}, True, None, len(want)),
            ("SETUP.BAT, three volumes tested", [r"COMMAND /C A:SETUP C:\TESTED /T /N > D:\TESTSET.TXT"], "TESTSET",
             "TESTED", {}, False, ALL_DONE, len(whole_set)),
            # disk 2's first entry fails; its second passes, and disk 3 is never run
            ("SETUP.BAT, three volumes tested, disk 2 damaged",
             [r"COMMAND /C E:SETUP C:\TESTED /T /N > D:\DAMAGED.TXT"], "DAMAGED", "TESTED", {}, False, STOPPED, 3),
            # tested, the parts are never joined: the batch file goes on to its last line
            ("a file spanning two volumes, tested", [r"COMMAND /C B:SETUP C:\TESTED /T /N > D:\TESTSPAN.TXT"],
             "TESTSPAN", "TESTED", {}, False, ALL_DONE_2, None),
        ]
        commands = [command for case in cases for command in case[1]]
        codes = dosbox_session.run(work, programs, commands, preamble=['mount a "%s"' % disks, 'mount b "%s"' % spans,
                                                                       'mount e "%s"' % damaged])
        failed = False
        volumes = sorted(name for name in os.listdir(disks) if name.endswith(".EXE"))
        if volumes != ["SETUP1.EXE", "SETUP2.EXE", "SETUP3.EXE"]:
            failed = dosbox_session.report_case("volumes made", ["volumes %s" % volumes])
        if os.path.exists(os.path.join(work, "BIG")) and files_under(os.path.join(work, "BIG")) != whole_set:
            failed = dosbox_session.report_case("stored destination", ["C:\\BIG holds other files"]) or failed
        at = 0
        for case, case_commands, record, folder, files, asks, text, oks in cases:
            failures = []
            case_codes = codes[at:at + len(case_commands)]
            at += len(case_commands)
            if case_codes != [0] * len(case_commands):
                failures.append("exit codes %r, expected 0" % case_codes)
            shown = b""
            if record:
                with open(os.path.join(programs, record + ".TXT"), "rb") as f:
                    shown = f.read()
            if asks is not None and ((b"Continue?" in shown) != asks or shown.count(b"Continue?") > 1):
                failures.append("the question was %s: %r" % ("not asked once" if asks else "asked", shown[:200]))
            if text and text not in shown:
                failures.append("%r not shown: %r" % (text, shown[-300:]))
            if oks is not None and shown.count(TESTED_OK) != oks:
                failures.append("%d entries tested OK, expected %d: %r" % (shown.count(TESTED_OK), oks, shown[-300:]))
            got = files_under(os.path.join(work, *folder.split("/")))
            if got != files:
                failures.append("files %s, expected %s" % (sorted(got), sorted(files)))
            if not files and os.path.exists(os.path.join(work, *folder.split("/"))):
                failures.append("the folder %s was made" % folder)
            failed = dosbox_session.report_case(case, failures) or failed
        return 1 if failed else 0
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    sys.exit(main())
