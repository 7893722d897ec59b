#!/usr/bin/env python3
"""Peak memory of meldor-pack create on every core, as GNU time reports it.

Usage: memory_test.py BUILD TIME"""

import os
import subprocess
import sys
import tempfile
import unittest

BUILD = None
TIME = None
MB = 1 << 20


def peak_kb(args, cwd):
    """Runs meldor-pack under GNU time, which starts it from a process of
    its own small size; meldor-pack's largest resident set in KB."""
    report = os.path.join(cwd, "peak.txt")
    subprocess.run([TIME, "-f", "%M", "-o", report, os.path.join(BUILD, "meldor-pack")] + args, cwd=cwd,
                   stdout=subprocess.DEVNULL, check=True, timeout=120)
    with open(report) as f:
        return int(f.read().split()[-1])


# The package, written by a process of its own.
WRITE_PACKAGE = """
import os, random, sys
MB = 1 << 20
package, largest = sys.argv[1], int(sys.argv[2])
os.mkdir(package)
rng = random.Random(1)
# Noise is stored after both methods were tried on it; many text files
# wait for a core while it is packed. On 16 cores at once they would take
# some 300 MB.
with open(os.path.join(package, "NOISE.BIN"), "wb") as f:
    f.write(rng.randbytes(largest))
words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))) for _ in range(3000)]
for number in range(24):
    text = bytearray()
    while len(text) < 3 * MB:
        text += b" ".join(rng.choice(words) for _ in range(12)) + b"\\r\\n"
    with open(os.path.join(package, "T%02d.TXT" % number), "wb") as f:
        f.write(text[:3 * MB])
"""


class Memory(unittest.TestCase):
    def test_create_stays_within_its_memory_budget(self):
        # Files begin while those in work need at most 128 MB (no file needs
        # more on its own), whatever the jobs.
        with tempfile.TemporaryDirectory() as work:
            largest = 12 * MB
            subprocess.run([sys.executable, "-c", WRITE_PACKAGE, os.path.join(work, "PKG"), str(largest)], check=True,
                           timeout=120)
            with open(os.path.join(work, "TINY.TXT"), "wb") as f:
                f.write(b"x")

            base = peak_kb(["create", "-q", "--raw", "TINY.SFX", "TINY.TXT"], work)
            peak = peak_kb(["create", "-q", "--raw", "-j", "16", "PKG.SFX", "PKG"], work)
            self.assertLessEqual((peak - base) * 1024, 128 * MB,
                                 "%d KB above the %d KB of a tiny kit" % (peak - base, base))


if __name__ == "__main__":
    BUILD = os.path.abspath(sys.argv.pop(1))
    TIME = sys.argv.pop(1)
    unittest.main()
