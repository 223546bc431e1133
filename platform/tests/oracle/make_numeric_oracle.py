#!/usr/bin/python3
# Expected results of Integer arithmetic and of the conversions to Double, computed by Python's
# integers and fractions (float(Fraction) is correctly rounded). Run from this directory; the
# output is committed.
import random
import struct
from fractions import Fraction

rng = random.Random(2026)

def big(bits):
    v = rng.getrandbits(bits)
    return -v if rng.random() < 0.5 else v

with open("integers.txt", "w") as out:
    for _ in range(300):
        a = big(rng.choice([8, 40, 63, 64, 65, 130, 700]))
        b = big(rng.choice([8, 40, 63, 64, 65, 130, 300])) or 7
        q = abs(a) // abs(b) * (1 if (a >= 0) == (b >= 0) else -1)
        r = a - q * b
        s = rng.randrange(0, 130)
        from math import gcd
        out.write(" ".join(map(str, [a, b, a + b, a - b, a * b, q, r, a // b, a % b, gcd(a, b),
                                     s, a << s, a >> s, a & b, a | b, a ^ b])) + "\n")

def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]

with open("doubles.txt", "w") as out:
    for _ in range(300):
        m = big(rng.choice([10, 53, 54, 60, 120]))
        e = rng.randrange(-1200, 1000)
        try:
            v = float(Fraction(m) * Fraction(2) ** e)
        except OverflowError:
            v = float("inf") if m > 0 else float("-inf")
        out.write("encode %d %d %d\n" % (m, e, bits(v)))
    for _ in range(300):
        n = big(rng.choice([10, 60, 200]))
        d = abs(big(rng.choice([10, 60, 200]))) or 3
        try:
            v = float(Fraction(n, d))
        except OverflowError:
            v = float("inf") if n > 0 else float("-inf")
        out.write("ratio %d %d %d\n" % (n, d, bits(v)))
