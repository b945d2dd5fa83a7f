# tresk.convert: the converters in process give the programs' files, bytes and status, on many threads at once.
import os
import shutil
from concurrent.futures import ThreadPoolExecutor

import pytest

import tresk

from conftest import generate, run_program

KINDS = {1: "v1a", 2: "v2a", 3: "v3a"}


def make_folder(folder, seed, broken=None):
    """Three records of each kind with an flist.txt naming them all; `broken` names one file
    (by stem and kind) cut short in its middle."""
    folder.mkdir(parents=True)
    names = []
    for k, stem in enumerate(("one", "two", "three")):
        for kind in KINDS.values():
            name = "{}.{}".format(stem, kind)
            generate(kind, 40 + 37 * k, folder / name, seed=seed + k)
            names.append(name)
    if broken is not None:
        path = folder / broken
        data = path.read_bytes()
        path.write_bytes(data[:len(data) // 2])
    (folder / "flist.txt").write_text("\r\n".join(names) + "\r\n")
    return folder


def files_of(folder):
    return {name: (folder / name).read_bytes() for name in sorted(os.listdir(folder))}


def by_program(n, folder, scratch):
    """The program's run on a copy of the folder: status, streams and every file after it."""
    copy = scratch / "program-{}-{}".format(n, folder.name)
    shutil.copytree(folder, copy)
    status, out, err = run_program(n, copy)
    return status, out, err, files_of(copy)


@pytest.mark.parametrize("n,program", [(1, "Tresk1"), (2, "tresk2"), (3, 3)])
@pytest.mark.parametrize("broken", [None, "two"])
def test_a_conversion_in_process_is_the_programs_run(tmp_path, n, program, broken):
    folder = make_folder(tmp_path / "records", seed=11,
                         broken=None if broken is None else "{}.{}".format(broken, KINDS[n]))
    status, out, err, files = by_program(n, folder, tmp_path)
    result = tresk.convert(folder, program)
    assert (result.status, result.stdout, result.stderr) == (status, out, err)
    assert files_of(folder) == files
    assert (status == 0) == (broken is None)
    if broken is not None:
        assert result.report == err.decode("latin-1")
        with pytest.raises(tresk.Error) as caught:
            result.check()
        assert caught.value.status == status


def test_threads_convert_different_folders_at_once(tmp_path):
    jobs = []
    for f in range(6):
        n = f % 3 + 1
        broken = "three.{}".format(KINDS[n]) if f == 4 else None
        folder = make_folder(tmp_path / "tree" / "f{}".format(f), seed=100 + f, broken=broken)
        jobs.append((n, folder, by_program(n, folder, tmp_path)))
    assert tresk._tresk.in_process_runs_at_once
    with ThreadPoolExecutor(max_workers=6) as pool:
        results = list(pool.map(lambda job: tresk.convert(job[1], job[0]), jobs))
    for (n, folder, (status, out, err, files)), result in zip(jobs, results):
        assert (result.status, result.stdout, result.stderr) == (status, out, err), folder
        assert files_of(folder) == files, folder


def test_a_folder_without_a_list_ends_as_the_program_does(tmp_path):
    (tmp_path / "empty").mkdir()
    status, out, err = run_program(1, tmp_path / "empty")
    result = tresk.convert(tmp_path / "empty", 1)
    assert (result.status, result.stdout, result.stderr) == (status, out, err)
    assert status == 8


@pytest.mark.parametrize("folder,program,error", [
    ("nowhere", 1, FileNotFoundError),
    (".", 4, ValueError),
    (".", "Treskview", ValueError),
    (".", True, TypeError),
    (".", 2.0, TypeError),
])
def test_wrong_arguments_raise_before_anything_runs(tmp_path, folder, program, error):
    with pytest.raises(error):
        tresk.convert(tmp_path / folder, program)
    assert os.listdir(tmp_path) == []
