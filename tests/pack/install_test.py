#!/usr/bin/env python3
"""`cmake --install` of a build into a scratch prefix: the programs, the DOS
programs and the manual pages land in place, and the installed meldor-pack
makes a DOS kit and a host kit (with the meldor installed beside it) that
test clean.

usage: install_test.py BUILD_DIR"""

import os
import shutil
import subprocess
import sys
import tempfile

INSTALLED = ["bin/meldor-pack", "bin/meldor", "bin/askyn", "share/man/man1/meldor-pack.1", "share/man/man1/meldor.1",
             "share/man/man1/askyn.1", "share/doc/meldor/copyright"]
INSTALLED_DOS = ["share/meldor/MELDOR.EXE", "share/meldor/ASKYN.EXE"]
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PACKAGE = os.path.join(SOURCE, "examples", "package")


def copyright_failures(path):
    """The Debian copyright file: machine-readable, the zlib licence with the terms of LICENSE word for word."""
    with open(path) as f:
        text = f.read()
    with open(os.path.join(SOURCE, "LICENSE")) as f:
        holder, terms = f.read().strip().split("\n\n", 1)
    failures = []
    paragraphs = text.split("\n\n")
    if not paragraphs[0].startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"):
        failures.append("copyright: no Format line first")
    files = dict(line.split(": ", 1) for line in paragraphs[1].splitlines())
    if files != {"Files": "*", "Copyright": holder.replace("Copyright (c) ", ""), "License": "Zlib"}:
        failures.append("copyright: Files paragraph %r" % files)
    licence = paragraphs[2].splitlines()
    body = "\n".join("" if line == " ." else line[1:] for line in licence[1:])
    if licence[0] != "License: Zlib" or body != terms:
        failures.append("copyright: the licence paragraph is not the terms of LICENSE:\n" + paragraphs[2])
    return failures


def run(*command, **options):
    return subprocess.run(list(command), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120, **options)


def main():
    build = os.path.abspath(sys.argv[1])
    prefix = tempfile.mkdtemp(prefix="meldor-install-")
    failures = []
    try:
        installed = run("cmake", "--install", build, "--prefix", prefix)
        if installed.returncode != 0:
            sys.exit("cmake --install failed:\n" + installed.stdout.decode(errors="replace"))
        wanted = INSTALLED + (INSTALLED_DOS if os.path.exists(os.path.join(build, "dos", "MELDOR.EXE")) else [])
        failures += ["%s is not installed" % name for name in wanted if not os.path.isfile(os.path.join(prefix, name))]
        if os.path.isfile(os.path.join(prefix, "share/doc/meldor/copyright")):
            failures += copyright_failures(os.path.join(prefix, "share/doc/meldor/copyright"))
        for name in ("meldor-pack", "meldor", "askyn"):
            if not os.access(os.path.join(prefix, "bin", name), os.X_OK):
                failures.append("bin/%s is not executable" % name)
        tool = os.path.join(prefix, "bin", "meldor-pack")
        kinds = [("HOST.EXE", ["--host"])]
        if "share/meldor/MELDOR.EXE" in wanted:
            kinds.append(("DOS.EXE", []))
        for kit, options in kinds:
            out = os.path.join(prefix, kit)
            for step in ([tool, "create", "-q", *options, out, PACKAGE], [tool, "test", out]):
                result = run(*step)
                if result.returncode != 0:
                    failures.append("%s: exit %d\n%s" % (" ".join(step[1:3]), result.returncode,
                                                         result.stdout.decode(errors="replace")))
        if "share/meldor/MELDOR.EXE" in wanted and os.path.exists(os.path.join(prefix, "DOS.EXE")):
            with open(os.path.join(prefix, "DOS.EXE"), "rb") as kit:
                if kit.read(2) != b"MZ":
                    failures.append("the DOS kit is no MZ program")
    finally:
        shutil.rmtree(prefix)
    for failure in failures:
        print("FAIL " + failure)
    if not failures:
        print("ok   install")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
