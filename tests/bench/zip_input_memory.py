#!/usr/bin/env python3
"""Peak memory of meldor-pack create with a zip as its INPUT, as GNU time
reports it.

    tests/bench/zip_input_memory.py BUILD [--members N] [--size BYTES]

Makes a zip of N members (24) of BYTES (30,000,000) zero bytes each, about
0.8 MB deflated, and the same files as a folder, then prints the largest
resident set of `create` for: the zip with every member excluded, the zip
with none excluded, and the folder. A zip INPUT should cost what a folder
costs, however much its members expand to: under 128 MB for these runs."""

import argparse
import os
import subprocess
import sys
import tempfile
import zipfile

TIME = "/usr/bin/time"
LIMIT_MB = 128


def peak_mb(pack, args, cwd):
    """meldor-pack's largest resident set in MB, and its exit code."""
    report = os.path.join(cwd, "peak.txt")
    done = subprocess.run([TIME, "-f", "%M", "-o", report, pack] + args, cwd=cwd, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE)
    with open(report) as f:
        return int(f.read().split()[-1]) / 1024, done.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("--members", type=int, default=24)
    parser.add_argument("--size", type=int, default=30000000)
    args = parser.parse_args()
    pack = os.path.join(os.path.abspath(args.build), "meldor-pack")
    if not os.path.exists(TIME):
        sys.exit("needs GNU time (%s)" % TIME)
    with tempfile.TemporaryDirectory(prefix="meldor-zip-memory-") as work:
        zeros = bytes(args.size)
        folder = os.path.join(work, "PKG")
        os.mkdir(folder)
        with zipfile.ZipFile(os.path.join(work, "PKG.ZIP"), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
            for number in range(args.members):
                name = "Z%02d.BIN" % number
                archive.writestr(name, zeros)
                with open(os.path.join(folder, name), "wb") as f:
                    f.truncate(args.size)
        print("zip of %d members of %d zero bytes: %d bytes" % (args.members, args.size,
                                                             os.path.getsize(os.path.join(work, "PKG.ZIP"))))
        runs = [
            ("zip, every member excluded", ["create", "-q", "--raw", "A.ARC", "PKG.ZIP", "--exclude", "*.BIN",
                                            "NOTE.TXT"]),
            ("zip, none excluded", ["create", "-q", "--raw", "B.ARC", "PKG.ZIP"]),
            ("folder, none excluded", ["create", "-q", "--raw", "C.ARC", "PKG"]),
        ]
        with open(os.path.join(work, "NOTE.TXT"), "wb") as f:
            f.write(b"a file beside the zip, so that the kit is not empty\r\n")
        worst = 0
        for name, command in runs:
            peak, code = peak_mb(pack, command, work)
            worst = max(worst, peak)
            print("%-28s peak RSS %7.1f MB%s" % (name, peak, "" if code == 0 else "  (exit code %d)" % code))
        print("target: under %d MB: %s" % (LIMIT_MB, "met" if worst < LIMIT_MB else "NOT met"))


if __name__ == "__main__":
    main()
