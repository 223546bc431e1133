"""Runs a driver on the cases' input lines and compares its answers with the expected ones."""
import subprocess
import sys


def check(driver, cases, seed):
    proc = subprocess.run([driver], input="\n".join(line for line, _ in cases) + "\n",
                          capture_output=True, text=True, check=True)
    got = proc.stdout.split("\n")
    failures = 0
    for (line, want), have in zip(cases, got):
        if have != want:
            failures += 1
            if failures <= 20:
                print("FAIL %s\n  want %s\n  got  %s" % (line, want, have))
    if len(got) < len(cases):
        failures += 1
        print("FAIL the driver answered %d of %d lines" % (len(got), len(cases)))
    if failures:
        print("%d failures (seed %d)" % (failures, seed))
        sys.exit(1)
    print("%d passed, 0 failed" % len(cases))
