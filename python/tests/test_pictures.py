# Pictures from Python: Treskview's own drawing of a record, and Treskview run in process.
import os
import subprocess

import pytest

import tresk

from conftest import program_path


def run_treskview(folder):
    done = subprocess.run([str(program_path("Treskview"))], cwd=str(folder),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
    return done.returncode, done.stdout, done.stderr


def test_a_records_picture_is_the_programs(examples, monkeypatch):
    assert run_treskview(examples)[0] == 0
    # The program names the record as listed; read under that name, the picture is its own.
    monkeypatch.chdir(examples)
    for kind, tag in (("v1a", "_V1A"), ("v2a", "_V2A"), ("v3a", "_V3A")):
        svg = tresk.picture(tresk.read("sample." + kind))
        assert svg == (examples / ("sample" + tag + ".svg")).read_text(encoding="utf-8")


def test_view_runs_treskview_in_process(examples, tmp_path):
    by_program = tmp_path / "program"
    os.rename(examples, by_program)
    by_library = tmp_path / "library"
    subprocess.run(["cp", "-r", str(by_program), str(by_library)], check=True)
    (by_library / "flist.txt").write_text("sample.v1a\nsample.v2a\nsample.v3a\nabsent.v2a\n")
    (by_program / "flist.txt").write_text("sample.v1a\nsample.v2a\nsample.v3a\nabsent.v2a\n")
    status, out, err = run_treskview(by_program)
    result = tresk.view(by_library)
    assert (result.status, result.stdout, result.stderr) == (status, out, err)
    assert status != 0 and b"absent.v2a" in err
    for name in sorted(os.listdir(by_program)):
        assert (by_library / name).read_bytes() == (by_program / name).read_bytes(), name
    with pytest.raises(tresk.Error):
        result.check()
