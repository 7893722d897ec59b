"""Kits tested with /T, for the DOS self-extractor in DOSBox and in the V86
test bed: a sound kit (with the question answered Y or N, and with /W and a
destination that does not exist), a kit with one data byte changed, one with
an unsafe stored path and one cut short inside an entry's data. Every run
must leave the disk as it was: the same files with the same bytes and
dates, no folder made.

Each case: (name, files before {NAME: bytes}, archive, command tail, keys,
expected standard output, expected exit code)."""

from kit_bytes import BAR, COMMENT_RECORD, END_OF_ARCHIVE, PATH_RECORD, RECORDS_END, record, stored_entry

OK = b"\xdb" * 10 + b"\x08" * 10 + b"OK        \r\n"
CRC_MISMATCH = b"\xdb" * 10 + b"\x08" * 10 + b"CRC mismatch, file damaged.\r\n"
BAD_HEADER = b"Warning!  Encountered bad archive header!\r\n"
LEVEL = bytes(range(256)) * 8


def tested(name, verdict=OK):
    return b"Testing " + name.encode() + BAR + verdict


def kit(level_path=b"DATA\\", level=LEVEL):
    """Three stored entries, the second with a stored path, and a comment."""
    entries = stored_entry("A.TXT", b"new") + stored_entry("LEVEL.DAT", level) + stored_entry("NEXT.TXT", b"next")
    records = record(COMMENT_RECORD, 0, b"Hello") + record(PATH_RECORD, 2, level_path)
    return entries + END_OF_ARCHIVE + records + RECORDS_END


def cases():
    sound = kit()
    # The stored entries' data starts 29 bytes after each header's start.
    level_data = 29 + 3 + 29
    changed = bytearray(sound)
    changed[level_data + 1000] ^= 0x01
    # Half of LEVEL.DAT's data: the bar stops at five cells, and the walk then
    # meets the end of the file where the next header should be.
    cut = sound[:level_data + len(LEVEL) // 2]
    before = {"A.TXT": b"old"}
    comment = b"Hello\r\n"
    all_sound = tested("A.TXT") + tested("DATA\\LEVEL.DAT") + tested("NEXT.TXT")
    return [
        ("a sound kit", before, sound, "/T /P", b"Y", comment + b"Continue? [Y/N]:Y\r\n" + all_sound, 0),
        ("a sound kit, the question answered N", before, sound, "/T /P", b"N", comment + b"Continue? [Y/N]:N\r\n",
         0),
        ("a sound kit with /W and a destination", before, sound, "/T /W /N /P C:\\NEWDIR", b"", comment + all_sound,
         0),
        ("one data byte changed", before, bytes(changed), "/T /N /P", b"",
         comment + tested("A.TXT") + tested("DATA\\LEVEL.DAT", CRC_MISMATCH) + tested("NEXT.TXT"), 1),
        ("an unsafe stored path", before, kit(b"..\\"), "/T /N /P", b"",
         comment + tested("A.TXT") + b"Unsafe name, not extracted: ..\\LEVEL.DAT\r\n" + tested("NEXT.TXT"), 1),
        ("a kit cut short", before, cut, "/T /N /P", b"",
         tested("A.TXT") + b"Testing LEVEL.DAT" + BAR + b"\xdb" * 5 + b"\x08" * 5 + b"CRC mismatch, file damaged.\r\n"
         + BAD_HEADER, 1),
    ]


def outcome_failures(name, stdout, exit_code, case):
    """What differs from the case's output and exit code."""
    _, _, _, _, _, want_stdout, want_code = case
    failures = []
    if stdout != want_stdout:
        failures.append("%s: standard output %r, expected %r" % (name, stdout, want_stdout))
    if exit_code != want_code:
        failures.append("%s: exit code %r, expected %r" % (name, exit_code, want_code))
    return failures
