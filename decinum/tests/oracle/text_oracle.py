#!/usr/bin/python3
# Checks the decimal text forms against Python's decimal module on random texts of the parser's
# grammar (signs, leading zeros, fractions, "e"/"E", exponent signs): the whole reading's
# coefficient and exponent equal Decimal(text).as_tuple(), unnormalised; Fixed and Exponent with
# k >= 1 decimals equal format(d, '.kf') and format(d, '.ke') after these differences: no "+" in
# our exponents, our zeros carry no sign, and zero in exponent form is "0.<k zeros>e0".
# Usage: text_oracle.py DRIVER [SEED] [COUNT]; the seed is printed on failure.
import random
import sys
from decimal import Decimal

import compare

driver = sys.argv[1]
seed = int(sys.argv[2]) if len(sys.argv) > 2 else random.randrange(1 << 32)
count = int(sys.argv[3]) if len(sys.argv) > 3 else 600
rng = random.Random(seed)


def digits(lo, hi):
    n = rng.randint(lo, hi)
    s = "".join(rng.choice("0123456789") for _ in range(n))
    if rng.random() < 0.2:
        s = "0" * rng.randint(1, 4) + s  # leading zeros
    if rng.random() < 0.1:
        s = "0" * len(s)
    return s


def text():
    t = rng.choice(["", "", "+", "-"]) + digits(1, 25)
    if rng.random() < 0.6:
        t += "." + digits(1, 25)
    if rng.random() < 0.6:
        t += rng.choice("eE") + rng.choice(["", "+", "-"]) + str(rng.randint(0, 400) if rng.random() < 0.9 else rng.randint(0, 10 ** 6))
    return t


def tuple_of(d):
    sign, ds, e = d.as_tuple()
    c = int("".join(map(str, ds)))
    return "%d %d" % (-c if sign else c, e)


def fixed_want(d, k):
    s = format(d, ".%df" % k)
    return s[1:] if d.is_zero() and s.startswith("-") else s


def exp_want(d, k):
    if d.is_zero():
        return "0." + "0" * k + "e0"
    return format(d, ".%de" % k).replace("+", "")


cases = []
for _ in range(count):
    t = text()
    d = Decimal(t)
    cases.append(("parse " + t, tuple_of(d)))
    small = abs(d.adjusted()) < 2000
    for k in (rng.randint(1, 4), rng.randint(1, 30)):
        if small:
            cases.append(("fixed %d %s" % (k, t), fixed_want(d, k)))
        cases.append(("exp %d %s" % (k, t), exp_want(d, k)))

compare.check(driver, cases, seed)
