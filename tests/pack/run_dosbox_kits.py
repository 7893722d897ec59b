#!/usr/bin/env python3
"""Kits that meldor-pack makes by default, run in DOSBox: the sample package
and its comment packed by a copy of meldor-pack that has nothing beside it.
Run with only a destination, the default kit asks "Continue?" and writes
the package's folders; one made flat on purpose (--switches "") writes
every file into the destination itself; one with the switches /P /N stored
asks nothing. A kit with a stored destination extracts there when the user
names no folder, and into the user's folder when one is typed. A package
split into floppy volumes is installed whole by the batch file beside them,
started as A:SETUP from drive C:, into the stored destination or the one
typed (started as A:SETUP.BAT, it finds no volume and ends, installing nothing), with the words given to it passed to every volume (DOSBox's shell
redirects neither the input nor the output of a batch file, so /N stands in
for the answer, and nothing shown is checked). A stored destination that
fills its field to the last byte, with no zero after it and a non-zero byte
behind the field, is taken whole and read no further.

usage: run_dosbox_kits.py BUILD_DIR"""

import os
import random
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dos16"))
import dosbox_session  # noqa: E402

EXAMPLES = os.path.join(HERE, "..", "..", "examples")
PACKAGE = os.path.join(EXAMPLES, "package")


def files_under(folder):
    """Relative paths (upper case, '/' separated) -> bytes."""
    files = {}
    for top, _, names in os.walk(folder):
        for name in names:
            with open(os.path.join(top, name), "rb") as f:
                files[os.path.relpath(os.path.join(top, name), folder).upper().replace(os.sep, "/")] = f.read()
    return files


# 32 characters, the whole field: C:\FULL\AAAAAAAA\BBBBBBBB\CCCCC\.
FULL_FIELD = "C:\\FULL\\" + "\\".join(["A" * 8, "B" * 8, "C" * 5]) + "\\"
FIELDS_TAG = b"MELDSFX\x1b"
DESTINATION_AT = 25  # after the tag, the archive offset, the fallback name and the switch byte
DESTINATION_SIZE = 32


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
                "DEST.EXE": ["--switches", "/N", "--destination", "C:\\GAME\\STORED"]}
        for kit, options in kits.items():
            subprocess.run([tool, "create", "-q", *options, *comment, os.path.join(programs, kit), PACKAGE],
                           check=True, timeout=60)
        fill_destination_field(os.path.join(programs, "DEST.EXE"), os.path.join(programs, "FULL.EXE"), FULL_FIELD)
        # Random bytes, which no method makes smaller: three volumes of two files each.
        disks = os.path.join(root, "disks")
        rng = random.Random(24)
        for number in range(6):
            path = os.path.join(root, "big", "PART%d" % (number % 2), "F%d.BIN" % number)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(rng.randbytes(20000))
        os.mkdir(disks)
        stub = os.path.getsize(os.path.join(build, "dos", "MELDOR.EXE"))
        subprocess.run([tool, "create", "-q", "--volume-size", str(stub + 1024 + 42000), "--destination", "C:\\BIG",
                        *comment, os.path.join(disks, "SETUP.EXE"), os.path.join(root, "big")], check=True, timeout=60)
        with open(os.path.join(programs, "Y.TXT"), "wb") as f:
            f.write(b"Y")
        codes = dosbox_session.run(work, programs, [
            r"D:\PLAIN.EXE PLAIN < D:\Y.TXT > D:\PLAIN.TXT",
            r"D:\FLAT.EXE FLAT < D:\Y.TXT > D:\FLAT.TXT",
            r"D:\SWITCHED.EXE SWITCHED < D:\Y.TXT > D:\SWITCHED.TXT",
            r"D:\DEST.EXE > D:\DEST.TXT",
            r"D:\DEST.EXE C:\TYPED /P > D:\TYPED.TXT",
            r"D:\FULL.EXE > D:\FULL.TXT",
            r"CALL A:SETUP /N",
            r"CALL A:SETUP C:\DISKS\BIG /N",
            r"CALL A:SETUP.BAT C:\NOTHING /N",
        ], preamble=['mount a "%s"' % disks])
        want = files_under(PACKAGE)
        flat = {name.rsplit("/", 1)[-1]: data for name, data in want.items()}
        cases = [("PLAIN.EXE", "PLAIN", "PLAIN", want, True), ("FLAT.EXE", "FLAT", "FLAT", flat, True),
                 ("SWITCHED.EXE", "SWITCHED", "SWITCHED", want, False),
                 ("DEST.EXE, stored destination", "DEST", "GAME/STORED", flat, False),
                 ("DEST.EXE, typed destination", "TYPED", "TYPED", want, False),
                 ("FULL.EXE, a destination field without its zero", "FULL", FULL_FIELD[3:-1].replace("\\", "/"),
                  flat, False),
                 ("SETUP.BAT, three volumes", None, "BIG", files_under(os.path.join(root, "big")), None),
                 ("SETUP.BAT, three volumes, typed destination", None, "DISKS/BIG", files_under(os.path.join(root, "big")),
                  None),
                 # typed with its extension, the batch file finds no SETUP.BAT1.EXE: it says so and ends
                 ("SETUP.BAT typed with .BAT", None, "NOTHING", {}, None)]
        failed = False
        volumes = sorted(name for name in os.listdir(disks) if name.endswith(".EXE"))
        if volumes != ["SETUP1.EXE", "SETUP2.EXE", "SETUP3.EXE"]:
            failed = dosbox_session.report_case("volumes made", ["volumes %s" % volumes])
        for (case, record, folder, files, asks), code in zip(cases, codes):
            failures = []
            shown = b""
            if record:
                with open(os.path.join(programs, record + ".TXT"), "rb") as f:
                    shown = f.read()
            if code != 0:
                failures.append("exit code %r, expected 0" % code)
            if record and ((b"Continue?" in shown) != asks or shown.count(b"Continue?") > 1):
                failures.append("the question was %s: %r" % ("not asked once" if asks else "asked", shown[:200]))
            got = files_under(os.path.join(work, *folder.split("/")))
            if got != files:
                failures.append("files %s, expected %s" % (sorted(got), sorted(files)))
            failed = dosbox_session.report_case(case, failures) or failed
        return 1 if failed else 0
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    sys.exit(main())
