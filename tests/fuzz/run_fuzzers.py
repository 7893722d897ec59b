#!/usr/bin/env python3
"""Runs every fuzzer of tests/fuzz at once, each on one core for the same
time, starting from its kept corpus (tests/fuzz/corpus/NAME) and from what
earlier runs in the same build folder found (BUILD/fuzz-corpus/NAME).
Prints, per fuzzer, the runs, the runs a second and libFuzzer's coverage
(cov: edges, ft: features); fails when a fuzzer finds a fault (the input is
kept as BUILD/fuzz-artifacts/NAME-crash-...) or does not end in time.

--keep merges the kept corpus and the new finds back into
tests/fuzz/corpus/NAME, minimised by libFuzzer to inputs that together reach
every edge reached (hit counts aside, which keeps the corpus small), so that
the next runs start where this one got to; commit the result.

usage: run_fuzzers.py [--seconds N] [--keep] BUILD_DIR"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
KEPT = os.path.join(HERE, "corpus")
# The largest input each fuzzer is given. The extractor's inputs of a few
# kilobytes hold many entries and records and still run at thousands a
# second; the resynchronisation fuzzer needs a few of its buffers.
MAX_LEN = 4096
LONGER_MAX_LEN = {"fuzz_resync": 6000}
# A run that reports no progress for this long beyond its time has hung.
GRACE_SECONDS = 120


def fuzzer_names():
    """Every fuzzer of this folder: each fuzz_NAME.cpp that defines libFuzzer's entry."""
    names = []
    for file in sorted(os.listdir(HERE)):
        if file.startswith("fuzz_") and file.endswith(".cpp"):
            with open(os.path.join(HERE, file)) as source:
                if "LLVMFuzzerTestOneInput" in source.read():
                    names.append(file[:-len(".cpp")])
    return names


def fuzzer_command(build, name, *arguments):
    return [os.path.join(build, name), "-max_len=%d" % LONGER_MAX_LEN.get(name, MAX_LEN), "-timeout=10",
            "-rss_limit_mb=2048"] + list(arguments)


def start(build, name, seconds):
    work = os.path.join(build, "fuzz-corpus", name)
    kept = os.path.join(KEPT, name)
    artifacts = os.path.join(build, "fuzz-artifacts")
    for folder in (work, kept, artifacts):
        os.makedirs(folder, exist_ok=True)
    log = open(os.path.join(build, "fuzz-%s.log" % name), "w+")
    command = fuzzer_command(build, name, "-max_total_time=%d" % seconds, "-print_final_stats=1",
                             "-artifact_prefix=%s/%s-" % (artifacts, name), work, kept)
    return subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT), log


def summary(text):
    """Runs, runs a second, cov and ft of the last status line of a log."""
    status = [line for line in text.splitlines() if re.match(r"#\d+\s", line) and "cov:" in line]
    if not status:
        return "no status line"
    fields = dict(re.findall(r"(\w+/?\w*): (\d+)", status[-1]))
    runs = re.match(r"#(\d+)", status[-1]).group(1)
    return "%s runs, %s a second, cov %s, ft %s, corpus %s" % (runs, fields.get("exec/s"), fields.get("cov"),
                                                               fields.get("ft"), fields.get("corp"))


def keep(build, name):
    """Merges the kept corpus and the new finds, minimised, into the kept corpus."""
    kept = os.path.join(KEPT, name)
    merged = tempfile.mkdtemp(prefix="corpus-%s-" % name, dir=build)
    subprocess.run(fuzzer_command(build, name, "-merge=1", "-use_counters=0", merged, kept,
                                  os.path.join(build, "fuzz-corpus", name)),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    shutil.rmtree(kept)
    shutil.move(merged, kept)
    files = os.listdir(kept)
    size = sum(os.path.getsize(os.path.join(kept, f)) for f in files)
    print("%s: kept %d inputs, %d bytes" % (name, len(files), size))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=int, default=240)
    parser.add_argument("--keep", action="store_true", help="merge the finds into the kept corpora")
    parser.add_argument("build")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    names = fuzzer_names()
    runs = {name: start(build, name, args.seconds) for name in names}
    failed = False
    for name, (process, log) in runs.items():
        try:
            code = process.wait(timeout=args.seconds + GRACE_SECONDS)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            code = "killed: no end in time"
        log.seek(0)
        text = log.read()
        log.close()
        print("%s: %s" % (name, summary(text)))
        if code != 0:
            failed = True
            print("%s failed (%s):\n%s" % (name, code, "\n".join(text.splitlines()[-60:])))
    if failed:
        return 1
    if args.keep:
        for name in names:
            keep(build, name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
