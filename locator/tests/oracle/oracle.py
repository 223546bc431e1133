"""Checks the codecs against Python's: strict UTF-8 decoding fails where bytes.decode("utf-8")
raises (at the same offset) and else gives its characters; "UTF-16LE_b" is "utf-16-le" with
"surrogatepass" both ways; the file-system conversions are os.fsdecode and os.fsencode under a
UTF-8 locale. Usage: oracle.py DRIVER (run by ctest)."""
import os
import random
import subprocess
import sys

if sys.getfilesystemencoding() != "utf-8" or sys.getfilesystemencodeerrors() != "surrogateescape":
    os.execve(sys.executable, [sys.executable] + sys.argv,
              dict(os.environ, LC_ALL="C.UTF-8", PYTHONUTF8="1"))

rng = random.Random(20261217)


def random_bytes():
    kind = rng.random()
    if kind < 0.3:
        return bytes(rng.randrange(256) for _ in range(rng.randrange(12)))
    # Valid text, then a few mutations.
    cps = [rng.choice([rng.randrange(0x80), rng.randrange(0x80, 0x800), rng.randrange(0x800, 0x10000),
                       rng.randrange(0x10000, 0x110000)]) for _ in range(rng.randrange(6))]
    data = bytearray("".join(chr(c) for c in cps if not 0xD800 <= c <= 0xDFFF).encode("utf-8"))
    for _ in range(rng.randrange(3)):
        if not data:
            break
        i = rng.randrange(len(data))
        choice = rng.random()
        if choice < 0.4:
            data[i] = rng.choice([0x80, 0xBF, 0xC0, 0xC1, 0xE0, 0xED, 0xF0, 0xF4, 0xF5, 0xFF, rng.randrange(256)])
        elif choice < 0.7:
            del data[i]
        else:
            data = data[:i]
    if rng.random() < 0.2:
        data += rng.choice([b"\xed\xa0\x80", b"\xed\xbf\xbf", b"\xe0\x80\x80", b"\xf4\x90\x80\x80", b"\xc0\xaf"])
    return bytes(data)


def random_code_points():
    out = []
    for _ in range(rng.randrange(8)):
        out.append(rng.choice([rng.randrange(0x80), rng.randrange(0xD800, 0xE000), rng.randrange(0xDC80, 0xDD00),
                               rng.randrange(0x10000, 0x110000), rng.randrange(0x80, 0xD800)]))
    return out


def cps_text(cps):
    return ",".join("%x" % c for c in cps)


def expected(op, arg):
    if op == "u8d":
        try:
            return "ok " + cps_text(ord(c) for c in arg.decode("utf-8"))
        except UnicodeDecodeError as e:
            return "fail %d" % e.start
    if op == "b16d":
        try:
            return "ok " + cps_text(ord(c) for c in arg.decode("utf-16-le", "surrogatepass"))
        except UnicodeDecodeError:
            return "fail"
    if op == "fsd":
        return "ok " + cps_text(ord(c) for c in os.fsdecode(arg))
    text = "".join(chr(c) for c in arg)
    try:
        if op == "u8e":
            return "ok " + text.encode("utf-8").hex()
        if op == "b16e":
            return "ok " + text.encode("utf-16-le", "surrogatepass").hex()
        return "ok " + os.fsencode(text).hex()
    except UnicodeEncodeError:
        return "fail"


cases = []
for _ in range(6000):
    b = random_bytes()
    cases.append(("u8d", b))
    cases.append(("fsd", b))
    cases.append(("b16d", b))
    cps = random_code_points()
    cases.append(("u8e", cps))
    cases.append(("b16e", cps))
    cases.append(("fse", cps))
# The tables' cases.
cases += [("u8d", b"\xc3\x28"), ("u8d", b"\xc3\xa9"), ("b16d", b"\x41\x00\x42"), ("b16d", b"\x3d\xd8"),
          ("fsd", b"a\x00b"), ("fse", [0xDCFF, 0x61]), ("fse", [0xD800])]

lines = []
for op, arg in cases:
    lines.append("%s %s\n" % (op, arg.hex() if isinstance(arg, bytes) else cps_text(arg)))
result = subprocess.run([sys.argv[1]], input="".join(lines), capture_output=True, text=True, check=True)
answers = result.stdout.splitlines()
assert len(answers) == len(cases), (len(answers), len(cases))
bad = 0
for (op, arg), got in zip(cases, answers):
    want = expected(op, arg)
    if got.rstrip() != want.rstrip():
        bad += 1
        if bad <= 10:
            print("MISMATCH", op, arg.hex() if isinstance(arg, bytes) else cps_text(arg), "want", want, "got", got)
print("%d cases, %d mismatches" % (len(cases), bad))
sys.exit(1 if bad else 0)
