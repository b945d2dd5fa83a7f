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


def summary_by_folder(tree):
    """Each folder's summary as tresk.summary gives it, run here folder by folder."""
    return {os.path.relpath(f, tree): tresk.summary(tresk.read_list(f, on_error="collect"))
            for f in tresk.dask.folders_of(tree)}


def expect_flatfile(flatfile, tree, by_folder):
    pd = need("pandas")
    assert list(flatfile.columns) == ["folder"] + list(next(iter(by_folder.values())).columns)
    seen = [os.path.relpath(f, tree) for f in flatfile["folder"].drop_duplicates()]
    assert seen == sorted(by_folder)  # every folder once, in folder order
    for folder, expected in by_folder.items():
        got = flatfile[flatfile["folder"] == str(tree / folder)].drop(columns="folder")
        pd.testing.assert_frame_equal(got.reset_index(drop=True), expected)


def test_a_local_cluster_gives_the_archives_flatfile(tmp_path):
    distributed = need("distributed")
    need("pandas")
    tree = tmp_path / "tree"
    make_tree(tree)
    by_folder = summary_by_folder(tree)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=2, processes=True,
                                  dashboard_address=None, silence_logs=logging.ERROR) as cluster:
        # The scheduler's address alone: summary_tree connects to it (and closes what it opened).
        flatfile = tresk.dask.summary_tree(cluster.scheduler_address, tree)
    assert len(flatfile) == 3 * 3 * FOLDERS - 2  # the broken file is one row, not three
    expect_flatfile(flatfile, tree, by_folder)
    broken = flatfile[flatfile["status"] != 0]
    assert broken["file"].tolist() == ["rec{:03d}.v2a".format(BROKEN)]
    assert broken["problem"].iloc[0].endswith("(status 12).")


def test_a_worker_killed_while_it_holds_tasks_loses_no_folder(tmp_path):
    import signal
    import socket
    import subprocess
    import sys
    import threading
    import time
    distributed = need("distributed")
    need("pandas")
    tree = tmp_path / "tree"
    make_tree(tree)
    by_folder = summary_by_folder(tree)

    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    address = "tcp://127.0.0.1:{}".format(port)
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    started = []

    def start(*args):
        p = subprocess.Popen([sys.executable, "-m"] + list(args), env=env, cwd=str(tmp_path),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        started.append(p)
        return p

    try:
        start("distributed.cli.dask_scheduler", "--host", "127.0.0.1", "--port", str(port),
              "--no-dashboard")
        workers = [start("distributed.cli.dask_worker", address, "--nthreads", "1",
                         "--no-dashboard", "--nworkers", "1") for _ in range(2)]
        with distributed.Client(address, timeout=60) as client:
            client.wait_for_workers(2, timeout=60)
            done = {}
            thread = threading.Thread(
                target=lambda: done.update(frame=tresk.dask.summary_tree(client, tree)))
            thread.start()
            # Kill the first worker that holds a task of the run, while it holds it.
            victim = None
            deadline = time.time() + 60
            while victim is None and time.time() < deadline:
                processing = client.processing()
                for address_of_worker, tasks in processing.items():
                    if tasks:
                        victim = address_of_worker
                        break
                time.sleep(0.005)
            assert victim is not None
            pid = client.run(os.getpid, workers=[victim])[victim]
            os.kill(pid, signal.SIGKILL)
            thread.join(timeout=300)
            assert not thread.is_alive()
    finally:
        for p in started:
            p.kill()
            p.wait()
    expect_flatfile(done["frame"], tree, by_folder)


def test_the_one_machine_script_writes_the_same_flatfile(tmp_path):
    import subprocess
    import sys
    pd = need("pandas")
    tree = tmp_path / "tree"
    make_tree(tree)
    out = tmp_path / "flatfile.csv"
    script = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "summary-tree")
    # The script names no interpreter: the one running the tests comes first on PATH.
    path = os.path.dirname(sys.executable) + os.pathsep + os.environ.get("PATH", "")
    done = subprocess.run(["sh", script, str(tree), str(out), "2"],
                          env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path), PATH=path),
                          capture_output=True, text=True, timeout=600)
    assert done.returncode == 1, done.stderr  # the broken folder's file
    assert "rec{:03d}.v2a".format(BROKEN) in done.stderr
    written = pd.read_csv(out)
    expected = pd.concat([tresk.summary_folder(f) for f in tresk.dask.folders_of(tree)],
                         ignore_index=True)
    assert list(written.columns) == list(expected.columns)
    assert len(written) == len(expected)
    numbers = [c for c in expected.columns if expected[c].dtype == "float64"]
    pd.testing.assert_frame_equal(written[numbers], expected[numbers], check_dtype=False,
                                  rtol=1e-12)


def test_client_map_of_read_gathers_the_records_read_here(tmp_path):
    distributed = need("distributed")
    from test_pickle import expect_same_values

    paths = [str(generate(kind, 250 + 40 * k, tmp_path / "m{}.{}".format(k, kind), seed=k + 1))
             for k, kind in enumerate(("v1a", "v2a", "v3a", "v2a"))]
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None, silence_logs=logging.ERROR) as cluster, \
            distributed.Client(cluster) as client:
        gathered = client.gather(client.map(tresk.read, paths))
        # A record sent to a worker is drawn there as here.
        pictures = client.gather(client.map(tresk.picture, gathered))
    for path, record, picture in zip(paths, gathered, pictures):
        local = tresk.read(path)
        expect_same_values(local, record)
        assert picture == tresk.picture(local) == tresk.picture(record)
