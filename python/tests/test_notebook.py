# The example notebooks executed headless, as a reader would run them, on a kernel registered the
# way the README says (the interpreter running the tests, ipykernel install): any error fails.
import os
import shutil
import subprocess
import sys

import pytest

from conftest import EXAMPLES, need

NOTEBOOKS = ["tour.ipynb", "flatfile.ipynb"]


@pytest.mark.parametrize("name", NOTEBOOKS)
def test_the_notebooks_are_kept_without_outputs(name):
    nbformat = need("nbformat")
    nb = nbformat.read(str(EXAMPLES / name), as_version=4)
    code = [c for c in nb.cells if c.cell_type == "code"]
    assert code and all(c.outputs == [] and c.execution_count is None for c in code)


@pytest.fixture(scope="module")
def kernel(tmp_path_factory):
    """A kernel of this interpreter (a venv's, when the tests run in one), registered as the
    README tells a user to register theirs, under a prefix of the test's own."""
    need("ipykernel")
    prefix = tmp_path_factory.mktemp("jupyter")
    subprocess.run([sys.executable, "-m", "ipykernel", "install", "--prefix", str(prefix),
                    "--name", "tresk-test", "--display-name", "Python (tresk-test)"],
                   check=True, capture_output=True)
    return "tresk-test", str(prefix / "share" / "jupyter")


def execute(name, folder, kernel):
    nbformat = need("nbformat")
    nbclient = need("nbclient")
    kernel_name, jupyter_path = kernel
    nb = nbformat.read(str(folder / name), as_version=4)
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p),
               PYDEVD_DISABLE_FILE_VALIDATION="1",
               JUPYTER_PATH=jupyter_path + os.pathsep + os.environ.get("JUPYTER_PATH", ""))
    env.pop("MPLBACKEND", None)  # the notebook's own inline pictures
    saved = os.environ.get("JUPYTER_PATH")
    os.environ["JUPYTER_PATH"] = env["JUPYTER_PATH"]  # where the client looks the kernel up
    try:
        client = nbclient.NotebookClient(nb, timeout=300, kernel_name=kernel_name,
                                         resources={"metadata": {"path": str(folder)}})
        client.execute(env=env)
    finally:
        if saved is None:
            os.environ.pop("JUPYTER_PATH")
        else:
            os.environ["JUPYTER_PATH"] = saved
    outputs = [o for c in nb.cells if c.cell_type == "code" for o in c.outputs]
    assert not [o for o in outputs if o.output_type == "error"]
    return nb, outputs


def test_the_tour_runs(tmp_path, kernel):
    for module in ("matplotlib", "pandas", "xarray"):
        need(module)
    folder = tmp_path / "examples"
    shutil.copytree(EXAMPLES, folder)
    nb, outputs = execute("tour.ipynb", folder, kernel)
    # The record shows itself with its picture; the plots are drawn; the conversion wrote.
    html = nb.cells[1].outputs[0]["data"]["text/html"]
    assert "data:image/svg+xml;base64," in html and "PGA_g" in html
    assert sum("image/png" in o.get("data", {}) for o in outputs) >= 3
    assert "sample_V2A.csv" in nb.cells[-1].outputs[-1]["data"]["text/plain"]


def test_the_flatfile_runs_on_a_local_cluster(tmp_path, kernel):
    for module in ("pandas", "distributed"):
        need(module)
    folder = tmp_path / "examples"
    shutil.copytree(EXAMPLES, folder)
    nb, outputs = execute("flatfile.ipynb", folder, kernel)
    table = nb.cells[5].outputs[-1]["data"]["text/plain"]
    # Two folders of three records, each a row with its event's magnitude and station.
    assert table.count("PLKV") == 6 and table.count("3019") == 6
    assert "6 records written" in "".join(o.get("text", "") for o in nb.cells[-1].outputs)
    # Records read on the workers come back whole, and show themselves with their picture.
    travelled = nb.cells[7].outputs
    assert "('v1', 3, 400), ('v2', 3, 400), ('v3', 3, " in travelled[0]["text"]
    assert "data:image/svg+xml;base64," in travelled[-1]["data"]["text/html"]
