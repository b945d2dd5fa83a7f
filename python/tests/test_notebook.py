# examples/tour.ipynb executed headless, as a reader would run it: any error in a cell fails.
import os
import shutil
import sys

from conftest import EXAMPLES, need

TOUR = EXAMPLES / "tour.ipynb"


def test_the_tour_is_kept_without_outputs():
    nbformat = need("nbformat")
    nb = nbformat.read(str(TOUR), as_version=4)
    code = [c for c in nb.cells if c.cell_type == "code"]
    assert code and all(c.outputs == [] and c.execution_count is None for c in code)


def test_the_tour_runs(tmp_path):
    nbformat = need("nbformat")
    nbclient = need("nbclient")
    for module in ("ipykernel", "matplotlib", "pandas", "xarray"):
        need(module)
    folder = tmp_path / "examples"
    shutil.copytree(EXAMPLES, folder)
    nb = nbformat.read(str(folder / "tour.ipynb"), as_version=4)
    # The kernel is Debian's interpreter: it sees this package where the tests see it.
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p),
               PYDEVD_DISABLE_FILE_VALIDATION="1")
    env.pop("MPLBACKEND", None)  # the notebook's own inline pictures
    client = nbclient.NotebookClient(nb, timeout=300, kernel_name="python3",
                                     resources={"metadata": {"path": str(folder)}})
    client.execute(env=env)
    outputs = [o for c in nb.cells if c.cell_type == "code" for o in c.outputs]
    assert not [o for o in outputs if o.output_type == "error"]
    # The record shows itself with its picture; the plots are drawn; the conversion wrote.
    html = nb.cells[1].outputs[0]["data"]["text/html"]
    assert "data:image/svg+xml;base64," in html and "PGA_g" in html
    assert sum("image/png" in o.get("data", {}) for o in outputs) >= 3
    assert "sample_V2A.csv" in nb.cells[-1].outputs[-1]["data"]["text/plain"]
