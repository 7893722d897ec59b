#!/usr/bin/env python3
"""Bad input for the DOS self-extractor made from MELDOR.EXE, in the V86
test bed, where memory and disk space are exact to the paragraph and the
cluster:

- archives cut short: standard output, exit code and every file with its
  date must be those of the host program on the same archive;
- a missing own file (DOS 2.11: the program opens MELDOR.EXE in the
  current directory, which does not hold it);
- too little memory, at the boundaries: one paragraph too few for the state
  block or the input buffer gives "Insufficient Memory"; the least memory
  that suffices gives a 1,024-byte input buffer and the host's output;
  with blocks placed low and high;
- a full disk: one cluster too few for the entry gives "Disk full or write
  error" and leaves nothing behind; a disk that just holds it works;
- a directory in the way of an output file: what the host program shows
  ("Could not open", and the next entry still written);
- entries named as the bed's driver device EMMXXXX0 (refused, not offered
  for overwriting, nothing written to it) and overwrites whose data fails
  its CRC (the old file kept) or passes it (no temporary left).

Each run must end with an exit, an intact MCB chain and free memory left
untouched; a fault fails the case with the bed's report.

usage: test_bad_input.py BUILD_DIR VECTORS_DIR"""

import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "vectors"))
sys.path.insert(0, os.path.join(HERE, "..", "dos16"))
sys.path.insert(0, HERE)

import v86_meldor  # noqa: E402
import v86_run  # noqa: E402
from dosbox_session import report_case  # noqa: E402
from kit_bytes import (CUT_LENGTHS, END_OF_ARCHIVE, MISSING_OWN_FILE, OUT_OF_MEMORY, SMALL_KIT,  # noqa: E402
                       full_disk_data, full_disk_failures, full_disk_kit, run_host, stored_entry)
from run_vector import survey  # noqa: E402
from file_helpers import remove_folder  # noqa: E402
from safe_write_cases import device_cases, outcome_failures, overwrite_cases  # noqa: E402

CLUSTER = 512  # the bed counts the space of drive C: in clusters of this size


def host_outcome(build, archive_bytes, tail, dirs):
    """(stdout, exit code, survey of the files) of the host program, run
    where the directories `dirs` exist."""
    root = tempfile.mkdtemp(prefix="v86-host-")
    try:
        work = os.path.join(root, "work")
        os.mkdir(work)
        for directory in dirs:
            os.mkdir(os.path.join(work, directory))
        stdout, code = run_host(build, archive_bytes, tail, work, os.path.join(root, "SETUP"))
        return stdout, code, survey(work)
    finally:
        remove_folder(root)


def like_the_host(build, archive_bytes, tail, dirs=(), **options):
    """The failures of a bed run that must show what the host program shows,
    both starting with the directories `dirs` on an otherwise empty drive."""
    files = {"C:\\" + d: v86_run.File(attribute=v86_run.ATTRIBUTE_DIRECTORY) for d in dirs}
    result = v86_meldor.run(build, archive_bytes, tail, files=files, **options)
    failures = result.end_failures()
    if failures:
        return failures, result
    want = host_outcome(build, archive_bytes, tail, dirs)
    got = (result.stdout, result.exit_code, v86_meldor.drive_c_survey(result))
    names = ("standard output", "exit code", "files")
    return ["%s %r, the host's %r" % (name, g, w) for name, g, w in zip(names, got, want) if g != w], result


def stops_early(result, want):
    """The failures of a run that must print `want` (stdout, exit code) and
    leave drive C: empty."""
    failures = result.end_failures()
    if (result.stdout, result.exit_code) != want:
        failures.append("got %r, expected %r" % ((result.stdout, result.exit_code), want))
    if result.on_drive("C") or result.dirs:
        failures.append("left on drive C: %r" % (sorted(result.on_drive("C")) + result.dirs))
    return failures


def cut_archives(build, vectors):
    """(name, failures) of each cut: the small kit at every point of its
    structure, and compressed kits inside their data and just before the end."""
    cuts = [("worked_example", length) for length in CUT_LENGTHS]
    for name in ("sizes_m10", "sizes_m11"):
        size = os.path.getsize(os.path.join(vectors, name + ".archive"))
        cuts += [(name, size // 3), (name, 2 * size // 3), (name, size - 1)]
    for name, length in cuts:
        with open(os.path.join(vectors, name + ".archive"), "rb") as f:
            cut = f.read()[:length]
        yield "%s cut to %d bytes" % (name, length), like_the_host(build, cut, "/N /P")[0]


def missing_own_file(build):
    return stops_early(v86_meldor.run(build, SMALL_KIT, "/N", dos_version=(2, 11)), MISSING_OWN_FILE)


def too_little_memory(build):
    """(name, failures) at each memory boundary, blocks placed low and high."""
    least = v86_meldor.LEAST_FREE_AFTER_STATE
    for placement in ("first", "last"):
        short_of_state = v86_meldor.memory_top(free_after_program=v86_meldor.STATE_BLOCK - 1)
        short_of_input = v86_meldor.memory_top(free_after_state=least - 1)
        for what, top in (("state block", short_of_state), ("input buffer", short_of_input)):
            result = v86_meldor.run(build, SMALL_KIT, "/N", memory_top=top, placement=placement)
            yield "one paragraph too few for the %s (%s fit)" % (what, placement), stops_early(result, OUT_OF_MEMORY)
        failures, result = like_the_host(build, SMALL_KIT, "/N", memory_top=v86_meldor.memory_top(free_after_state=least),
                                         placement=placement)
        blocks = sorted(size for _, _, owner, size in result.memory if owner == result.psp)
        if not failures and not {v86_meldor.STATE_BLOCK, 64}.issubset(blocks):
            failures.append("the program's blocks are %r paragraphs: no state block of %d and input buffer of 64"
                            % (blocks, v86_meldor.STATE_BLOCK))
        yield "the least memory (%s fit)" % placement, failures


def full_disk(build):
    """(name, failures) of a disk one cluster too small for the entry and of
    one that just holds it."""
    clusters = -(-len(full_disk_data()) // CLUSTER)
    result = v86_meldor.run(build, full_disk_kit(), "/N", disk_limit=(clusters - 1) * CLUSTER)
    failures = result.end_failures() + full_disk_failures(result.stdout, result.exit_code)
    if result.on_drive("C"):
        failures.append("full disk: left on drive C: %r" % sorted(result.on_drive("C")))
    yield "a disk one cluster too small", failures
    yield "a disk that just holds the entry", like_the_host(build, full_disk_kit(), "/N",
                                                            disk_limit=clusters * CLUSTER)[0]


def directory_in_the_way(build):
    archive = stored_entry("DIR.TXT", b"new") + stored_entry("LAST.TXT", b"last") + END_OF_ARCHIVE
    return like_the_host(build, archive, "/N", dirs=["DIR.TXT"])[0]


def safe_writes(build):
    """(name, failures) of the device and overwrite cases."""
    for case in device_cases("EMMXXXX0") + overwrite_cases():
        name, _, before, archive, tail, _, _, _ = case
        files = {"C:\\" + path: v86_run.File(data) for path, data in before.items()}
        result = v86_meldor.run(build, archive, tail, files=files)
        after = {path: f.data for path, f in result.on_drive("C").items()}
        failures = result.end_failures() + outcome_failures(name, result.stdout, result.exit_code, after, case)
        if result.device_written:
            failures.append("%s: %d bytes written to the device" % (name, result.device_written))
        yield name, failures


def main():
    build, vectors = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    v86_meldor.use_utc()
    cases = list(cut_archives(build, vectors)) + [("missing own file", missing_own_file(build))]
    cases += list(too_little_memory(build)) + list(full_disk(build))
    cases.append(("directory in the way", directory_in_the_way(build)))
    cases += list(safe_writes(build))
    failed = sum(report_case(name, failures) for name, failures in cases)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
