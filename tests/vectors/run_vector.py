#!/usr/bin/env python3
"""Runs one acceptance case: joins its archive to the extractor, lays out the
case's existing files in a fresh folder, runs the extractor there with the
case's keys on standard input, and compares standard output, exit code and
every file and directory left behind."""

import argparse
import hashlib
import json
import os
import stat
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from file_helpers import remove_folder, scratch_folder  # noqa: E402


def dos_to_epoch(date, time_word):
    year = 1980 + (date >> 9)
    month = (date >> 5) & 15
    day = date & 31
    hour = time_word >> 11
    minute = (time_word >> 5) & 63
    second = (time_word & 31) * 2
    return time.mktime((year, month, day, hour, minute, second, 0, 0, -1))


def epoch_to_dos(seconds):
    t = time.localtime(seconds)
    date = ((t.tm_year - 1980) << 9) | (t.tm_mon << 5) | t.tm_mday
    time_word = (t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec // 2)
    return date, time_word


def host_path(root, dos_path):
    return os.path.join(root, *dos_path.split("\\"))


def lay_out(work, case):
    for directory in case.get("existing_dirs", []):
        os.makedirs(host_path(work, directory), exist_ok=True)
    for name, existing in case.get("existing_files", {}).items():
        path = host_path(work, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(bytes.fromhex(existing["data_hex"]))
        stamp = dos_to_epoch(existing["date"], existing["time"])
        os.utime(path, (stamp, stamp))
        if existing.get("readonly"):
            os.chmod(path, 0o444)


def survey(work):
    files, dirs = {}, []
    for top, subdirs, names in os.walk(work):
        for d in subdirs:
            dirs.append(os.path.relpath(os.path.join(top, d), work).replace(os.sep, "\\").upper())
        for n in names:
            path = os.path.join(top, n)
            info = os.stat(path)
            with open(path, "rb") as f:
                digest = hashlib.sha256(f.read()).hexdigest()
            date, time_word = epoch_to_dos(info.st_mtime)
            key = os.path.relpath(path, work).replace(os.sep, "\\").upper()
            files[key] = {
                "size": info.st_size,
                "sha256": digest,
                "date": date,
                "time": time_word,
                "readonly": not (info.st_mode & stat.S_IWUSR),
            }
    return files, sorted(dirs)


def compare_outcome(stdout, exit_code, work, expected, want_stdout=None, dates_compared=lambda name, want: True):
    """What differs between a run's standard output, exit code and working
    folder and the case's expectation, one text per difference. A harness
    may expect other output (`want_stdout`) or leave out the dates of some
    files (`dates_compared`)."""
    failures = []
    if want_stdout is None:
        want_stdout = bytes.fromhex(expected["stdout_hex"])
    if stdout != want_stdout:
        failures.append("standard output differs:\n  expected %r\n  got      %r" % (want_stdout, stdout))
    if exit_code != expected["exit_code"]:
        failures.append("exit code %r, expected %d" % (exit_code, expected["exit_code"]))
    files, dirs = survey(work)
    want_files = {name.upper(): want for name, want in expected["files"].items()}
    for name in sorted(set(files) | set(want_files)):
        got, want = files.get(name), want_files.get(name)
        if got is None or want is None:
            failures.append("file %s: %s" % (name, "missing" if got is None else "not expected"))
            continue
        fields = ("size", "sha256", "readonly") + (("date", "time") if dates_compared(name, want) else ())
        for field in fields:
            if got[field] != want[field]:
                failures.append("file %s: %s is %r, expected %r" % (name, field, got[field], want[field]))
    want_dirs = sorted(d.upper() for d in expected["dirs"])
    if dirs != want_dirs:
        failures.append("directories %r, expected %r" % (dirs, want_dirs))
    return failures


def set_up_run(build, case_file, case, root):
    """Joins the case's archive to the host extractor as root/SETUP.EXE and
    lays out its existing files in root/work; returns both paths."""
    program = os.path.join(root, "SETUP.EXE")
    archive = os.path.join(os.path.dirname(case_file), case["archive"])
    subprocess.run([os.path.join(build, "meldor-pack"), "join", os.path.join(build, "meldor"), archive,
                    "-o", program], check=True, stdout=subprocess.DEVNULL)
    work = os.path.join(root, "work")
    os.mkdir(work)
    lay_out(work, case)
    return program, work


def load_case(argv):
    """The build folder and the case named on the command line."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="build folder with meldor and meldor-pack")
    parser.add_argument("--case", required=True, help="path of the case's .json file")
    args = parser.parse_args(argv)
    os.environ["TZ"] = "UTC"
    time.tzset()
    case_file = os.path.abspath(args.case)
    with open(case_file) as f:
        case = json.load(f)
    return os.path.abspath(args.build), case_file, case


def report(failures):
    for failure in failures:
        print(failure)
    return 1 if failures else 0


def main():
    build, case_file, case = load_case(sys.argv[1:])
    root = scratch_folder("meldor-vector-")
    try:
        program, work = set_up_run(build, case_file, case, root)
        run = subprocess.run([program] + case["tail"].split(), cwd=work, input=case["keys"].encode("latin-1"),
                             stdout=subprocess.PIPE, timeout=60)
        return report(compare_outcome(run.stdout, run.returncode, work, case["expected"]))
    finally:
        remove_folder(root)


if __name__ == "__main__":
    sys.exit(main())
