#!/usr/bin/env python3
"""Memory and speed of meldor-pack reading kits: list, test and extract.

    tests/bench/kit_reading.py BUILD [--files N] [--file-mb M] [--runs R] [--compare OTHER_BUILD]

Packs N (32) files of M (8) MB of random bytes into a stored host kit
(256 MB), and the same at half the files, and prints the largest resident
set, as GNU time reports it, of `list`, `test` and `extract` of each, from
the file and from standard input: at most 48 MB and the same for both
sizes. Then, in one hyperfine run, times `list` against `test` of the large
kit (list at most 0.1 of test), and `extract` of the 18 MB bench package's
stored and method 11 host kits against the kits' own extraction (at most
1.2 times). With --compare, OTHER_BUILD's meldor-pack (an older build, say)
is measured beside on the same kits."""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_package  # noqa: E402

TIME = "/usr/bin/time"
LIMIT_MB = 48


def run(command, **kwargs):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, **kwargs)


def random_package(folder, files, file_mb):
    os.mkdir(folder)
    for number in range(files):
        with open(os.path.join(folder, "F%03d.BIN" % number), "wb") as f:
            f.write(os.urandom(file_mb * bench_package.MB))


def peak_mb(shell_command, cwd):
    """The largest resident set in MB of the meldor-pack in `shell_command`
    (its last process, after any `<` redirection), and its exit code."""
    report = os.path.join(cwd, "peak.txt")
    done = subprocess.run("%s -f %%M -o %s %s" % (TIME, report, shell_command), shell=True, cwd=cwd,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    with open(report) as f:
        return int(f.read().split()[-1]) / 1024, done.returncode


def memory_figures(packs, kits, work):
    """Peak RSS of every command of every meldor-pack on every kit."""
    commands = [
        ("list", "list {kit}"),
        ("test", "test {kit}"),
        ("extract", "extract -q --overwrite -d out {kit}"),
        ("list -", "list - < {kit}"),
        ("test -", "test - < {kit}"),
        ("extract -", "extract -q --overwrite -d out - < {kit}"),
    ]
    print("peak RSS in MB (at most %d):" % LIMIT_MB)
    print("%-10s %-10s" % ("", "") + "".join("%12s" % name for name, _ in commands))
    for label, pack in packs.items():
        for kit_name, kit in kits.items():
            row = []
            for _, command in commands:
                shutil.rmtree(os.path.join(work, "out"), ignore_errors=True)
                os.mkdir(os.path.join(work, "out"))
                mb, code = peak_mb(pack + " " + command.format(kit=kit), work)
                row.append("%9.1f%s" % (mb, "   " if code == 0 else " !%d" % code))
            print("%-10s %-10s" % (label, kit_name) + "".join("%12s" % cell for cell in row))


def host_kits(pack, build, work):
    """The bench package's stored and method 11 host kits: {method: kit}."""
    package = os.path.join(work, "PKG")
    bench_package.write_package(package, 8, 8, 2)
    kits = {}
    for method in ["stored", "11"]:
        kit = os.path.join(work, "PKG_M%s.EXE" % method)
        run([pack, "create", "--host", "--method", method, kit, package])
        kits[method] = kit
    return kits


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", help="build folder with meldor and meldor-pack")
    parser.add_argument("--files", type=int, default=32)
    parser.add_argument("--file-mb", type=int, default=8)
    parser.add_argument("--runs", type=int, default=5, help="hyperfine runs per command")
    parser.add_argument("--compare", help="another build folder whose meldor-pack is measured beside")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    pack = os.path.join(build, "meldor-pack")
    if not os.path.exists(TIME):
        sys.exit("needs GNU time at " + TIME)
    packs = {"meldor": pack}
    if args.compare:
        packs["other"] = os.path.join(os.path.abspath(args.compare), "meldor-pack")

    work = tempfile.mkdtemp(prefix="meldor-kit-reading.")
    try:
        kits = {}
        for files in [args.files // 2, args.files]:
            package = os.path.join(work, "R%d" % files)
            random_package(package, files, args.file_mb)
            kit = os.path.join(work, "R%d.EXE" % files)
            run([pack, "create", "--host", "--method", "stored", kit, package])
            shutil.rmtree(package)
            kits["%d MB" % (os.path.getsize(kit) // bench_package.MB)] = kit
        memory_figures(packs, kits, work)
        large = kits[list(kits)[-1]]

        speed_kits = host_kits(pack, build, work)
        commands = []
        for label, program in packs.items():
            commands += [("%s list" % label, "%s list %s > /dev/null" % (program, large)),
                         ("%s test" % label, "%s test %s > /dev/null" % (program, large))]
        for method, kit in speed_kits.items():
            # /W: out is emptied before each run anyway; /P: stored paths, as extract writes them; /N: no question.
            commands.append(("kit %s" % method, "cd out && %s /W /P /N > /dev/null" % kit))
            for label, program in packs.items():
                commands.append(("%s extract %s" % (label, method), "%s extract -q -d out %s" % (program, kit)))
        report = os.path.join(work, "hyperfine.json")
        hyperfine = ["hyperfine", "--warmup", "1", "--runs", str(args.runs),
                     "--prepare", "rm -rf out && mkdir out", "--export-json", report]
        for name, command in commands:
            hyperfine += ["--command-name", name, command]
        subprocess.run(hyperfine, check=True, cwd=work, stdout=subprocess.DEVNULL)
        with open(report) as f:
            mean = {r["command"]: r["mean"] for r in json.load(f)["results"]}
        print()
        for name, _ in commands:
            print("%-24s %9.1f ms" % (name, mean[name] * 1000))
        print()
        for label in packs:
            print("%s: list / test of the %s kit: %.3f (at most 0.1)" % (
                label, list(kits)[-1], mean["%s list" % label] / mean["%s test" % label]))
            for method in speed_kits:
                print("%s: extract / the kit's own, %s: %.2f (at most 1.2)" % (
                    label, method, mean["%s extract %s" % (label, method)] / mean["kit %s" % method]))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
