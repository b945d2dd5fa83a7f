#!/usr/bin/python3
"""Mutation fuzzing of the Python entry: damaged record files and lists through tresk.read,
tresk.read_list and tresk.convert.

    fuzz_entry.py COUNT [--seed N] [--corpus DIR]... [--findings DIR]

The seeds are the C++ fuzz targets' (tests/fuzz/seeds/v1, v2, v3 and list), plus the files of
any --corpus folder (a fuzzing run's build-fuzz/corpus/v1 ...). Every input must give a record
or a tresk.Error with a program's status; any other outcome is a finding, written to the
findings folder, and the run ends with status 1. A crash ends the process itself, which the
caller sees. Every 1000 inputs the open descriptors are counted: none may be left open.
"""
import argparse
import os
import random
import sys
import tempfile
import time
from pathlib import Path

import tresk

HERE = Path(__file__).resolve().parent
SEEDS = HERE.parents[1] / "tests" / "fuzz" / "seeds"
STATUSES = (4, 8, 12, 16)
KINDS = {"v1": "v1a", "v2": "v2a", "v3": "v3a"}

# Bytes that steer the field scanner: digits, signs, points, exponents, blanks and line ends.
TOKENS = [b"0", b"1", b"9", b"-", b"+", b".", b"E", b"e", b"D", b" ", b"\r\n", b"\n", b"\r",
          b"\t", b"\x00", b"\xff", b"NaN", b"1E99", b"-1E-99", b"99999999", b"-2147483648",
          b"2147483647", b"       0", b"      -1", b"  240001", b"V1A", b"v2a", b".V3A"]


def load_seeds(corpora):
    seeds = {kind: [] for kind in list(KINDS) + ["list"]}
    for kind in seeds:
        for folder in [SEEDS / kind] + [Path(c) / kind for c in corpora]:
            if folder.is_dir():
                seeds[kind] += [p.read_bytes() for p in sorted(folder.iterdir()) if p.is_file()]
    return seeds


def mutate(data: bytes, rng: random.Random, others) -> bytes:
    b = bytearray(data)
    for _ in range(rng.randint(1, 8)):
        op = rng.randrange(9)
        n = len(b)
        at = rng.randrange(n + 1)
        if op == 0 and n:  # one byte changed
            b[min(at, n - 1)] = rng.randrange(256)
        elif op == 1:  # a token put in
            t = rng.choice(TOKENS)
            b[at:at + (len(t) if rng.random() < 0.5 else 0)] = t
        elif op == 2 and n:  # a range dropped
            del b[at:at + rng.randint(1, 200)]
        elif op == 3 and n:  # a range repeated
            end = min(n, at + rng.randint(1, 400))
            b[at:at] = b[at:end]
        elif op == 4:  # cut short
            del b[at:]
        elif op == 5:  # a line of another seed spliced in
            other = rng.choice(others).split(b"\n")
            b[at:at] = rng.choice(other) + b"\n"
        elif op == 6 and n:  # an 8-column field replaced by a count or number
            start = at - at % 8
            b[start:start + 8] = rng.choice(TOKENS[15:24]).rjust(8)[:8]
        elif op == 7 and n:  # lines swapped
            lines = bytes(b).split(b"\n")
            i, j = rng.randrange(len(lines)), rng.randrange(len(lines))
            lines[i], lines[j] = lines[j], lines[i]
            b = bytearray(b"\n".join(lines))
        elif op == 8 and n:  # a digit changed in place, keeping the layout
            digits = [k for k in range(max(0, at - 80), min(n, at + 80)) if 48 <= b[k] <= 57]
            if digits:
                b[rng.choice(digits)] = rng.randrange(48, 58)
    return bytes(b)


def open_descriptors() -> int:
    return len(os.listdir("/proc/self/fd"))


def main(argv=None) -> int:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("count", type=int)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--corpus", action="append", default=[])
    ap.add_argument("--findings", default=None)
    args = ap.parse_args(argv)

    rng = random.Random(args.seed)
    seeds = load_seeds(args.corpus)
    everything = [s for group in seeds.values() for s in group]
    findings = Path(args.findings or tempfile.mkdtemp(prefix="tresk-findings-"))
    outcomes = {"record": 0, "error": 0, "convert": 0, "list": 0}
    started = time.perf_counter()
    # Memory-backed where there is such a folder: a disk file rewritten in place is flushed
    # at its close on some file systems, which would cost more than the read itself.
    shm = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
    with tempfile.TemporaryDirectory(prefix="tresk-fuzz-", dir=shm) as scratch:
        work = Path(scratch)
        descriptors = open_descriptors()
        for i in range(args.count):
            kind = rng.choice(["v1", "v2", "v3", "v1", "v2", "v3", "list"])
            base = rng.choice(seeds[kind])
            data = mutate(base, rng, everything) if rng.random() < 0.97 else base
            try:
                if kind == "list":
                    # The list itself damaged; the files it may name are the seeds.
                    (work / "flist.txt").write_bytes(data)
                    for k, ending in KINDS.items():
                        (work / ("twelve." + ending)).write_bytes(seeds[k][0])
                    try:
                        tresk.read_list(work, rng.choice(list(KINDS)))
                    except tresk.Error as e:
                        if e.status not in STATUSES:
                            raise
                    outcomes["list"] += 1
                else:
                    path = work / ("r." + KINDS[kind])
                    path.write_bytes(data)
                    try:
                        tresk.read(path)
                        outcomes["record"] += 1
                    except tresk.Error as e:
                        if e.status not in STATUSES or not e.report:
                            raise
                        outcomes["error"] += 1
                    if i % 50 == 0:
                        (work / "flist.txt").write_bytes(b"r." + KINDS[kind].encode() + b"\r\n")
                        result = tresk.convert(work, int(kind[1]))
                        if result.status not in (0,) + STATUSES:
                            raise AssertionError("status {}".format(result.status))
                        outcomes["convert"] += 1
                for leftover in work.iterdir():
                    if leftover.is_dir():
                        os.rmdir(leftover)
            except Exception as e:  # a finding: anything but a record or a program's failure
                findings.mkdir(parents=True, exist_ok=True)
                keep = findings / "{}-{}".format(kind, i)
                keep.write_bytes(data)
                print("finding: {!r} on input {} ({}), kept in {}".format(e, i, kind, keep))
                return 1
            if i % 1000 == 999 and open_descriptors() != descriptors:
                print("a descriptor was left open by input {} or before".format(i))
                return 1
        if open_descriptors() != descriptors:
            print("a descriptor was left open")
            return 1
    seconds = time.perf_counter() - started
    print("fuzz_entry: {} inputs in {:.1f} s ({:.0f} a second): {} records, {} failures, "
          "{} conversions, {} lists; no finding".format(
              args.count, seconds, args.count / seconds, outcomes["record"], outcomes["error"],
              outcomes["convert"], outcomes["list"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
