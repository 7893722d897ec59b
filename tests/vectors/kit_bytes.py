"""Kits made from bytes, for the tests that want archives no meldor-pack
would write: stored entries, records and whole archives, any archive joined
to a stub (meldor-pack join refuses archives that are cut short, the very
input the bad-input harnesses want), a run of the host program on such a
kit, and what the runs that must stop early show."""

import os
import struct
import subprocess

# The progress bar as "Expanding NAME" starts it: ten light blocks, ten backspaces.
BAR = b" " + b"\xb0" * 10 + b"\x08" * 10
IMAGE_FIELDS_TAG = b"MELDSFX\x1b"
# Where worked_example.archive is cut for the cases of a cut archive: inside
# the first header, at its end, inside the data and the end marker.
CUT_LENGTHS = (0, 1, 2, 20, 29, 30, 31, 32, 33, 40, 47, 59)


def crc16(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def stored_entry(name, data=b"x", crc=None):
    """An entry of method stored, header and data: `name` in bytes or in
    ASCII text, the same date and time fields in every entry, the CRC of its
    data unless `crc` is given."""
    if isinstance(name, str):
        name = name.encode("ascii")
    header = struct.pack("<BB13sIHHHI", 0x1A, 2, name, len(data), 0x1C69, 0x41EA,
                         crc16(data) if crc is None else crc, len(data))
    return header + data


COMMENT_RECORD = 1
PATH_RECORD = 2


def record(kind, number, text):
    """An extended record: its kind, the entry number it belongs to (0: the
    archive) and its text."""
    return struct.pack("<BBHI", 0xFE, kind, number, len(text)) + text


def path_record(number, text):
    return record(PATH_RECORD, number, text)


def archive_of(entries, paths=None):
    """The entries, the end of the archive, the stored paths {entry number:
    text} and the end of the records."""
    records = b"".join(path_record(number, text) for number, text in sorted((paths or {}).items()))
    return b"".join(entries) + END_OF_ARCHIVE + records + RECORDS_END


def full_disk_data():
    """400,000 bytes for an entry that no 360 KB floppy disk holds."""
    return bytes((i * 131 + (i >> 9)) & 0xFF for i in range(400000))


END_OF_ARCHIVE = b"\x1A\x00"
RECORDS_END = b"\xFE\x00"
# One small entry: for the runs that must stop before they extract anything.
SMALL_KIT = stored_entry("A.TXT", b"abc") + END_OF_ARCHIVE
# (standard output, exit code) of those runs.
MISSING_OWN_FILE = (b"Could not open MELDOR.EXE\r\n", 7)
OUT_OF_MEMORY = (b"Insufficient Memory\r\n", 2)


def full_disk_kit():
    return stored_entry("BIG.BIN", full_disk_data()) + END_OF_ARCHIVE


def full_disk_failures(stdout, exit_code):
    """What is wrong with the output of full_disk_kit() on a disk too small
    for it: the bar, filled in part, then the error line, and exit code 7."""
    head = b"Expanding BIG.BIN" + BAR
    tail = b"Disk full or write error\r\n"
    failures = []
    if stdout is None or not stdout.startswith(head) or not stdout.endswith(tail) \
            or set(stdout[len(head):-len(tail)]) - {0xDB}:
        failures.append("full disk: output %r" % stdout)
    if exit_code != 7:
        failures.append("full disk: exit code %r, expected 7" % exit_code)
    return failures


def without_dates(files):
    """The files of run_vector.survey() by size and contents only."""
    return {name: (file["size"], file["sha256"]) for name, file in files.items()}


def joined(stub, archive_bytes):
    """The stub's bytes with `archive_bytes` appended and archive_offset
    filled in, as meldor-pack join makes them."""
    program = bytearray(open(stub, "rb").read())
    fields = program.index(IMAGE_FIELDS_TAG) + len(IMAGE_FIELDS_TAG)
    program[fields:fields + 4] = struct.pack("<I", len(program))
    return bytes(program + archive_bytes)


def write_joined(stub, archive_bytes, out):
    with open(out, "wb") as f:
        f.write(joined(stub, archive_bytes))
    os.chmod(out, 0o755)


def run_host(build, archive_bytes, tail, work, program, keys=b""):
    """Runs the host meldor joined to `archive_bytes` (written to `program`)
    in `work`, with `keys` on standard input; returns (stdout, exit code)."""
    write_joined(os.path.join(build, "meldor"), archive_bytes, program)
    run = subprocess.run([program] + tail.split(), cwd=work, stdout=subprocess.PIPE, input=keys, timeout=60)
    return run.stdout, run.returncode
