#!/usr/bin/env python3
"""Times meldor-pack create --method 11 against zip -9 -r, in one hyperfine
run each, for the three ways a kit is made.

    tests/bench/pack_speed.py BUILD [--compare OTHER_BUILD] [--runs N] [--core C]
                              [--only small,one,all]

small: 1,000 files of 200 to 2,000 bytes (words of C headers), create and
zip both pinned to core C, so that the figure is the cost per file.
one:   the bench package (8 MB of C headers, 8 MB of ELF code, 2 MB of gzip
       files), create -j 1 and zip both pinned to core C.
all:   the bench package, create with the default jobs on every core.
Prints each kit's size, its time over zip's, wall and processor (user and
system: the figure to trust on a loaded machine, where the wall time of a
pinned run waits for its core) and the peak memory of a run.
With --compare, OTHER_BUILD's meldor-pack (an older build, say) is timed in
the same runs."""

import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_package  # noqa: E402

DATE = "1995-12-31 23:59:58"
SMALL_FILES = 1000


def small_package(folder):
    os.makedirs(folder)
    words = b" ".join(bench_package.c_headers(256 * 1024)).split()
    pick = random.Random(35)
    for number in range(SMALL_FILES):
        size = pick.randint(200, 2000)
        text = bytearray()
        while len(text) < size:
            text += pick.choice(words) + (b"\r\n" if pick.random() < 0.1 else b" ")
        with open(os.path.join(folder, "F%04d.TXT" % number), "wb") as f:
            f.write(text[:size])


def peak_mb(command, cwd):
    report = os.path.join(cwd, "peak.txt")
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, "sh", "-c", command], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL)
    with open(report) as f:
        return int(f.read().split()[-1]) / 1024


def hyperfine(work, runs, commands):
    report = os.path.join(work, "hyperfine.json")
    line = ["hyperfine", "--warmup", "1", "--runs", str(runs), "--prepare", "rm -f OUT.EXE OUT.ZIP",
            "--export-json", report]
    for name, command in commands.items():
        line += ["--command-name", name, command]
    subprocess.run(line, check=True, cwd=work)
    with open(report) as f:
        return {result["command"]: (result["mean"], result["user"] + result["system"])
                for result in json.load(f)["results"]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", help="build folder with meldor-pack")
    parser.add_argument("--compare", help="another build folder whose meldor-pack is timed beside")
    parser.add_argument("--runs", type=int, default=5, help="hyperfine runs per command")
    parser.add_argument("--core", type=int, default=0, help="the core that pinned runs take")
    parser.add_argument("--only", default="small,one,all", help="which of small, one and all to run")
    args = parser.parse_args()
    builds = {"new": os.path.abspath(args.build)}
    if args.compare:
        builds["old"] = os.path.abspath(args.compare)

    work = tempfile.mkdtemp(prefix="meldor-pack-speed.")
    try:
        small_package(os.path.join(work, "SMALL"))
        bench_package.write_package(os.path.join(work, "PKG"), 8, 8, 2)
        pin = "taskset -c %d " % args.core
        cases = {"small": ("SMALL", pin, []), "one": ("PKG", pin, ["-j", "1"]), "all": ("PKG", "", [])}
        print("load average: %.1f %.1f %.1f on %d cores" % (os.getloadavg() + (os.cpu_count(),)))
        for case in args.only.split(","):
            folder, prefix, jobs = cases[case]
            commands = {}
            for label, build in builds.items():
                create = [os.path.join(build, "meldor-pack"), "create", "-q", "--method", "11", "--date", DATE] + jobs
                commands[label] = prefix + " ".join("'%s'" % part for part in create + ["OUT.EXE", folder])
            commands["zip -9"] = prefix + "zip -q -9 -r OUT.ZIP " + folder
            mean = hyperfine(work, args.runs, commands)
            print()
            print("%s (%s):" % (case, folder))
            for label, command in commands.items():
                memory = peak_mb("rm -f OUT.EXE OUT.ZIP && " + command, work)
                out = "OUT.ZIP" if label == "zip -9" else "OUT.EXE"
                wall, cpu = mean[label]
                print("  %-8s %8.1f ms %5.2f x zip  cpu %8.1f ms %5.2f x zip  %10d bytes  %6.1f MB peak" % (
                    label, wall * 1000, wall / mean["zip -9"][0], cpu * 1000, cpu / mean["zip -9"][1],
                    os.path.getsize(os.path.join(work, out)), memory))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
