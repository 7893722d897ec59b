#!/usr/bin/env python3
"""Inputs of the extractor's fuzzer (an options byte, then the archive; see
tests/fuzz/fuzz_input.h) run through the host build, on the disk in
memory that the fuzzer uses (replay_in_memory), and through MELDOR.EXE in
the V86 test bed: both must print the same bytes, end with the same exit
level and leave the same files and directories, with the same dates, times
and read-only flags, in the destination.

The host runs in \\WORK, the bed in C:\\, so WORK\\X on the host is C:\\X in
the bed; names compare in capitals, as DOS shows them; both form names
alike and take 79 characters of a path. Both count the disk's space in
clusters of 512 bytes.

usage: differential.py [--sample N] [--jobs J] BUILD_DIR CORPUS_DIR"""

import argparse
import os
import random
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "v86"))

import v86_meldor  # noqa: E402
import v86_run  # noqa: E402
from v86_run import dos_upper  # noqa: E402

# As tests/fuzz/fuzz_input.h has them. The host reads N once its keys
# are used up; the bed ends a run that waits for a key, so it gets enough.
KEYS = b"yYnN" + b"N" * 2000
DISK_BYTES = 256 * 1024


class Outcome:
    def __init__(self):
        self.passes = []   # (exit level, standard output) per pass
        self.files = {}    # path in capitals: (attribute, date, time, data)
        self.dirs = set()  # paths in capitals
        self.outside = []  # host only: what was made outside the working folder


def options(data):
    """Tail and passes of a fuzzer input, as parse_fuzz_input gives them."""
    switches = [word for bit, word in ((1, "/P"), (2, "/W"), (4, "/N"), (128, "/T"), (8, "OUT")) if data[0] & bit]
    return " ".join(switches), 2 if data[0] & 16 else 1


def from_hex(text):
    return bytes.fromhex(text).decode("latin-1")


def host_outcomes(build, inputs):
    """Outcome of each input on the host, by file name."""
    done = subprocess.run([os.path.join(build, "replay_in_memory")] + inputs, stdout=subprocess.PIPE, check=True,
                          timeout=600)
    outcomes, current = {}, None
    for line in done.stdout.decode("latin-1").splitlines():
        tag, _, rest = line.partition(" ")
        if tag == "case":
            current = outcomes[rest] = Outcome()
        elif tag == "pass":
            level, _, output = rest.partition(" ")
            current.passes.append((int(level, 16), bytes.fromhex(output)))
        elif tag == "dir":
            current.dirs.add(dos_upper(from_hex(rest)))
        elif tag == "file":
            path, attribute, date, time_word, data = rest.split(" ")
            current.files[dos_upper(from_hex(path))] = (int(attribute, 16), int(date, 16), int(time_word, 16),
                                                     bytes.fromhex(data))
        elif tag == "outside":
            current.outside.append(from_hex(rest))
    return outcomes


def bed_outcome(build, data):
    """Outcome of one input in the bed, or the text of a run that went wrong."""
    tail, passes = options(data)
    outcome, given = Outcome(), {}
    for _ in range(passes):
        result = v86_meldor.run(build, data[1:], tail, files=given, keys=KEYS, disk_limit=DISK_BYTES)
        failures = result.end_failures()
        if failures:
            return "\n".join(failures)
        outcome.passes.append((result.exit_code, result.stdout))
        given = {path: f for path, f in result.files.items() if path.startswith("C:\\")}
        given.update({path: v86_run.File(attribute=v86_run.ATTRIBUTE_DIRECTORY) for path in result.dirs
                      if path.startswith("C:\\")})
    for path, f in result.on_drive("C").items():
        outcome.files[dos_upper(path)] = (f.attribute, f.date, f.time, f.data)
    outcome.dirs = {dos_upper(path[3:]) for path in result.dirs if path.startswith("C:\\")}
    return outcome


def differences(host, bed):
    found = ["made outside the working folder: %s" % path for path in host.outside]
    for n, ((host_level, host_output), (bed_level, bed_output)) in enumerate(zip(host.passes, bed.passes), 1):
        if host_output != bed_output:
            found.append("pass %d output:\n  host %r\n  bed  %r" % (n, host_output, bed_output))
        if host_level != bed_level:
            found.append("pass %d exit level: host %d, bed %d" % (n, host_level, bed_level))
    if host.dirs != bed.dirs:
        found.append("directories: host only %s, bed only %s" % (sorted(host.dirs - bed.dirs),
                                                                 sorted(bed.dirs - host.dirs)))
    for path in sorted(set(host.files) | set(bed.files)):
        if host.files.get(path) != bed.files.get(path):
            show = lambda f: None if f is None else (hex(f[0]), hex(f[1]), hex(f[2]), f[3][:40])  # noqa: E731
            found.append("%s: host %s, bed %s" % (path, show(host.files.get(path)), show(bed.files.get(path))))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sample", type=int, default=300, help="inputs to run, picked at random (fixed seed)")
    parser.add_argument("--jobs", type=int, default=4, help="bed runs at a time")
    parser.add_argument("build")
    parser.add_argument("corpus")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    v86_meldor.use_utc()
    names = sorted(name for name in os.listdir(args.corpus) if os.path.getsize(os.path.join(args.corpus, name)))
    names = sorted(random.Random(18).sample(names, min(args.sample, len(names))))
    inputs = [os.path.join(args.corpus, name) for name in names]
    host = host_outcomes(build, inputs)

    def run_in_bed(path):
        with open(path, "rb") as f:
            return bed_outcome(build, f.read())

    with ThreadPoolExecutor(args.jobs) as pool:
        bed = dict(zip(inputs, pool.map(run_in_bed, inputs)))
    failed = 0
    for path in inputs:
        if isinstance(bed[path], str):
            found = ["the bed run went wrong: " + bed[path]]
        else:
            found = differences(host[path], bed[path])
        if found:
            failed += 1
            print("FAIL %s\n  %s" % (os.path.basename(path), "\n  ".join(found)))
    print("%d inputs compared, %d differ" % (len(inputs), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
