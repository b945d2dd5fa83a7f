#!/usr/bin/python3
"""Benchmark of tresk.read: 20 Volume-2 files of 20000 samples, side by side with Tresk2
converting them, with numpy.loadtxt and pandas.read_csv on the CSV numbers, and peak memory.

    bench/python_read.py [--runs N] [--build DIR] [--files N] [--samples N]

Targets: tresk.read at most 0.4 x the time Tresk2 takes, at least 50 x faster than
numpy.loadtxt and pandas, and a peak above the interpreter's at most 1.2 times the arrays' bytes
(the records are the arrays' own memory: nothing is copied).
Timings are medians of runs that alternate which side goes first; the figures are printed,
never judged as a test would (a miss prints MISSED).
"""
import argparse
import gc
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]


def timed(f):
    started = time.perf_counter()
    f()
    return time.perf_counter() - started


def peak_child(build: Path, folder: Path, names) -> str:
    """Runs in a fresh interpreter: the peak resident memory that reading adds to it."""
    code = r"""
import os, sys
sys.path.insert(0, sys.argv[1])
import numpy, tresk
def hwm():
    for line in open("/proc/self/status"):
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) * 1024
    return 0
tresk.read(os.path.join(sys.argv[2], sys.argv[3]))  # loads everything the first read touches
try:
    open("/proc/self/clear_refs", "w").write("5")  # the peak starts again from here
except OSError:
    pass
base = hwm()
records = [tresk.read(os.path.join(sys.argv[2], n)) for n in sys.argv[3:]]
arrays = sum(a.nbytes for r in records for c in r.components
             for a in (c.acceleration, c.velocity, c.displacement, c.ints, c.reals))
print(hwm() - base, arrays)
"""
    pythonpath = os.environ.get("PYTHONPATH", str(build / "python"))
    out = subprocess.run([sys.executable, "-c", code, pythonpath, str(folder)] + list(names),
                         check=True, capture_output=True, text=True).stdout.split()
    return int(out[0]), int(out[1])


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--build", default=os.environ.get("TRESK_BUILD_DIR", str(ROOT / "build")))
    ap.add_argument("--files", type=int, default=20)
    ap.add_argument("--samples", type=int, default=20000)
    args = ap.parse_args()
    build = Path(args.build).resolve()
    sys.path.insert(0, os.environ.get("PYTHONPATH", str(build / "python")))
    import numpy as np
    import pandas as pd
    import tresk

    with tempfile.TemporaryDirectory(prefix="tresk-bench-") as scratch:
        folder = Path(scratch)
        names = ["rec{:02d}.v2a".format(i) for i in range(args.files)]
        for i, name in enumerate(names):
            subprocess.run([str(build / "generate_records"), "v2a", str(args.samples), str(folder / name),
                            "--seed", str(i + 1)], check=True, stdout=subprocess.DEVNULL)
        (folder / "flist.txt").write_text("\r\n".join(names) + "\r\n")
        csvs = [folder / n.replace(".v2a", "_V2A.csv") for n in names]

        def program():
            for c in csvs:  # each run makes its CSV files anew, as a first run does
                if c.exists():
                    c.unlink()
            subprocess.run([str(build / "Tresk2")], cwd=str(folder), stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, check=True)

        def library():
            for n in names:
                tresk.read(folder / n)

        program()
        library()
        t_program, t_library = [], []
        for run in range(args.runs):
            order = [(program, t_program), (library, t_library)]
            for f, into in (order if run % 2 == 0 else order[::-1]):
                gc.collect()
                into.append(timed(f))
        prog, lib = statistics.median(t_program), statistics.median(t_library)

        # The same numbers from the CSV files Tresk2 wrote: data rows below its 5 header rows.
        loadtxt_runs = [timed(lambda: [np.loadtxt(c, delimiter=",", skiprows=5, dtype=np.float32)
                                       for c in csvs]) for _ in range(max(1, args.runs // 3))]
        pandas_runs = [timed(lambda: [pd.read_csv(c, skiprows=5, header=None, dtype=np.float32)
                                      for c in csvs]) for _ in range(max(1, args.runs // 3))]
        loadtxt, pandas = statistics.median(loadtxt_runs), statistics.median(pandas_runs)

        # The values agree with what the CSV shows, to its three decimals.
        r = tresk.read(folder / names[0])
        shown = np.loadtxt(csvs[0], delimiter=",", skiprows=5, dtype=np.float64)
        agree = np.allclose(shown[:, 1], r.components[0].acceleration, atol=0.0005 + 1e-9)

        peak, arrays = peak_child(build, folder, names)

    def verdict(ok):
        return "met" if ok else "MISSED"

    values = args.files * args.samples * 9
    print("tresk.read benchmark: {} Volume-2 files of {} samples ({} values), median of {} runs"
          .format(args.files, args.samples, values, args.runs))
    print("  Tresk2 converting them      {:8.1f} ms".format(prog * 1e3))
    print("  tresk.read of them          {:8.1f} ms   {:.2f} x Tresk2 (target <= 0.4: {})".format(
        lib * 1e3, lib / prog, verdict(lib / prog <= 0.4)))
    print("  numpy.loadtxt of the CSVs   {:8.1f} ms   tresk.read {:.0f} x faster (target >= 50: {})"
          .format(loadtxt * 1e3, loadtxt / lib, verdict(loadtxt / lib >= 50)))
    print("  pandas.read_csv of the CSVs {:8.1f} ms   tresk.read {:.0f} x faster (target >= 50: {})"
          .format(pandas * 1e3, pandas / lib, verdict(pandas / lib >= 50)))
    print("  peak above the interpreter  {:8.1f} MB   {:.2f} x the arrays' {:.1f} MB (target <= 1.2: {})"
          .format(peak / 1e6, peak / arrays, arrays / 1e6, verdict(peak <= 1.2 * arrays)))
    print("  values agree with the CSV to its decimals: {}".format("yes" if agree else "NO"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
