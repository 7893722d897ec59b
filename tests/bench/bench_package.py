"""Benchmark data from files of this machine: C headers, ELF code and gzip
files, gathered in a fixed order so that every run on the same machine
measures the same bytes."""

import gzip
import itertools
import os
import sys

MB = 1 << 20


def _files_under(roots, accept):
    for root in roots:
        for folder, subfolders, names in os.walk(root):
            subfolders.sort()
            for name in sorted(names):
                path = os.path.join(folder, name)
                if os.path.isfile(path) and not os.path.islink(path) and accept(path):
                    yield path


def _is_elf(path):
    try:
        with open(path, "rb") as f:
            return f.read(4) == b"\x7fELF"
    except OSError:
        return False


def _contents(paths):
    for path in paths:
        try:
            with open(path, "rb") as f:
                yield f.read()
        except OSError:
            continue


def _take(contents, budget, what):
    """Pieces from the start of `contents` that make up `budget` bytes (the last one cut)."""
    kept = []
    total = 0
    for data in contents:
        if total >= budget:
            return kept
        if data:
            kept.append(data[:budget - total])
            total += len(kept[-1])
    if total < budget:
        sys.exit("fewer than %d bytes of %s on this machine" % (budget, what))
    return kept


def _headers():
    return _contents(_files_under(["/usr/include"], lambda path: path.endswith(".h")))


def c_headers(budget):
    return _take(_headers(), budget, "C headers under /usr/include")


def elf_code(budget):
    return _take(_contents(_files_under(["/usr/bin", "/usr/lib"], _is_elf)), budget, "ELF code under /usr")


def gzip_files(budget):
    found = _contents(_files_under(["/usr/share/doc", "/usr/share/man"], lambda path: path.endswith(".gz")))
    # A machine without documentation: headers compressed here make up the rest.
    made = (gzip.compress(data, 9, mtime=0) for data in _headers())
    return _take(itertools.chain(found, made), budget, "gzip files")


def write_package(package, headers_mb, code_mb, gzip_mb):
    """A package of the three kinds, each in a folder of its own under DOS
    names (HEADERS\\H0001.H, CODE\\E0001.ELF, GZIP\\G0001.GZ); {kind: bytes}."""
    kinds = [("C headers", "HEADERS", "H", "H", c_headers, headers_mb),
             ("ELF code", "CODE", "E", "ELF", elf_code, code_mb),
             ("gzip files", "GZIP", "G", "GZ", gzip_files, gzip_mb)]
    sizes = {}
    for kind, folder, prefix, extension, gather, megabytes in kinds:
        os.makedirs(os.path.join(package, folder))
        pieces = gather(int(megabytes * MB))
        for number, data in enumerate(pieces, 1):
            with open(os.path.join(package, folder, "%s%04d.%s" % (prefix, number, extension)), "wb") as f:
                f.write(data)
        sizes[kind] = sum(len(data) for data in pieces)
    return sizes
