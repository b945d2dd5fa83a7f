#!/usr/bin/python3
"""Benchmark of the archive's flatfile: tresk.dask.summary_tree on a LocalCluster of two worker
processes, against Treskview run folder by folder (pictures, page and Treskview.csv) and against
tresk.summary_folder folder by folder in one process.

    bench/summary_tree.py [--runs N] [--build DIR] [--folders N]

The tree is the generator's batch preset (100 records of each kind) cut into folders of equal
size. Timings are medians; the cluster is started before the clock and warmed by one run.
Figures are printed, never judged as a test would.
"""
import argparse
import logging
import os
import shutil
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


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--build", default=os.environ.get("TRESK_BUILD_DIR", str(ROOT / "build")))
    ap.add_argument("--folders", type=int, default=10)
    args = ap.parse_args()
    build = Path(args.build).resolve()
    sys.path.insert(0, os.environ.get("PYTHONPATH", str(build / "python")))
    import distributed
    import tresk
    import tresk.dask

    with tempfile.TemporaryDirectory(prefix="tresk-flatfile-") as scratch:
        batch = Path(scratch) / "batch"
        subprocess.run([str(build / "generate_records"), "--preset", "batch", str(batch)],
                       check=True, stdout=subprocess.DEVNULL)
        stems = sorted({n.rsplit(".", 1)[0] for n in os.listdir(batch) if n != "flist.txt"})
        tree = Path(scratch) / "tree"
        per = (len(stems) + args.folders - 1) // args.folders
        folders = []
        for f in range(args.folders):
            folder = tree / "event{:02d}".format(f)
            folder.mkdir(parents=True)
            names = []
            for stem in stems[f * per:(f + 1) * per]:
                for kind in ("v1a", "v2a", "v3a"):
                    shutil.copy(batch / (stem + "." + kind), folder)
                    names.append(stem + "." + kind)
            (folder / "flist.txt").write_text("\r\n".join(names) + "\r\n")
            folders.append(folder)

        def treskview():
            for folder in folders:
                subprocess.run([str(build / "Treskview")], cwd=str(folder),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)

        def in_process():
            for folder in folders:
                tresk.summary_folder(folder)

        with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                      dashboard_address=None,
                                      silence_logs=logging.ERROR) as cluster, \
                distributed.Client(cluster) as client:
            rows = len(tresk.dask.summary_tree(client, tree))  # warms the workers
            t_cluster = [timed(lambda: tresk.dask.summary_tree(client, tree))
                         for _ in range(args.runs)]
        t_view = [timed(treskview) for _ in range(args.runs)]
        t_local = [timed(in_process) for _ in range(args.runs)]

    cluster_s, view_s, local_s = (statistics.median(t) for t in (t_cluster, t_view, t_local))
    print("flatfile benchmark: the batch preset ({} files) in {} folders, {} rows, median of {} runs"
          .format(3 * len(stems), args.folders, rows, args.runs))
    print("  summary_tree, LocalCluster of 2 workers  {:8.3f} s".format(cluster_s))
    print("  Treskview folder by folder               {:8.3f} s   ({:.2f} x summary_tree)".format(
        view_s, view_s / cluster_s))
    print("  summary_folder folder by folder, 1 proc  {:8.3f} s   ({:.2f} x summary_tree)".format(
        local_s, local_s / cluster_s))
    return 0


if __name__ == "__main__":
    sys.exit(main())
