"""What the bed's tests of MELDOR.EXE share: the self-extractor of a kit,
one run of it in the bed, and the files that the run left on drive C: laid
out in a folder, dated as DOS dated them, so that tests/vectors/run_vector.py
surveys and compares them as it does the host program's."""

import os
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "vectors"))
sys.path.insert(0, HERE)

import v86_run  # noqa: E402
from kit_bytes import joined  # noqa: E402
from run_vector import dos_to_epoch, host_path, survey  # noqa: E402
from file_helpers import remove_folder  # noqa: E402


# The program's memory: its own block is cut to 1,024 paragraphs, the decoder
# state takes 2,514, and the input buffer needs a largest free block of 878
# after that. Each block has its MCB, one paragraph, before it.
PROGRAM_BLOCK, STATE_BLOCK, LEAST_FREE_AFTER_STATE = 1024, 2514, 878


def memory_top(free_after_program=None, free_after_state=None):
    """Where conventional memory must end for the largest free block to hold
    exactly the paragraphs given, once the program has cut its own block
    (and, with `free_after_state`, taken the state block)."""
    top = v86_run.psp_segment() + PROGRAM_BLOCK + 1
    return top + free_after_program if free_after_state is None else top + STATE_BLOCK + 1 + free_after_state


def use_utc():
    """Dates as the cases give them: local time is UTC."""
    os.environ["TZ"] = "UTC"
    time.tzset()


def self_extractor(build, archive_bytes):
    return joined(os.path.join(build, "dos", "MELDOR.EXE"), archive_bytes)


def run(build, archive_bytes, tail, **options):
    """Runs the self-extractor of `archive_bytes` in the bed with `tail`
    (without the blank that DOS puts before it); options as v86_run.run."""
    return v86_run.run(build, self_extractor(build, archive_bytes), tail=(" " + tail) if tail else "", **options)


def write_drive(result, drive, folder):
    """Lays out the files and directories that a run left on `drive` in
    `folder`, dated as DOS dated them and read-only where DOS says so."""
    prefix = drive + ":\\"
    for path in result.dirs:
        if path.startswith(prefix):
            os.makedirs(host_path(folder, path[len(prefix):]), exist_ok=True)
    for path, f in result.on_drive(drive).items():
        host = host_path(folder, path)
        os.makedirs(os.path.dirname(host), exist_ok=True)
        with open(host, "wb") as out:
            out.write(f.data)
        stamp = dos_to_epoch(f.date, f.time)
        os.utime(host, (stamp, stamp))
        if f.attribute & v86_run.ATTRIBUTE_READ_ONLY:
            os.chmod(host, 0o444)


def with_drive_c(result, check):
    """check(folder) on a folder holding what the run left on drive C:."""
    folder = tempfile.mkdtemp(prefix="v86-drive-")
    try:
        write_drive(result, "C", folder)
        return check(folder)
    finally:
        remove_folder(folder)


def drive_c_survey(result):
    """run_vector.survey() of drive C: after the run: (files, dirs)."""
    return with_drive_c(result, survey)


def files_of_case(case):
    """The existing files and directories of an acceptance case, on drive C:."""
    files = {"C:\\" + d.upper(): v86_run.File(attribute=v86_run.ATTRIBUTE_DIRECTORY)
             for d in case.get("existing_dirs", [])}
    for name, f in case.get("existing_files", {}).items():
        attribute = v86_run.ATTRIBUTE_ARCHIVE | (v86_run.ATTRIBUTE_READ_ONLY if f.get("readonly") else 0)
        files["C:\\" + name.upper()] = v86_run.File(bytes.fromhex(f["data_hex"]), f["date"], f["time"], attribute)
    return files
