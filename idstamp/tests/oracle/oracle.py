#!/usr/bin/python3
# Checks the UUID forms against Python's uuid module on random values: the text form, the 16
# bytes and the fields equal Python's; our reader takes Python's text (upper or lower case) back
# to the same bytes; buildFromBytes and random results have the RFC 4122 variant and the version
# asked for (4 for random ones). Usage: oracle.py DRIVER [SEED] [COUNT]; the seed is printed.
import random
import subprocess
import sys
import uuid

driver = sys.argv[1]
seed = int(sys.argv[2]) if len(sys.argv) > 2 else random.randrange(1 << 32)
count = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
print(f"oracle seed {seed}")
rng = random.Random(seed)

values = []
for i in range(count):
    r = rng.random()
    if r < 0.05:
        b = bytes(16)
    elif r < 0.1:
        b = bytes([0xFF] * 16)
    else:
        b = bytes(rng.randrange(256) for _ in range(16))
    values.append((b, rng.randrange(256)))

lines = []
for b, v in values:
    theirs = str(uuid.UUID(bytes=b))
    if rng.random() < 0.5:
        theirs = theirs.upper()
    lines.append(f"{b.hex()} {v} {theirs}")
randoms = 1000
lines.append(f"RANDOM {randoms}")
out = subprocess.run([driver], input="\n".join(lines) + "\n", capture_output=True, text=True,
                     check=True).stdout.splitlines()
if len(out) != count + randoms:
    sys.exit(f"seed {seed}: driver gave {len(out)} lines, wanted {count + randoms}")

failures = 0


def fail(msg):
    global failures
    failures += 1
    if failures <= 20:
        print(f"seed {seed}: {msg}")


for (b, v), line in zip(values, out):
    fields = line.split()
    ours, ourbytes, nums, built, back = fields[0], fields[1], list(map(int, fields[2:13])), \
        fields[13], fields[14]
    u = uuid.UUID(bytes=b)
    if ours != str(u):
        fail(f"text {ours} != {u}")
    if ourbytes != u.bytes.hex():
        fail(f"bytes {ourbytes} != {u.bytes.hex()}")
    node = u.node.to_bytes(6, "big")
    want = [u.time_low, u.time_mid, u.time_hi_version, u.clock_seq_hi_variant, u.clock_seq_low,
            *node]
    if nums != want:
        fail(f"fields of {u}: {nums} != {want}")
    if back != b.hex():
        fail(f"reading {u} gave {back}")
    bu = uuid.UUID(built)
    if bu.variant != uuid.RFC_4122 or (bu.int >> 76) & 0xF != v & 0xF:
        fail(f"buildFromBytes {v} of {u}: {built} has variant {bu.variant}")
    mask = ~((0xF << 76) | (0x3 << 62)) & ((1 << 128) - 1)
    if bu.int & mask != u.int & mask:
        fail(f"buildFromBytes {v} of {u} changed other bits: {built}")

seen = set()
for line in out[count:]:
    r = uuid.UUID(line)
    if str(r) != line or r.variant != uuid.RFC_4122 or r.version != 4:
        fail(f"random {line}: variant {r.variant}, version {r.version}")
    seen.add(line)
if len(seen) != randoms:
    fail("random UUIDs repeat")

print(f"{count + randoms - failures} passed, {failures} failed")
sys.exit(1 if failures else 0)
