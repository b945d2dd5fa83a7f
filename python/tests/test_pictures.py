# Pictures from Python: Treskview's own drawing of a record, and Treskview run in process.
import os
import subprocess

import pytest

import tresk

from conftest import EXAMPLES, program_path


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


def test_summary_has_the_programs_columns_and_numbers(examples):
    pd = pytest.importorskip("pandas")
    import numpy as np
    (examples / "flist.txt").write_text("sample.v1a\nsample.v2a\ncut.v2a\nsample.v3a\n")
    (examples / "cut.v2a").write_bytes((examples / "sample.v2a").read_bytes()[:5000])
    run_treskview(examples)
    written = pd.read_csv(examples / "Treskview.csv", keep_default_na=False)
    # Every kind in list order, as Treskview reads the list.
    records = tresk.read_list(examples, on_error="collect")
    assert [os.path.basename(r.path) for r in records] == [
        "sample.v1a", "sample.v2a", "cut.v2a", "sample.v3a"]
    frame = tresk.summary(records)
    assert list(frame.columns) == list(written.columns)
    assert len(frame) == len(written) == 3 + 3 + 1 + 3
    for name in frame.columns:
        if frame[name].dtype == np.float64:
            shown = pd.to_numeric(written[name].replace("", np.nan))
            assert np.allclose(frame[name], shown, rtol=5e-6, equal_nan=True), name
        elif name != "problem":  # the program's words add that its run goes on
            cells = ["" if pd.isna(v) else str(v) for v in frame[name]]
            assert cells == written[name].astype(str).tolist(), name
    # Integers as integers; a failed file's row has no sample count.
    assert frame["status"].dtype == np.int64 and str(frame["samples"].dtype) == "Int64"
    cut = frame[frame.file == "cut.v2a"].iloc[0]
    assert cut.status == 12 and cut.problem.startswith(str(examples / "cut.v2a"))
    assert frame.attrs["units"]["PGA_g"] == "g"


def test_a_record_shows_its_picture_and_measures_in_a_notebook():
    import base64
    import re
    for kind, measure in (("v2a", "PGA_g"), ("v3a", "Sa_1s_g")):
        record = tresk.read(EXAMPLES / ("sample." + kind))
        page = record._repr_html_()
        picture = re.search(r'src="data:image/svg\+xml;base64,([^"]+)"', page).group(1)
        assert base64.b64decode(picture).decode("utf-8") == tresk.picture(record)
        assert "<th>{} (".format(measure) in page
        frame = tresk.summary([record])
        first = "{:.3g}".format(frame[measure][0])
        assert "<td>{}</td>".format(first) in page


# Locales whose decimal separator is a comma: scripts/setup and CI generate the first.
DECIMAL_COMMA = ("de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "it_IT.UTF-8")


@pytest.fixture
def decimal_comma():
    """The process's locale set to one with a decimal comma, as a Python caller may set it; the
    locale the test found is put back after it."""
    import locale
    saved = locale.setlocale(locale.LC_ALL)
    for name in DECIMAL_COMMA:
        try:
            locale.setlocale(locale.LC_ALL, name)
            break
        except locale.Error:
            continue
    else:
        reason = "no decimal-comma locale is installed (scripts/setup generates de_DE.UTF-8)"
        if os.environ.get("CI") == "true":
            pytest.fail("CI generates one, but " + reason, pytrace=False)
        pytest.skip(reason)
    try:
        assert locale.localeconv()["decimal_point"] == ","
        yield
    finally:
        locale.setlocale(locale.LC_ALL, saved)


def test_numbers_are_the_same_in_a_decimal_comma_locale(examples, tmp_path, decimal_comma):
    pytest.importorskip("pandas")
    # The program in a process of its own keeps the C locale: its files are the reference.
    by_program = tmp_path / "program"
    os.rename(examples, by_program)
    by_library = tmp_path / "library"
    subprocess.run(["cp", "-r", str(by_program), str(by_library)], check=True)
    assert run_treskview(by_program)[0] == 0
    assert tresk.view(by_library).status == 0
    for name in sorted(os.listdir(by_program)):
        assert (by_library / name).read_bytes() == (by_program / name).read_bytes(), name
    # The summary's text cells hold numbers too (the band): the same as Treskview.csv's.
    import pandas as pd
    written = pd.read_csv(by_program / "Treskview.csv", keep_default_na=False, dtype=str)
    frame = tresk.summary(tresk.read_list(by_library))
    assert frame["band"].tolist() == written["band"].tolist()
