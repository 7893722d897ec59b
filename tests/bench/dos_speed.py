#!/usr/bin/env python3
"""DOS speed of MELDOR.EXE as DOSBox instructions per output byte.

With `cycles=fixed N` DOSBox runs about N instructions per emulated
millisecond and keeps emulated time in step with the clock, so

    (time of a run - time of an empty run) x N x 1000 / bytes written

counts the instructions the program spent per byte it wrote. The data is
1 MB of C headers (from /usr/include) and 1 MB of ELF code (from /usr/bin),
packed into one kit per method with the DOS stub; each kit is extracted into
an empty folder, checked against the data, and timed (the best of --repeat
runs). Every DOSBox run is bounded by --timeout.

usage: dos_speed.py BUILD_DIR [--megabytes M] [--cycles N] [--repeat R]
                    [--timeout S] [--methods stored,10,11]"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dos16"))
sys.path.insert(0, HERE)

import bench_package  # noqa: E402
import dosbox_session  # noqa: E402


def sample_files(megabytes):
    size = int(megabytes * bench_package.MB)
    return {
        "HEADERS.TXT": b"".join(bench_package.c_headers(size)),
        "CODE.BIN": b"".join(bench_package.elf_code(size)),
    }


def timed_session(work, programs, commands, cycles, timeout):
    start = time.monotonic()
    codes = dosbox_session.run(work, programs, commands, cycles="fixed %d" % cycles, timeout=timeout)
    return time.monotonic() - start, codes


def measure(build, method, files, package, args):
    root = tempfile.mkdtemp(prefix="meldor-speed-")
    try:
        work, programs = os.path.join(root, "work"), os.path.join(root, "programs")
        os.mkdir(work)
        os.mkdir(programs)
        kit = os.path.join(programs, "SETUP.EXE")
        subprocess.run([os.path.join(build, "meldor-pack"), "create", "--stub", os.path.join(build, "dos", "MELDOR.EXE"),
                        "--method", method, kit, package], check=True, stdout=subprocess.DEVNULL)
        best = None
        for _ in range(args.repeat):
            for name in os.listdir(work):
                os.unlink(os.path.join(work, name))
            seconds, codes = timed_session(work, programs, [r"D:\SETUP.EXE /N /W > D:\OUT.TXT"], args.cycles,
                                           args.timeout)
            if codes != [0]:
                sys.exit("dos_speed: method %s: exit code %r (output: %r)" % (
                    method, codes[0], open(os.path.join(programs, "OUT.TXT"), "rb").read()[-200:]))
            for name, data in files.items():
                with open(os.path.join(work, name), "rb") as f:
                    if f.read() != data:
                        sys.exit("dos_speed: method %s: %s differs from the packed data" % (method, name))
            best = seconds if best is None else min(best, seconds)
        return best
    finally:
        shutil.rmtree(root)


def empty_run(args):
    root = tempfile.mkdtemp(prefix="meldor-speed-")
    try:
        best = None
        for _ in range(args.repeat):
            seconds, _ = timed_session(root, root, [], args.cycles, args.timeout)
            best = seconds if best is None else min(best, seconds)
        return best
    finally:
        shutil.rmtree(root)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("--megabytes", type=float, default=1.0, help="of each kind of data (default 1)")
    parser.add_argument("--cycles", type=int, default=20000, help="DOSBox's fixed cycles (default 20000)")
    parser.add_argument("--repeat", type=int, default=1, help="runs per figure, the fastest counts (default 1)")
    parser.add_argument("--timeout", type=int, default=120, help="seconds a DOSBox run may take (default 120)")
    parser.add_argument("--methods", default="stored,10,11")
    args = parser.parse_args()
    build = os.path.abspath(args.build)

    files = sample_files(args.megabytes)
    total = sum(len(data) for data in files.values())
    package = tempfile.mkdtemp(prefix="meldor-speed-data-")
    try:
        for name, data in files.items():
            with open(os.path.join(package, name), "wb") as f:
                f.write(data)
        empty = empty_run(args)
        print("empty run %.2f s; %d bytes per kit; cycles fixed %d" % (empty, total, args.cycles))
        for method in args.methods.split(","):
            seconds = measure(build, method, files, package, args)
            per_byte = (seconds - empty) * args.cycles * 1000 / total
            print("%-6s %6.1f instructions per byte (%.2f s)" % (method, per_byte, seconds))
    finally:
        shutil.rmtree(package)
    return 0


if __name__ == "__main__":
    sys.exit(main())
