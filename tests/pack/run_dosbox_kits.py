#!/usr/bin/env python3
"""Kits that meldor-pack makes by default, run in DOSBox: the sample package
and its comment packed by a copy of meldor-pack that has nothing beside it,
once plain and once with the switches /P /N stored in the kit. Run with only
a destination, the plain kit asks "Continue?" and writes every file into the
destination itself; the kit with stored switches asks nothing and writes the
package's folders.

usage: run_dosbox_kits.py BUILD_DIR"""

import os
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


def main():
    build = os.path.abspath(sys.argv[1])
    root, work, programs = dosbox_session.session_folders("kits-dosbox-")
    try:
        alone = os.path.join(root, "alone")
        os.mkdir(alone)
        shutil.copy(os.path.join(build, "meldor-pack"), alone)
        kits = {"PLAIN.EXE": [], "SWITCHED.EXE": ["--switches", "/P /N"]}
        for kit, options in kits.items():
            subprocess.run([os.path.join(alone, "meldor-pack"), "create", "-q", *options,
                            "--comment-file", os.path.join(EXAMPLES, "comment.txt"), os.path.join(programs, kit),
                            PACKAGE], check=True, timeout=60)
        with open(os.path.join(programs, "Y.TXT"), "wb") as f:
            f.write(b"Y")
        codes = dosbox_session.run(work, programs, [
            r"D:\PLAIN.EXE PLAIN < D:\Y.TXT > D:\PLAIN.TXT",
            r"D:\SWITCHED.EXE SWITCHED < D:\Y.TXT > D:\SWITCHED.TXT",
        ])
        want = files_under(PACKAGE)
        flat = {name.rsplit("/", 1)[-1]: data for name, data in want.items()}
        failed = False
        for (kit, folder, files, asks), code in zip([("PLAIN.EXE", "PLAIN", flat, True),
                                                     ("SWITCHED.EXE", "SWITCHED", want, False)], codes):
            failures = []
            with open(os.path.join(programs, folder + ".TXT"), "rb") as f:
                shown = f.read()
            if code != 0:
                failures.append("exit code %r, expected 0" % code)
            if (b"Continue?" in shown) != asks:
                failures.append("the question was %s: %r" % ("not asked" if asks else "asked", shown[:200]))
            got = files_under(os.path.join(work, folder))
            if got != files:
                failures.append("files %s, expected %s" % (sorted(got), sorted(files)))
            failed = dosbox_session.report_case(kit, failures) or failed
        return 1 if failed else 0
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    sys.exit(main())
