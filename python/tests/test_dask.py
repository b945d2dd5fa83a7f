# tresk.dask on a LocalCluster of two worker processes: a generated tree converted with the programs' bytes.
import logging
import os
import shutil

import tresk.dask

from conftest import generate, need, run_program

FOLDERS = 51
BROKEN = 17  # this folder's Volume-2 file is cut short: Tresk2 fails there


def make_tree(top):
    for f in range(FOLDERS):
        folder = top / "station{:02d}".format(f // 10) / "event{:03d}".format(f)
        folder.mkdir(parents=True)
        names = []
        for kind in ("v1a", "v2a", "v3a"):
            name = "rec{:03d}.{}".format(f, kind)
            generate(kind, 30 + f, folder / name, seed=f + 1)
            names.append(name)
        if f == BROKEN:
            path = folder / names[1]
            path.write_bytes(path.read_bytes()[:-500])
        (folder / "flist.txt").write_text("\r\n".join(names) + "\r\n")


def files_of(folder):
    return {n: (folder / n).read_bytes() for n in sorted(os.listdir(folder))}


def test_a_local_cluster_converts_a_tree_with_the_programs_bytes(tmp_path):
    distributed = need("distributed")
    tree = tmp_path / "tree"
    make_tree(tree)
    reference = tmp_path / "reference"
    shutil.copytree(tree, reference)
    expected = {}
    for folder in tresk.dask.folders_of(reference):
        for n in (1, 2, 3):
            expected[(os.path.relpath(folder, reference), "Tresk{}".format(n))] = run_program(n, folder)

    with distributed.LocalCluster(n_workers=2, threads_per_worker=2, processes=True,
                                  dashboard_address=None, silence_logs=logging.ERROR) as cluster, \
            distributed.Client(cluster) as client:
        assert len(client.scheduler_info()["workers"]) == 2
        results = tresk.dask.convert_tree(client, tree, programs=("Tresk1", "Tresk2", "Tresk3"))

    assert len(results) == 3 * FOLDERS
    failed = []
    for r in results:
        key = (os.path.relpath(r.folder, tree), r.program)
        assert (r.status, r.stdout, r.stderr) == expected[key], key
        if r.status != 0:
            failed.append(key)
    broken = os.path.join("station01", "event{:03d}".format(BROKEN))
    assert failed == [(broken, "Tresk2")]
    report = dict(((os.path.relpath(r.folder, tree), r.program), r) for r in results)[failed[0]]
    assert report.status == 12 and "_esin2c_" in report.report
    for folder in tresk.dask.folders_of(tree):
        assert files_of(tree / os.path.relpath(folder, tree)) == \
            files_of(reference / os.path.relpath(folder, tree)), folder
