#!/usr/bin/python3
# Checks the decimal numbers against Python's decimal module (an exact context: full precision and
# exponent range) and fractions, on random values: coefficients to 40 digits, exponents
# -400..400. Usage: oracle.py DRIVER [SEED] [COUNT]; the seed is printed on failure.
import random
import struct
import sys
from decimal import (Context, Decimal, MAX_EMAX, MAX_PREC, MIN_EMIN, ROUND_CEILING, ROUND_DOWN,
                     ROUND_FLOOR, ROUND_HALF_EVEN, localcontext)
from fractions import Fraction

import compare

driver = sys.argv[1]
seed = int(sys.argv[2]) if len(sys.argv) > 2 else random.randrange(1 << 32)
count = int(sys.argv[3]) if len(sys.argv) > 3 else 400
rng = random.Random(seed)
exact = Context(prec=MAX_PREC, Emax=MAX_EMAX, Emin=MIN_EMIN)


def coefficient(max_digits=40):
    r = rng.random()
    if r < 0.05:
        return 0
    n = rng.randint(1, max_digits)
    c = rng.randrange(10 ** (n - 1), 10 ** n)
    if rng.random() < 0.2:
        c *= 10 ** rng.randint(1, 6)  # trailing zeros: the representation differs from normal
    return -c if rng.random() < 0.5 else c


def exponent(lo=-400, hi=400):
    r = rng.random()
    if r < 0.3:
        return rng.randint(-30, 30)
    return rng.randint(lo, hi)


def dec(c, e):
    return Decimal((0 if c >= 0 else 1, tuple(int(d) for d in str(abs(c))), e))


def pair(d):
    """(coefficient, exponent) of a Decimal as stored."""
    sign, digits, e = d.as_tuple()
    c = int("".join(map(str, digits)))
    return (-c if sign else c), e


def v(p, n):
    k = 0
    while n % p == 0:
        n //= p
        k += 1
    return k, n


def expansion(fr):
    """The finite expansion with the fewest fractional digits, or None."""
    k2, rest = v(2, fr.denominator)
    k5, rest = v(5, rest)
    if rest != 1:
        return None
    k = max(k2, k5)
    return fr.numerator * 10 ** k // fr.denominator, -k


def order10(m):
    k, x = 1, 10 % m
    while x != 1 % m:
        x = x * 10 % m
        k += 1
    return k


def wrap64(x):
    return (x + (1 << 63)) % (1 << 64) - (1 << 63)


def show(p):
    return "%d %d" % p


cases = []  # (line, expected)
for _ in range(count):
    if rng.random() < 0.3:  # machine-word coefficients, close exponents: the fast paths
        c1, e1, c2, e2 = coefficient(19), exponent(-20, 20), coefficient(19), exponent(-20, 20)
    else:
        c1, e1, c2, e2 = coefficient(), exponent(), coefficient(), exponent()
    a, b = dec(c1, e1), dec(c2, e2)
    args = "%d %d %d %d" % (c1, e1, c2, e2)
    with localcontext(exact):
        cases.append(("add " + args, show(pair(a + b))))
        cases.append(("sub " + args, show(pair(a - b))))
        cases.append(("mul " + args, show(pair(a * b))))
        cmp = a.compare(b)
        cases.append(("cmp " + args, {-1: "LT", 0: "EQ", 1: "GT"}[int(cmp)]))
        fa = Fraction(a)
        cases.append(("torat %d %d" % (c1, e1), "%d %d" % (fa.numerator, fa.denominator)))
        # Division: small exponents, divisors of 2s and 5s or anything.
        d1, d2 = coefficient(12), rng.choice([coefficient(6), 2 ** rng.randint(0, 9) * 5 ** rng.randint(0, 9)])
        f1, f2 = rng.randint(-40, 40), rng.randint(-40, 40)
        if rng.random() < 0.5:
            d2 = -d2
        if d2 == 0:
            want = "ERR zero"
        else:
            x = expansion(Fraction(dec(d1, f1)) / Fraction(dec(d2, f2)))
            want = "ERR repeating" if x is None else show(x)
        cases.append(("div %d %d %d %d" % (d1, f1, d2, f2), want))
        if d1 == 0:
            want = "ERR zero"
        else:
            x = expansion(1 / Fraction(dec(d1, f1)))
            want = "ERR repeating" if x is None else show(x)
        cases.append(("recip %d %d" % (d1, f1), want))
        num, den = coefficient(20), rng.choice([rng.randint(1, 10 ** 6), 2 ** rng.randint(0, 60) * 5 ** rng.randint(0, 40)])
        fr = Fraction(num, den)
        x = expansion(fr)
        cases.append(("fromrat %d %d" % (num, den), "ERR repeating" if x is None else show(x)))
        # Repetends: small denominators, so that one period is short.
        num, den = rng.randint(-10 ** 6, 10 ** 6), rng.randint(1, 2000)
        fr = Fraction(num, den)
        k2, rest = v(2, fr.denominator)
        k5, rest = v(5, rest)
        start = max(k2, k5)
        if rest == 1:
            want = show(expansion(fr)) + " -"
        else:
            n = start + order10(rest)
            q = abs(fr.numerator) * 10 ** n // fr.denominator
            want = "%d %d %d" % (-q if fr.numerator < 0 else q, -n, start)
        cases.append(("repetend %d %d" % (fr.numerator, fr.denominator), want))
        # Rounding into Integer and into a wrapped Int64.
        res = [int(a.quantize(Decimal(1), rounding=m)) for m in
               (ROUND_DOWN, ROUND_FLOOR, ROUND_CEILING, ROUND_HALF_EVEN)]
        cases.append(("round %d %d" % (c1, e1), " ".join(map(str, res + [wrap64(r) for r in res]))))
        # Bounded integers: exponents near the types' digit counts.
        bc, be = coefficient(22), rng.randint(-25, 25)
        bd = dec(bc, be)
        out = []
        for lo, hi in [(-2 ** 7, 2 ** 7 - 1), (-2 ** 15, 2 ** 15 - 1), (-2 ** 31, 2 ** 31 - 1),
                       (-2 ** 63, 2 ** 63 - 1), (0, 2 ** 8 - 1), (0, 2 ** 16 - 1), (0, 2 ** 32 - 1),
                       (0, 2 ** 64 - 1)]:
            ok = bd == bd.to_integral_value() and lo <= int(bd) <= hi
            out.append(str(int(bd)) if ok else "-")
        cases.append(("bounded %d %d" % (bc, be), " ".join(out)))
        cases.append(("todouble %d %d" % (c1, e1),
                      "%016x" % struct.unpack("<Q", struct.pack("<d", float(a)))[0]))
    # Shortest digits of a random double (finite; subnormals among them).
    while True:
        bits = rng.getrandbits(64) if rng.random() < 0.8 else rng.getrandbits(52) | (rng.getrandbits(1) << 63)
        x = struct.unpack("<d", struct.pack("<Q", bits))[0]
        if x == x and abs(x) != float("inf"):
            break
    if x == 0:
        want = (0, 0)
    else:
        c, e = pair(Decimal(repr(x)))
        while c % 10 == 0:
            c //= 10
            e += 1
        want = (c, e)
    cases.append(("fromdouble %016x" % bits, show(want)))

compare.check(driver, cases, seed)
