#!/usr/bin/env python3
"""Times meldor-pack convert and test against extract, zip and many calls,
in one hyperfine run each.

    tests/bench/convert_speed.py BUILD [--scale F] [--runs N] [--kits N]

Makes the bench package (8 MB of C headers, 8 MB of ELF code, 2 MB of gzip
files, times F) into a kit with BUILD's meldor-pack, then times, in one run:
`extract` of the kit into a folder, `convert` of it to a .tar and to a .zip,
and `zip -6 -r` of the extracted files. Then makes N small kits (one to four
files of a few KB each) and times `test` of all of them in one call against
one call per kit. Prints the ratios that matter: convert to .tar over
extract, convert to .zip over zip -6, and N calls over one."""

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


def run(command, **kwargs):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, **kwargs)


def hyperfine(work, runs, prepare, commands):
    """{name: mean seconds} of `commands` ({name: shell command}) in one run."""
    report = os.path.join(work, "hyperfine.json")
    line = ["hyperfine", "--warmup", "1", "--runs", str(runs), "--export-json", report]
    if prepare:
        line += ["--prepare", prepare]
    for name, command in commands.items():
        line += ["--command-name", name, command]
    subprocess.run(line, check=True, cwd=work)
    with open(report) as f:
        return {result["command"]: result["mean"] for result in json.load(f)["results"]}


def small_kits(pack, work, count):
    """`count` small kits in work/KITS; returns their names there."""
    folder = os.path.join(work, "KITS")
    os.mkdir(folder)
    source = os.path.join(work, "SMALLPKG")
    random_bytes = random.Random(25)
    names = []
    for number in range(count):
        shutil.rmtree(source, ignore_errors=True)
        os.mkdir(source)
        for file in range(1 + number % 4):
            text = b"".join(b"line %d of file %d in kit %d\r\n" % (line, file, number)
                            for line in range(random_bytes.randint(20, 200)))
            with open(os.path.join(source, "F%d.TXT" % file), "wb") as f:
                f.write(text)
        name = "K%04d.EXE" % number
        run([pack, "create", "-q", os.path.join(folder, name), source])
        names.append(name)
    return folder, names


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--scale", type=float, default=1.0, help="size of the package, 1 = 18 MB")
    parser.add_argument("--runs", type=int, default=10, help="hyperfine runs per command")
    parser.add_argument("--kits", type=int, default=300, help="small kits tested")
    args = parser.parse_args()
    pack = os.path.abspath(os.path.join(args.build, "meldor-pack"))
    work = tempfile.mkdtemp(prefix="convert-speed.")
    try:
        package = os.path.join(work, "PACKAGE")
        sizes = bench_package.write_package(package, 8 * args.scale, 8 * args.scale, 2 * args.scale)
        print("package: " + ", ".join("%s %.1f MB" % (kind, size / bench_package.MB) for kind, size in sizes.items()))
        kit = os.path.join(work, "SETUP.EXE")
        run([pack, "create", "-q", kit, package])
        # The extracted files that zip -6 packs, made once and kept.
        files = os.path.join(work, "FILES")
        run([pack, "extract", "-q", kit, "-d", files])
        mean = hyperfine(work, args.runs, "rm -rf OUT out.tar out.zip zip6.zip", {
            "extract": "%s extract -q SETUP.EXE -d OUT" % pack,
            "convert .tar": "%s convert -q SETUP.EXE out.tar" % pack,
            "convert .zip": "%s convert -q SETUP.EXE out.zip" % pack,
            "zip -6": "cd FILES && zip -6 -q -r ../zip6.zip .",
        })
        print("convert to .tar / extract: %.2f (at most 1.3)" % (mean["convert .tar"] / mean["extract"]))
        print("convert to .zip / zip -6 of the extracted files: %.2f" % (mean["convert .zip"] / mean["zip -6"]))

        folder, names = small_kits(pack, work, args.kits)
        listed = " ".join(names)
        mean = hyperfine(folder, args.runs, None, {
            "one call": "%s test -q %s" % (pack, listed),
            "a call per kit": "for kit in %s; do %s test -q $kit || exit 1; done" % (listed, pack),
        })
        print("test of %d kits, a call per kit / one call: %.1f (at least 3)"
              % (args.kits, mean["a call per kit"] / mean["one call"]))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
