#!/usr/bin/env python3
"""Prints the id of every test in a unittest script, Class.method, one a line,
as unittest's loader finds them. Exits 1 when the script cannot be loaded.

Usage: list_unittests.py SCRIPT"""

import importlib.util
import os
import sys
import unittest


def tests_in(suite):
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            yield from tests_in(test)
        else:
            yield test


def main():
    script = os.path.abspath(sys.argv[1])
    name = os.path.splitext(os.path.basename(script))[0]
    sys.path.insert(0, os.path.dirname(script))
    location = importlib.util.spec_from_file_location(name, script)
    module = importlib.util.module_from_spec(location)
    location.loader.exec_module(module)
    loader = unittest.TestLoader()
    found = list(tests_in(loader.loadTestsFromModule(module)))
    if loader.errors or not found:
        sys.stderr.write("".join(loader.errors) or "%s: no tests found\n" % script)
        return 1
    for test in found:
        print(test.id()[len(name) + 1:])
    return 0


if __name__ == "__main__":
    sys.exit(main())
