# The tresk command (python -m tresk, and the one pip installs), scripts/summary-tree as its
# wrapper, and the one version of the programs and the package.
import importlib.metadata
import os
import shutil
import subprocess
import sys

import pytest

import tresk
import tresk.dask

from conftest import EXAMPLES, ROOT, generate, need, program_path, run_program


def environment():
    # The interpreter running the tests comes first on PATH, so "python3" and "tresk" are its.
    return dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p),
                PATH=os.path.dirname(sys.executable) + os.pathsep + os.environ.get("PATH", ""))


def tresk_command(*args, cwd=None):
    return subprocess.run([sys.executable, "-m", "tresk"] + [str(a) for a in args], cwd=cwd,
                          env=environment(), capture_output=True, text=True, timeout=600)


def small_tree(top):
    """Three folders of the examples; the second's Volume-2 file is cut short."""
    for n in range(3):
        folder = top / "event{}".format(n)
        shutil.copytree(EXAMPLES, folder, ignore=shutil.ignore_patterns("*.ipynb", "*.cpp", "*.txt",
                                                                         "*.md", "*.toml"))
        (folder / "flist.txt").write_text("sample.v1a\nsample.v2a\nsample.v3a\n")
    cut = top / "event1" / "sample.v2a"
    cut.write_bytes(cut.read_bytes()[:5000])
    return top


def test_summary_tree_writes_the_folders_summaries_and_names_the_failed_file(tmp_path):
    pd = need("pandas")
    tree = small_tree(tmp_path / "tree")
    out = tmp_path / "flat.csv"
    done = tresk_command("summary-tree", tree, out, "--jobs", "2", "--by", "record",
                         "--layout", EXAMPLES / "layout.toml")
    assert done.returncode == 1, done.stderr
    assert "event1/sample.v2a" in done.stderr and "(status 12)" in done.stderr
    written = pd.read_csv(out)
    expected = pd.concat([tresk.summary_folder(f, by="record", layout=EXAMPLES / "layout.toml")
                          for f in tresk.dask.folders_of(tree)], ignore_index=True)
    assert list(written.columns) == list(expected.columns)
    assert written["magnitude"].fillna(-1).tolist() == expected["magnitude"].fillna(-1).tolist()
    numbers = [c for c in expected.columns if expected[c].dtype == "float64"]
    pd.testing.assert_frame_equal(written[numbers], expected[numbers], rtol=1e-12)


def test_convert_tree_runs_the_programs_with_their_bytes(tmp_path):
    tree = small_tree(tmp_path / "tree")
    reference = tmp_path / "reference"
    shutil.copytree(tree, reference)
    done = tresk_command("convert-tree", tree, "--programs", "Tresk1,Tresk2", "--jobs", "2")
    assert done.returncode == 1, done.stderr
    assert done.stderr.count("\n") == 1 and "event1: Tresk2 status 12" in done.stderr
    for folder in sorted(os.listdir(reference)):
        for n in (1, 2):
            run_program(n, reference / folder)
        made = sorted(f for f in os.listdir(tree / folder) if f.endswith(".csv"))
        assert made == sorted(f for f in os.listdir(reference / folder) if f.endswith(".csv"))
        for f in made:
            assert (tree / folder / f).read_bytes() == (reference / folder / f).read_bytes(), f


def test_view_exits_with_treskviews_status(tmp_path):
    tree = small_tree(tmp_path / "tree")
    assert tresk_command("view", tree / "event0").returncode == 0
    assert (tree / "event0" / "Treskview.html").exists()
    assert tresk_command("view", tree / "event1").returncode == 12


@pytest.mark.parametrize("args", [[], ["summary-tree"], ["convert-tree", "/nowhere/at/all"],
                                  ["summary-tree", "/nowhere/at/all", "x.csv"]])
def test_wrong_use_exits_with_2(args):
    done = tresk_command(*args)
    assert done.returncode == 2 and done.stderr


def test_the_summary_tree_script_is_a_thin_wrapper_of_the_command(tmp_path):
    pd = need("pandas")
    tree = small_tree(tmp_path / "tree")
    script = ROOT / "scripts" / "summary-tree"
    assert b"python" not in script.read_bytes().split(b"\n", 1)[0]  # no interpreter named
    out = tmp_path / "flat.csv"
    done = subprocess.run(["sh", str(script), str(tree), str(out), "2"], env=environment(),
                          capture_output=True, text=True, timeout=600)
    assert done.returncode == 1, done.stderr
    assert len(pd.read_csv(out)) == 9 + (3 + 1 + 3) + 9  # the cut file is one row


def test_the_version_is_the_programs(tmp_path):
    done = subprocess.run([str(program_path("Tresk1")), "--version"], capture_output=True,
                          text=True, cwd=tmp_path)
    assert done.stdout.split() == ["Tresk1", tresk.__version__]
    assert tresk_command("--version").stdout.split() == ["tresk", tresk.__version__]
    try:
        installed = importlib.metadata.version("tresk")
    except importlib.metadata.PackageNotFoundError:
        return  # run from the build folder: no distribution to compare
    assert installed == tresk.__version__


def test_pip_installs_the_command_beside_the_interpreter():
    command = os.path.join(os.path.dirname(sys.executable), "tresk")
    if sys.prefix == sys.base_prefix:
        pytest.skip("not in a venv: scripts/test runs this in build/venv, where pip installed it")
    done = subprocess.run([command, "--version"], capture_output=True, text=True)
    assert done.stdout.split() == ["tresk", tresk.__version__]
