#!/usr/bin/env python3
"""Times the host extractor against common tools in one hyperfine run.

    tests/bench/host_speed.py BUILD [--scale F] [--runs N] [--compare OTHER_BUILD]

Builds a package from files of this machine (8 MB of C headers, 8 MB of ELF
code, 2 MB of gzip files, times F), packs it into a stored, a method 10 and a
method 11 kit with BUILD's meldor-pack and meldor, makes a zip -9
self-extractor (unzipsfx) and a gzip -9 tar of the same files, checks that
every kit extracts to the package, then times extracting each kit, the
UnZipSFX archive, `gzip -d` of the tar and `cp -r` of the package, and a kit
whose one small entry follows 8 MB (times F) of damage, and prints the ratios
that matter. With --compare, the kits are also joined with
OTHER_BUILD's meldor (an older build, say) and timed in the same run."""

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

METHODS = ["stored", "10", "11"]
ENTRY_HEADER_SIZE = 29


def run(command, **kwargs):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, **kwargs)


def make_kits(build, work, package, label, stub):
    """Kits of every method with `stub` as their program; {method: kit path}."""
    kits = {}
    for method in METHODS:
        raw = os.path.join(work, "M%s.RAW" % method)
        if not os.path.exists(raw):
            run([os.path.join(build, "meldor-pack"), "create", "--raw", "--method", method, raw, package])
        kit = os.path.join(work, "%s_M%s.EXE" % (label, method))
        run([os.path.join(build, "meldor-pack"), "join", stub, raw, "-o", kit])
        kits[method] = kit
    return kits


def damaged_kit(build, work, scale):
    """A kit of two small stored files with damage between them: random bytes
    in which no 0x1A starts a valid header (each is followed by method 0xFF).
    Returns the kit, its package and the bytes of damage."""
    package = os.path.join(work, "SMALL")
    os.mkdir(package)
    first = b"before the damage\r\n"
    for name, text in [("A.TXT", first), ("B.TXT", b"after the damage\r\n")]:
        with open(os.path.join(package, name), "wb") as f:
            f.write(text)
    raw = os.path.join(work, "SMALL.RAW")
    run([os.path.join(build, "meldor-pack"), "create", "--raw", "--method", "stored", raw, package])
    damage = bytearray(random.Random(1).randbytes(int(8 * scale * bench_package.MB)))
    damage[0] = 0
    for at in range(len(damage) - 1):
        if damage[at] == 0x1A:
            damage[at + 1] = 0xFF
    with open(raw, "rb") as f:
        archive = f.read()
    after_first = ENTRY_HEADER_SIZE + len(first)
    with open(raw, "wb") as f:
        f.write(archive[:after_first] + damage + archive[after_first:])
    kit = os.path.join(work, "DAMAGED.EXE")
    run([os.path.join(build, "meldor-pack"), "join", os.path.join(build, "meldor"), raw, "-o", kit])
    return kit, package, len(damage)


def extract_kit(kit):
    # /W: the output folder is emptied before each run anyway; /P: the kinds'
    # folders; /N: no question.
    return "cd out && %s /W /P /N > /dev/null" % kit


def check_same(package, out):
    result = subprocess.run(["diff", "-r", "-q", package, out], stdout=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.exit("extraction differs from the package:\n" + result.stdout)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", help="build folder with meldor and meldor-pack")
    parser.add_argument("--scale", type=float, default=1.0, help="package size factor (1 = 18 MB)")
    parser.add_argument("--runs", type=int, default=10, help="hyperfine runs per command")
    parser.add_argument("--compare", help="another build folder whose meldor is timed beside")
    args = parser.parse_args()
    build = os.path.abspath(args.build)

    work = tempfile.mkdtemp(prefix="meldor-bench.")
    try:
        package = os.path.join(work, "PKG")
        sizes = bench_package.write_package(package, 8 * args.scale, 8 * args.scale, 2 * args.scale)
        print("package: " + ", ".join("%s %.1f MB" % (kind, size / bench_package.MB) for kind, size in sizes.items()))

        builds = {"meldor": build}
        if args.compare:
            builds["other"] = os.path.abspath(args.compare)
        commands = []
        for label, folder in builds.items():
            kits = make_kits(build, work, package, label, os.path.join(folder, "meldor"))
            for method in METHODS:
                shutil.rmtree(os.path.join(work, "out"), ignore_errors=True)
                os.mkdir(os.path.join(work, "out"))
                subprocess.run(extract_kit(kits[method]), shell=True, check=True, cwd=work)
                check_same(package, os.path.join(work, "out"))
                commands.append(("%s %s" % (label, method), extract_kit(kits[method])))

        kit, small, damage = damaged_kit(build, work, args.scale)
        shutil.rmtree(os.path.join(work, "out"))
        os.mkdir(os.path.join(work, "out"))
        # The damage is reported and ends the run with exit level 1.
        damaged_run = extract_kit(kit) + " || [ $? -eq 1 ]"
        subprocess.run(damaged_run, shell=True, check=True, cwd=work)
        check_same(small, os.path.join(work, "out"))
        commands.append(("damaged", damaged_run))

        run(["zip", "-9", "-r", "-q", "PKG.ZIP", "PKG"], cwd=work)
        with open(os.path.join(work, "PKG.SFX"), "wb") as sfx:
            for part in [shutil.which("unzipsfx"), os.path.join(work, "PKG.ZIP")]:
                with open(part, "rb") as f:
                    shutil.copyfileobj(f, sfx)
        os.chmod(os.path.join(work, "PKG.SFX"), 0o755)
        run(["zip", "-A", "-q", "PKG.SFX"], cwd=work)
        run("tar -cf - PKG | gzip -9 > PKG.TGZ", shell=True, cwd=work)
        commands += [
            ("unzipsfx", "cd out && ../PKG.SFX -qq -o"),
            ("gzip -d", "gzip -dc PKG.TGZ > out/PKG.TAR"),
            ("cp -r", "cp -r PKG out/"),
        ]

        report = os.path.join(work, "hyperfine.json")
        hyperfine = ["hyperfine", "--warmup", "1", "--runs", str(args.runs),
                     "--prepare", "rm -rf out && mkdir out", "--export-json", report]
        for name, command in commands:
            hyperfine += ["--command-name", name, command]
        subprocess.run(hyperfine, check=True, cwd=work)

        with open(report) as f:
            mean = {r["command"]: r["mean"] for r in json.load(f)["results"]}
        print()
        for name, _ in commands:
            print("%-16s %8.1f ms" % (name, mean[name] * 1000))
        print()
        print("method 11 kit / unzipsfx: %.2f (target at most 0.5)" % (mean["meldor 11"] / mean["unzipsfx"]))
        print("stored kit / cp -r:       %.2f (target at most 2)" % (mean["meldor stored"] / mean["cp -r"]))
        print("method 11 kit / gzip -d:  %.2f" % (mean["meldor 11"] / mean["gzip -d"]))
        print("damaged kit: %.0f ms for %.1f MB of damage, scanned twice (the pre-pass and the entry walk)" % (
            mean["damaged"] * 1000, damage / bench_package.MB))
        if args.compare:
            for method in METHODS:
                print("method %-6s other / meldor: %.2f" % (method, mean["other " + method] / mean["meldor " + method]))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
