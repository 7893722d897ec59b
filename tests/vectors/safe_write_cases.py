"""Kits that must neither write into a device nor lose a file, for the DOS
self-extractor in DOSBox and in the V86 test bed: entries named as devices
that drivers install (refused, not offered for overwriting, nothing
written, the next entry still extracted), and overwrites whose new data
fails its CRC (the old file stays as it was) or passes it (the old file
is replaced, no temporary is left).

Each case: (name, devices it needs, files before {NAME: bytes}, archive,
command tail, expected standard output, expected exit code, files after
{NAME: bytes})."""

from kit_bytes import BAR, END_OF_ARCHIVE, crc16, stored_entry

FINISHED = b"\xdb" * 10 + b"\x08" * 10 + b"Finished. \r\n"
CRC_MISMATCH = b"\xdb" * 10 + b"\x08" * 10 + b"CRC mismatch, file damaged.\r\n"


def damaged_entry(name, data):
    """A stored entry whose CRC does not match its data."""
    return stored_entry(name, data, crc=crc16(data) ^ 1)


def expanding(name, verdict=FINISHED):
    return b"Expanding " + name.encode() + BAR + verdict


def refused(name):
    return b"Unsafe name, not extracted: " + name.encode() + b"\r\n"


def device_cases(device):
    kit = stored_entry(device, b"data") + stored_entry(device + ".TXT", b"data") \
        + stored_entry("NEXT.TXT", b"next") + END_OF_ARCHIVE
    want = refused(device) + refused(device + ".TXT") + expanding("NEXT.TXT")
    return [("device %s, /W" % device, [device], {}, kit, "/N /W", want, 1, {"NEXT.TXT": b"next"}),
            ("device %s, no question" % device, [device], {}, kit, "/N", want, 1, {"NEXT.TXT": b"next"})]


def overwrite_cases():
    old = {"A.TXT": b"old contents"}
    damaged = damaged_entry("A.TXT", bytes(range(256)) * 20) + stored_entry("B.TXT", b"b") + END_OF_ARCHIVE
    good = stored_entry("A.TXT", b"new") + END_OF_ARCHIVE
    return [
        ("overwrite with data that fails its CRC", [], old, damaged, "/N /W",
         expanding("A.TXT", CRC_MISMATCH) + expanding("B.TXT"), 1, dict(old, **{"B.TXT": b"b"})),
        ("overwrite with sound data", [], old, good, "/N /W", expanding("A.TXT"), 0, {"A.TXT": b"new"}),
    ]


def outcome_failures(name, stdout, exit_code, files, case):
    """What differs from the case's expectation; `files` maps names to bytes."""
    _, _, _, _, _, want_stdout, want_code, want_files = case
    failures = []
    if stdout != want_stdout:
        failures.append("%s: standard output %r, expected %r" % (name, stdout, want_stdout))
    if exit_code != want_code:
        failures.append("%s: exit code %r, expected %r" % (name, exit_code, want_code))
    if files != want_files:
        failures.append("%s: files %r, expected %r" % (name, files, want_files))
    return failures
