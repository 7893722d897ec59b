#!/usr/bin/env python3
"""Odd names and paths through the host program and through the DOS
self-extractor made from MELDOR.EXE, in DOSBox: every case must give the
same standard output, exit code and files (names exactly as stored on the
host, sizes and contents) on both. Then the same for a list of DOS calls on
odd paths, through a probe built for both (NAMEPROB.EXE and name_probe),
which prints each call's DOS error code or the name find-first found.

Each case is a kit, the command tail it runs with, the keys typed at its
questions and the files laid out before. All cases and the probe run in one
DOSBox session, each at the root of a drive of its own (E: on), since DOS's
limit on the length of a path counts from the root. The host has no root
there, so no path in the list climbs above its start.

usage: run_dosbox_name_parity.py BUILD_DIR HOST_PROBE"""

import hashlib
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "vectors"))
sys.path.insert(0, HERE)

import dosbox_session  # noqa: E402
from kit_bytes import archive_of, run_host, stored_entry, write_joined  # noqa: E402

FIRST_CASE_DRIVE = "E"
DEEP = b"D1234567\\D2234567\\D3234567\\D4234567\\D5234567\\D6234567\\D7234567\\D8234567\\"  # 72 bytes


def kit(names, paths=None):
    """Stored entries of `names`, each holding its name, with the stored
    paths {entry number: text}."""
    return archive_of([stored_entry(name, name) for name in names], paths)


# (what, kit, command tail, keys, files laid out before: {host path: bytes})
CASES = [
    ("names in lower case, long, with blanks and trailing dots",
     kit([b"lower.txt", b"LongFileName", b"long.text", b"A B.TXT", b" LEAD.TXT", b"X.", b"Y .", b"mixed.Ab"]),
     "/N", b"", {}),
    ("names DOS or the rule refuses",
     kit([b"TWO.DOTS.TXT", b"A..", b".PROFILE", b"A+B.TXT", b"A<B.TXT", b"A;B", b"A,B", b"A=B", b"[A]",
          b"A|B", b"A\"B", b"A?.TXT", b"A*", b"A\x01B", b"A\x7FB", b"   ", b".", b"..", b"...", b"LAST.TXT"]),
     "/N", b"", {}),
    ("device names",
     kit([b"CON", b"CON ", b" AUX", b"C O N", b"CON.", b"PRN.TXT", b"nul", b"COM1", b"LPT3.X", b"CLOCK$",
          b"COM5", b"CONS", b"LAST.TXT"]),
     "/N", b"", {}),
    ("characters DOS takes",
     kit([b"$#@!%.{}", b"~_-'^&`.()", b"9.9"]),
     "/N", b"", {}),
    ("stored paths",
     kit([b"A.TXT", b"B.TXT", b"C.TXT", b"D.TXT", b"E.TXT", b"F.TXT", b"G.TXT", b"H.TXT", b"I.TXT"],
         {1: b"sub\\", 2: b"SUB \\", 3: b"Sub.Dir\\", 4: b"LongDirectoryName\\deeper\\", 5: b"a/b/",
          6: b"SUB", 7: b"x.\\", 8: b"SUB\\lower\\", 9: b". sub\\"}),
     "/N /P", b"", {}),
    ("stored paths out of the destination or refused",
     kit([b"A.TXT", b"B.TXT", b"C.TXT", b"D.TXT", b"E.TXT", b"F.TXT", b"G.TXT", b"H.TXT", b"I.TXT", b"J.TXT",
          b"LAST.TXT"],
         {1: b"..\\", 2: b".. \\", 3: b".. \\.. \\", 4: b"\\ROOT\\", 5: b"a.b.c\\", 6: b"LPT1\\", 7: b"x\\con\\",
          8: b"A\\\\B\\", 9: b"C:\\", 10: b" \\"}),
     "/N /P OUT", b"", {}),
    ("deep paths and DOS's limit on their length",
     kit([b"A.TXT", b"AB234.TXT", b"B.TXT", b"C.TXT", b"D.TXT"],
         {1: DEEP, 2: DEEP, 3: b"LongName\\" * 8, 4: b"A\\" * 39, 5: b"A\\" * 40}),
     "/N /P", b"", {}),
    ("destinations in lower case, long and with dots",
     kit([b"A.TXT"]), "/N out", b"", {}),
    ("a long destination",
     kit([b"A.TXT"]), "/N LongDestinationName", b"", {}),
    ("a destination DOS refuses",
     kit([b"A.TXT"]), "/N two.dots.dir", b"", {}),
    ("a destination through dots",
     kit([b"A.TXT"]), "/N sub\\..\\.\\here", b"", {}),
    ("existing files and folders found case-blind",
     kit([b"EXIST.TXT", b"IN.TXT", b"LONGFILE.TXT"], {2: b"DIR\\"}),
     "/N /P /W", b"", {"exist.txt": b"old", "dir/keep.txt": b"keep", "longfilename.txt": b"host only"}),
    ("an existing file kept, and the overwrite question's name",
     kit([b"exist.txt"]), "/N", b"n", {"Exist.Txt": b"old"}),
    ("an existing file overwritten under its own name",
     kit([b"exist.txt"]), "/N", b"y", {"Exist.Txt": b"old"}),
]


# The probe's calls, one a line: an operation letter and a path. Left out:
# drive letters, which the host lacks (README), and the calls where DOSBox
# departs from DOS's codes: it reports file not found (2) for a create over
# a directory ("SUB\\", "."), a delete of one and a delete in a missing
# directory, where the host gives DOS's access denied (5) and path not
# found (3).
DEEP_FOLDERS = DEEP.decode().rstrip("\\")
PROBE_CALLS = [
    "M SUB", "C SUB\\IN.TXT", "F SUB", "O SUB\\", "F SUB\\IN.TXT",
    "C lower.txt", "F LOWER.TXT", "O Lower.Txt", "C LongFileName.Text", "F LONGFILE.TEX", "O longfilename.textual",
    "C A B.TXT", "F AB.TXT", "C X.", "F X", "C Y .", "C  LEAD.TXT", "C    ", "O ",
    "C TWO.DOTS.TXT", "C A..", "C ..A", "C .PROFILE", "F .PRO",
    "C A<B.TXT", "C A>B", "C A|B", "C A\"B", "C A;B", "C A,B", "C A=B", "C A[B", "C A]B", "C A\tB",
    "C A\x7fB", "C $#@!%.{}", "C ~_-'^&`.()",
    "O .", "F .", "M .", "C SUB\\..\\UP.TXT", "C SUB\\.\\HERE.TXT", "C SUB \\ . \\BLANKS.TXT",
    "C sub/fwd.txt", "C SUB\\\\DOUBLE.TXT", "C SUB.\\TRAIL.TXT", "M A.B.C", "C A.B.C\\X",
    "C NOWHERE\\A.TXT", "O NOWHERE\\A.TXT", "M NOWHERE\\SUB", "F NOWHERE\\A.TXT", "F MISSING.TXT",
    "M LongDirectoryName", "F LONGDIRE", "C longdirectoryname\\in.txt",
] + ["M " + DEEP_FOLDERS[:end] for end in range(8, len(DEEP_FOLDERS) + 1, 9)] + [
    "C %s\\%s" % (DEEP_FOLDERS, name) for name in ("A.TXT", "A2.TXT", "A23.TXT", "A234.TXT", "AB234.TXT")
] + [
    "M " + "a" * 39, "C %s\\%s" % ("a" * 39, "b" * 39), "C %s\\%s" % ("a" * 40, "b" * 39),
    "C %s\\..\\%s" % (DEEP_FOLDERS, "C.TXT"),
    "D LOWER.TXT", "D lower.txt", "D SUB\\in.txt",
]


def lay_out(folder, files):
    os.makedirs(folder)
    for path, data in files.items():
        target = os.path.join(folder, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)


def listing(folder):
    """Every file (with its size and digest) and directory (with a slash)
    under `folder`, by host path."""
    found = {}
    for top, subdirs, names in os.walk(folder):
        for name in subdirs:
            found[os.path.relpath(os.path.join(top, name), folder) + "/"] = None
        for name in names:
            with open(os.path.join(top, name), "rb") as f:
                data = f.read()
            found[os.path.relpath(os.path.join(top, name), folder)] = (len(data), hashlib.sha256(data).hexdigest())
    return found


def probe_failures(probe_out, host_probe_out, dos_folder, host_folder):
    failures = []
    if probe_out != host_probe_out:
        dos_lines = (probe_out or b"").split(b"\r\n")
        host_lines = host_probe_out.split(b"\r\n")
        for dos_line, host_line in zip(dos_lines, host_lines):
            if dos_line != host_line:
                failures.append("DOS: %r, the host: %r" % (dos_line, host_line))
        if len(dos_lines) != len(host_lines):
            failures.append("DOS gave %d lines, the host %d" % (len(dos_lines), len(host_lines)))
    if listing(dos_folder) != listing(host_folder):
        failures.append("DOS left %r, the host %r" % (sorted(listing(dos_folder)), sorted(listing(host_folder))))
    return failures


def main():
    build, host_probe = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    root, work, programs = dosbox_session.session_folders("meldor-name-parity-")
    try:
        preamble, commands, host_outcomes = [], [], []
        for number, (what, archive, tail, keys, files) in enumerate(CASES):
            drive = chr(ord(FIRST_CASE_DRIVE) + number)
            dos_folder = os.path.join(work, drive)
            host_folder = os.path.join(root, "host", drive)
            lay_out(dos_folder, files)
            lay_out(host_folder, files)
            host_outcomes.append(run_host(build, archive, tail, host_folder, os.path.join(root, "SETUP"), keys))
            with open(os.path.join(programs, "K%d.KEY" % number), "wb") as f:
                f.write(keys)
            write_joined(os.path.join(build, "dos", "MELDOR.EXE"), archive, os.path.join(programs, "K%d.EXE" % number))
            preamble.append("mount %s \"%s\"" % (drive.lower(), dos_folder))
            commands += ["%s:" % drive, r"D:\K%d.EXE %s < D:\K%d.KEY > D:\O%d.TXT" % (number, tail, number, number)]
        probe_drive = chr(ord(FIRST_CASE_DRIVE) + len(CASES))
        calls = ("\r\n".join(PROBE_CALLS) + "\r\n").encode("latin-1")
        with open(os.path.join(programs, "CALLS.TXT"), "wb") as f:
            f.write(calls)
        shutil.copy(os.path.join(build, "tests", "dos16", "NAMEPROB.EXE"), programs)
        probe_folders = [os.path.join(work, probe_drive), os.path.join(root, "host", probe_drive)]
        for folder in probe_folders:
            os.makedirs(folder)
        host_probe_out = subprocess.run([host_probe], cwd=probe_folders[1], input=calls, stdout=subprocess.PIPE,
                                        timeout=60).stdout
        preamble.append("mount %s \"%s\"" % (probe_drive.lower(), probe_folders[0]))
        commands += ["%s:" % probe_drive, r"D:\NAMEPROB.EXE < D:\CALLS.TXT > D:\PROBE.TXT"]
        codes = dosbox_session.run(work, programs, commands, preamble=preamble, timeout=120)
        failed = 0
        for number, (what, archive, tail, keys, files) in enumerate(CASES):
            drive = chr(ord(FIRST_CASE_DRIVE) + number)
            out_path = os.path.join(programs, "O%d.TXT" % number)
            dos_outcome = (open(out_path, "rb").read() if os.path.exists(out_path) else None, codes[2 * number + 1])
            failures = []
            if dos_outcome != host_outcomes[number]:
                failures.append("DOS gave %r, the host %r" % (dos_outcome, host_outcomes[number]))
            dos_files = listing(os.path.join(work, drive))
            host_files = listing(os.path.join(root, "host", drive))
            if dos_files != host_files:
                failures.append("DOS left %r, the host %r" % (sorted(dos_files), sorted(host_files)))
            failed += dosbox_session.report_case("%s (%s)" % (what, tail), failures)
        probe_path = os.path.join(programs, "PROBE.TXT")
        probe_out = open(probe_path, "rb").read() if os.path.exists(probe_path) else None
        failed += dosbox_session.report_case("DOS calls on odd paths",
                                             probe_failures(probe_out, host_probe_out, *probe_folders))
        return 1 if failed else 0
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    sys.exit(main())
