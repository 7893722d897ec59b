#!/usr/bin/env python3
"""Bad input for the DOS self-extractor made from MELDOR.EXE, in DOSBox:

- archives cut short at many points: standard output, exit code and files
  must be those of the host program on the same archive;
- a missing own file (DOSBox reporting DOS 2.11, so the program opens
  MELDOR.EXE in the current folder, which is not there);
- too little memory (HOG.EXE leaves 4,000 paragraphs free: after the
  program's block and the state block, less than the 878 paragraphs the
  input buffer needs);
- a full disk (a 360 KB FAT12 floppy image, an entry of 400,000 bytes);
- /? on a kit with a comment: the usage as the host program shows it,
  exit code 0, no question and no file;
- a directory in the way of an output file: "Could not open", exit code 1,
  and the next entry is still written;
- keys from the NUL device: its end answers the question N at once, as the
  end of an empty file does for the host program;
- entries named as the devices of DOSBox's drivers, EMMXXXX0 and MSCD001
  (refused, never offered for overwriting), and overwrites whose data fails
  its CRC (the old file kept) or passes it (no temporary left).

Every run must end (DOSBox is stopped after a time limit, which counts as a
failure) and leave no output file behind where the data was not written.

usage: run_dosbox_bad_input.py BUILD_DIR VECTORS_DIR"""

import hashlib
import os
import shutil
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "vectors"))
sys.path.insert(0, HERE)

import dosbox_session  # noqa: E402
from kit_bytes import (BAR, COMMENT_RECORD, CUT_LENGTHS, END_OF_ARCHIVE, MISSING_OWN_FILE, OUT_OF_MEMORY,  # noqa: E402
                       RECORDS_END, SMALL_KIT, full_disk_failures, full_disk_kit, record, run_host, stored_entry,
                       without_dates, write_joined)
from run_vector import survey  # noqa: E402
from safe_write_cases import device_cases, outcome_failures, overwrite_cases  # noqa: E402

def fat12_floppy_360k():
    """An empty FAT12 image of a 360 KB floppy disk."""
    sector = bytearray(512)
    sector[0:3] = b"\xEB\x3C\x90"
    sector[3:11] = b"MELDOR  "
    sector[11:30] = struct.pack("<HBHBHHBHHH", 512, 2, 1, 2, 112, 720, 0xFD, 2, 9, 2)
    sector[54:62] = b"FAT12   "
    sector[510:512] = b"\x55\xAA"
    fat = b"\xFD\xFF\xFF" + bytes(509) + bytes(512)
    return bytes(sector) + fat + fat + bytes(512 * (720 - 5))


class Run:
    def __init__(self, build):
        self.build = build
        self.root, self.work, self.programs = dosbox_session.session_folders("meldor-dosbox-bad-")

    def dos(self, archive_bytes, tail, before=(), preamble=(), drive="C:", ems=False):
        """Runs the DOS self-extractor; returns (stdout, exit code)."""
        write_joined(os.path.join(self.build, "dos", "MELDOR.EXE"), archive_bytes,
                     os.path.join(self.programs, "SETUP.EXE"))
        commands = list(before) + [drive, r"D:\SETUP.EXE %s > D:\OUT.TXT" % tail]
        codes = dosbox_session.run(self.work, self.programs, commands, preamble=preamble, ems=ems)
        out_path = os.path.join(self.programs, "OUT.TXT")
        stdout = open(out_path, "rb").read() if os.path.exists(out_path) else None
        return stdout, codes[-1]

    def host(self, archive_bytes, tail, work):
        return run_host(self.build, archive_bytes, tail, work, os.path.join(self.root, "SETUP"))

    def close(self):
        shutil.rmtree(self.root)


def cut_archives(build, vectors):
    failures = []
    whole = open(os.path.join(vectors, "worked_example.archive"), "rb").read()
    for length in CUT_LENGTHS:
        cut = whole[:length]
        run = Run(build)
        try:
            host_work = os.path.join(run.root, "host")
            os.mkdir(host_work)
            want = run.host(cut, "/N /P", host_work)
            got = run.dos(cut, "/N /P")
            if got != want:
                failures.append("archive cut to %d bytes: DOS gave %r, the host %r" % (length, got, want))
            if without_dates(survey(run.work)[0]) != without_dates(survey(host_work)[0]):
                failures.append("archive cut to %d bytes: the files differ from the host's" % length)
        finally:
            run.close()
    return failures


def expect(what, got, want, run):
    failures = []
    if got != want:
        failures.append("%s: got %r, expected %r" % (what, got, want))
    if survey(run.work)[0]:
        failures.append("%s: files left behind: %r" % (what, sorted(survey(run.work)[0])))
    return failures


def missing_own_file(build):
    run = Run(build)
    try:
        got = run.dos(SMALL_KIT, "/N", preamble=["ver set 2 11"])
        return expect("missing own file", got, MISSING_OWN_FILE, run)
    finally:
        run.close()


def too_little_memory(build):
    run = Run(build)
    try:
        shutil.copy(os.path.join(build, "tests", "dos16", "HOG.EXE"), run.programs)
        got = run.dos(SMALL_KIT, "/N", before=[r"D:\HOG.EXE 4000"])
        return expect("too little memory", got, OUT_OF_MEMORY, run)
    finally:
        run.close()


def full_disk(build):
    run = Run(build)
    try:
        image = os.path.join(run.root, "floppy.img")
        with open(image, "wb") as f:
            f.write(fat12_floppy_360k())
        stdout, code = run.dos(full_disk_kit(), "/N", preamble=["imgmount a \"%s\" -t floppy" % image], drive="A:")
        failures = full_disk_failures(stdout, code)
        with open(image, "rb") as f:
            root_directory = f.read()[512 * 5:512 * 12]
        names = [root_directory[i:i + 11] for i in range(0, len(root_directory), 32)
                 if root_directory[i] not in (0, 0xE5)]
        if names:
            failures.append("full disk: left on the disk: %r" % names)
        return failures
    finally:
        run.close()


def usage(build):
    run = Run(build)
    try:
        archive = stored_entry("A.TXT", b"abc") + END_OF_ARCHIVE + record(COMMENT_RECORD, 0, b"Hello") + RECORDS_END
        host_work = os.path.join(run.root, "host")
        os.mkdir(host_work)
        want = run.host(archive, "/?", host_work)
        failures = []
        if not want[0].startswith(b"Usage: ") or want[1] != 0:
            failures.append("usage: the host gave %r" % (want,))
        failures += expect("usage", run.dos(archive, "/?"), want, run)
        return failures
    finally:
        run.close()


def directory_in_the_way(build):
    run = Run(build)
    try:
        archive = stored_entry("DIR.TXT", b"new") + stored_entry("LAST.TXT", b"last") + END_OF_ARCHIVE
        got = run.dos(archive, "/N", before=[r"MD C:\DIR.TXT"])
        want = (b"Could not open DIR.TXT\r\nExpanding LAST.TXT" + BAR + b"\xdb" * 10 + b"\x08" * 10
                + b"Finished. \r\n", 1)
        failures = [] if got == want else ["directory in the way: got %r, expected %r" % (got, want)]
        files = without_dates(survey(run.work)[0])
        if files != {"LAST.TXT": (4, hashlib.sha256(b"last").hexdigest())}:
            failures.append("directory in the way: files %r" % files)
        return failures
    finally:
        run.close()


def keys_from_nul(build):
    run = Run(build)
    try:
        archive = stored_entry("A.TXT", b"abc") + END_OF_ARCHIVE + record(COMMENT_RECORD, 0, b"Hello") + RECORDS_END
        host_work = os.path.join(run.root, "host")
        os.mkdir(host_work)
        want = run.host(archive, "", host_work)
        failures = []
        if want != (b"Hello\r\nContinue? [Y/N]:N\r\n", 0):
            failures.append("keys from NUL: the host gave %r" % (want,))
        failures += expect("keys from NUL", run.dos(archive, "< NUL"), want, run)
        return failures
    finally:
        run.close()


def safe_writes(build):
    failures = []
    for case in device_cases("EMMXXXX0") + device_cases("MSCD001") + overwrite_cases():
        name, _, before, archive, tail, _, _, _ = case
        run = Run(build)
        try:
            for path, data in before.items():
                with open(os.path.join(run.work, path), "wb") as f:
                    f.write(data)
            # EMMXXXX0 comes with expanded memory, MSCD001 with a CD-ROM
            # drive. Keys from NUL: a question that must not come is answered N.
            cdrom = os.path.join(run.root, "cdrom")
            os.mkdir(cdrom)
            stdout, code = run.dos(archive, tail + " < NUL", ems=True,
                                   preamble=["mount e \"%s\" -t cdrom" % cdrom])
            after = {}
            for path in survey(run.work)[0]:
                with open(os.path.join(run.work, path), "rb") as f:
                    after[path] = f.read()
            failures += outcome_failures(name, stdout, code, after, case)
        finally:
            run.close()
    return failures


def main():
    build, vectors = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    failed = 0
    for name, test in (("cut archives", lambda: cut_archives(build, vectors)),
                       ("missing own file", lambda: missing_own_file(build)),
                       ("too little memory", lambda: too_little_memory(build)),
                       ("full disk", lambda: full_disk(build)),
                       ("usage", lambda: usage(build)),
                       ("directory in the way", lambda: directory_in_the_way(build)),
                       ("keys from NUL", lambda: keys_from_nul(build)),
                       ("devices and overwrites", lambda: safe_writes(build))):
        failed += dosbox_session.report_case(name, test())
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
