# Shared test support: the built programs as the reference, generated record files, damaged copies.
import importlib
import os
import shutil
import subprocess
from pathlib import Path

import pytest

import tresk

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("TRESK_BUILD_DIR", ROOT / "build"))
EXAMPLES = ROOT / "examples"
SUFFIX = {1: "_V1A.csv", 2: "_V2A.csv", 3: "_V3A.csv"}


# The packages some tests need beyond numpy and pytest, with the Debian package that brings each.
OPTIONAL = {"distributed": "python3-distributed", "pandas": "python3-pandas",
            "xarray": "python3-xarray", "nbclient": "python3-nbclient"}


def need(module: str):
    """The optional package `module`, imported. Without it the calling test is skipped, and
    says why; in CI (CI=true), which installs them all, its absence fails the test instead,
    so a missing package never passes unseen."""
    __tracebackhide__ = True  # the report names the test that asked, not this line
    try:
        return importlib.import_module(module)
    except ImportError as e:
        missing = e
    reason = "{} is not installed (Debian's {}, see scripts/setup): {}".format(
        module, OPTIONAL[module], missing)
    if os.environ.get("CI") == "true":
        pytest.fail("CI installs every optional package, but " + reason, pytrace=False)
    pytest.skip(reason, allow_module_level=True)


def program_path(name: str) -> Path:
    path = BUILD / name
    if not os.access(path, os.X_OK):
        pytest.fail("{} is not built: build the project (cmake --build build) or set "
                    "TRESK_BUILD_DIR".format(path), pytrace=False)
    return path


def run_program(n: int, folder) -> "tuple[int, bytes, bytes]":
    """The real program run in `folder` with no standard input: status, stdout, stderr."""
    done = subprocess.run([str(program_path("Tresk{}".format(n)))], cwd=str(folder),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
    return done.returncode, done.stdout, done.stderr


def generate(kind: str, samples: int, path, seed: int = 1, dt: str = "0.005") -> Path:
    subprocess.run([str(program_path("generate_records")), kind, str(samples), str(path),
                    "--seed", str(seed), "--dt", dt], check=True, stdout=subprocess.DEVNULL)
    return Path(path)


def library_report(program_stderr: bytes) -> str:
    """The program's report without the lines of its convert and main routines, which a
    library call does not have."""
    text = program_stderr.decode("latin-1")
    lines = text.split("\r\n")
    kept = [l for l in lines if not (l.startswith(" Called from or near line ")
                                     and (l.endswith(" of _convert_") or l.endswith(" of _MAIN__")))]
    return "\r\n".join(kept)


def open_descriptors() -> int:
    return len(os.listdir("/proc/self/fd"))


@pytest.fixture
def examples(tmp_path):
    """A copy of the examples folder."""
    folder = tmp_path / "examples"
    shutil.copytree(EXAMPLES, folder)
    return folder


def pytest_report_header(config):
    return "tresk from {}; reference programs in {}".format(Path(tresk.__file__).parent, BUILD)
