#!/usr/bin/python3
# Writes the expected results of permutations and sortOn, computed by Python's own itertools and
# sorted, for the tests to compare with. Run from this directory; the output is committed.
import itertools
import random

rng = random.Random(12)
with open("permutations.txt", "w") as out:
    for n in range(0, 8):
        xs = [rng.randrange(0, 5) for _ in range(n)]
        out.write("list " + " ".join(map(str, xs)) + "\n")
        for p in sorted(itertools.permutations(xs)):
            out.write("perm " + " ".join(map(str, p)) + "\n")
with open("sorton.txt", "w") as out:
    for n in [1, 2, 7, 50, 300]:
        xs = [rng.randrange(-20, 20) for _ in range(n)]
        # key: the value modulo 5, so that keys repeat; stable order among equal keys
        out.write("list " + " ".join(map(str, xs)) + "\n")
        out.write("sorted " + " ".join(map(str, sorted(xs, key=lambda x: x % 5))) + "\n")
