# The package's sources: pyflakes finds nothing, every public signature's type hints resolve,
# the stub declares what the package exports, and no module grows past about 400 lines.
import ast
import inspect
import shutil
import subprocess
import typing
from pathlib import Path

import pytest

import tresk
import tresk.cli
import tresk.dask

from conftest import ROOT

PACKAGE = Path(tresk.__file__).parent
SOURCES = ROOT / "python" / "tresk"


def public_callables():
    for module in (tresk, tresk.dask):
        for name in module.__all__:
            thing = getattr(module, name)
            if inspect.isclass(thing):
                yield "{}.{}".format(module.__name__, name), thing.__init__
                for attr, member in vars(thing).items():
                    if not attr.startswith("_") or attr in ("__getitem__", "__iter__"):
                        if isinstance(member, property):
                            member = member.fget
                        if isinstance(member, classmethod):
                            member = member.__func__
                        if callable(member):
                            yield "{}.{}.{}".format(module.__name__, name, attr), member
            elif callable(thing):
                yield "{}.{}".format(module.__name__, name), thing
    yield "tresk.cli.main", tresk.cli.main


def test_pyflakes_finds_nothing():
    pyflakes = shutil.which("pyflakes3")
    if pyflakes is None:
        pytest.skip("pyflakes3 is not installed (Debian's pyflakes3, see scripts/setup)")
    done = subprocess.run([pyflakes, str(SOURCES)], capture_output=True, text=True)
    assert done.returncode == 0, done.stdout + done.stderr


@pytest.mark.parametrize("name,function", list(public_callables()),
                         ids=[n for n, _ in public_callables()])
def test_every_public_signatures_hints_resolve(name, function):
    typing.get_type_hints(function)


def test_the_stub_declares_every_export_with_its_parameters():
    stub = ast.parse((SOURCES / "__init__.pyi").read_text())
    declared = {}
    for node in stub.body:
        if isinstance(node, ast.FunctionDef):
            declared[node.name] = [a.arg for a in node.args.args]
        elif isinstance(node, ast.ClassDef):
            declared[node.name] = None
        elif isinstance(node, ast.AnnAssign):
            declared[node.target.id] = None
    missing = [n for n in tresk.__all__ if n not in declared]
    assert not missing
    for name in tresk.__all__:
        thing = getattr(tresk, name)
        if inspect.isfunction(thing):
            assert declared[name] == list(inspect.signature(thing).parameters), name


def test_no_module_is_past_about_400_lines():
    sizes = {p.name: len(p.read_text().splitlines()) for p in SOURCES.glob("*.py")}
    assert sizes and max(sizes.values()) <= 400, sizes
