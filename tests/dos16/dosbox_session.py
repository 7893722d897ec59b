"""Runs DOS commands in DOSBox without a screen or sound and reports what
they left: a batch file of the commands runs with C: on a work folder and D:
on a folder of programs and inputs, and each command's exit code is caught
with IF ERRORLEVEL (DOSBox's shell does not expand %errorlevel%)."""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from file_helpers import scratch_folder  # noqa: E402

# Every exit code a test looks for; IF ERRORLEVEL N is true for N and above,
# so they are tested from the highest down.
EXIT_CODES = list(range(0, 16)) + [255]


def errorlevel_lines(record):
    """Batch lines that write the exit code of the command before them to D:\\RECORD."""
    lines = []
    for code in sorted(EXIT_CODES, reverse=True):
        lines.append("IF ERRORLEVEL %d GOTO %s_%d" % (code, record, code))
    lines.append("GOTO %s_done" % record)
    for code in sorted(EXIT_CODES, reverse=True):
        lines.append(":%s_%d" % (record, code))
        lines.append("ECHO %d> D:\\%s" % (code, record))
        lines.append("GOTO %s_done" % record)
    lines.append(":%s_done" % record)
    return lines


def run(work, programs, commands, preamble=(), memsize_mb=16, timeout=60, cycles="max", ems=False):
    """Runs `commands` (each with its exit code recorded in D:\\RC<n>.TXT) with
    C: = `work` and D: = `programs`; returns the list of exit codes, None
    where a command left none. `preamble` lines run first, in DOSBox's own
    shell (mounts of extra drives, for instance). `cycles` is DOSBox's
    setting ("fixed N" runs about N instructions per emulated millisecond).
    `ems` turns on expanded memory, with its driver's device EMMXXXX0."""
    batch = ["@ECHO OFF"]
    for n, command in enumerate(commands):
        batch.append(command)
        batch.extend(errorlevel_lines("RC%d.TXT" % n))
    with open(os.path.join(programs, "RUN.BAT"), "w", newline="\r\n") as f:
        f.write("\n".join(batch) + "\n")
    config = "\n".join([
        "[sdl]", "output=surface",
        "[dosbox]", "memsize=%d" % memsize_mb,
        # Conventional memory only, so that memory shortages are the same in every run.
        "[dos]", "xms=false", "ems=%s" % ("true" if ems else "false"), "umb=false",
        "[cpu]", "core=normal", "cycles=%s" % cycles,
        "[mixer]", "nosound=true",
        "[speaker]", "pcspeaker=false",
        "[autoexec]",
        "mount c \"%s\"" % work,
        "mount d \"%s\"" % programs,
    ] + list(preamble) + ["c:", "CALL D:\\RUN.BAT", "exit", ""])
    with tempfile.NamedTemporaryFile("w", suffix=".conf", delete=False) as f:
        f.write(config)
        config_path = f.name
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", TZ="UTC")
    try:
        subprocess.run(["dosbox", "-conf", config_path, "-noconsole", "-exit"], env=env, timeout=timeout,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    except subprocess.TimeoutExpired:
        pass  # a hung program leaves no exit code: the caller sees None
    finally:
        os.unlink(config_path)
    codes = []
    for n in range(len(commands)):
        path = os.path.join(programs, "RC%d.TXT" % n)
        codes.append(int(open(path).read().strip()) if os.path.exists(path) else None)
    return codes


def report_case(name, failures):
    """Prints a case's outcome and its failures; true when it failed."""
    print("%s %s" % ("FAIL" if failures else "ok  ", name))
    for failure in failures:
        print("    " + failure)
    return bool(failures)


def session_folders(prefix):
    """A fresh temporary folder holding the two that a session mounts: work
    (C:, where the program runs) and programs (D:). Returns all three."""
    root = scratch_folder(prefix)
    work, programs = os.path.join(root, "work"), os.path.join(root, "programs")
    os.mkdir(work)
    os.mkdir(programs)
    return root, work, programs
