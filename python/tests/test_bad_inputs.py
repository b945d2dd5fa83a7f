# Bad inputs, each with what it now gives: endless input bounded and reported, Python's own
# errors for missing folders and wrong types, messages that name file and line, Ctrl-C answered.
import os
import resource
import signal
import subprocess
import sys
import textwrap
import time

import numpy as np
import pytest

import tresk
import tresk.dask

from conftest import EXAMPLES, generate, need

MiB = 1 << 20


def endless(folder, name, device):
    """`name` in `folder`: /dev/zero itself, or a regular file of one 5-MiB line."""
    path = folder / name
    if device:
        os.symlink("/dev/zero", path)
    else:
        path.write_bytes(b"7" * (5 * MiB))
    return path


# Each case: (what, name of the endless input, whether it is /dev/zero, the call on the folder).
ENDLESS = [
    ("/dev/zero as a record", "zero.v2a", True, "read"),
    ("/dev/zero as the list", "flist.txt", True, "read_list"),
    ("/dev/zero listed, collecting", "zero.v2a", True, "collect"),
    ("one endless line as a record", "long.v1a", False, "read"),
    ("one endless line as the list", "flist.txt", False, "read_list"),
]


@pytest.mark.parametrize("what,name,device,call", ENDLESS, ids=[e[0] for e in ENDLESS])
def test_endless_input_is_the_memory_failure_in_bounded_memory(tmp_path, what, name, device,
                                                               call):
    # In a process of its own, so that its peak memory is its own, under a guard of a minute
    # and 1 GB of address space (without the bound the read grew until the system ran out).
    path = endless(tmp_path, name, device)
    if name != "flist.txt":
        (tmp_path / "sample.v2a").write_bytes((EXAMPLES / "sample.v2a").read_bytes())
        (tmp_path / "flist.txt").write_text(name + "\nsample.v2a\n")
    code = textwrap.dedent("""
        import resource, sys, tresk
        call, path, folder = sys.argv[1:]
        try:
            if call == "read":
                got = [tresk.read(path)]
            else:
                got = tresk.read_list(folder, on_error="collect" if call == "collect" else "raise")
        except tresk.Error as e:
            got = [e]
        for g in got:
            if isinstance(g, tresk.Error):
                print("error", g.status, g.failure, g.line, g.path, str(g), sep="|")
            else:
                print("record", g.path, sep="|")
        print("peak", resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, sep="|")
    """)

    def guard():
        resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))

    started = time.monotonic()
    done = subprocess.run([sys.executable, "-c", code, call, str(path), str(tmp_path)],
                          capture_output=True, text=True, timeout=60, preexec_fn=guard,
                          env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))
    assert done.returncode == 0, done.stderr
    assert time.monotonic() - started < 60
    lines = [line.split("|") for line in done.stdout.splitlines()]
    error = lines[0]
    assert error[:4] == ["error", "16", "out_of_memory", "1"], done.stdout
    assert error[4] == str(path)
    assert "4 MiB" in error[5] and error[5].startswith(str(path) + ": ")
    assert "_MAIN__" not in error[5] and "line 1." in error[5]
    if call == "collect":  # in the file's place; the next file is read
        assert lines[1] == ["record", str(tmp_path / "sample.v2a")]
    peak_kb = int(lines[-1][1])
    assert peak_kb < 300 * 1024  # the interpreter and numpy, and a buffer of a few MiB


def test_treskview_in_process_records_the_endless_file_and_goes_on(tmp_path):
    endless(tmp_path, "zero.v2a", True)
    (tmp_path / "sample.v1a").write_bytes((EXAMPLES / "sample.v1a").read_bytes())
    (tmp_path / "flist.txt").write_text("zero.v2a\nsample.v1a\n")
    result = tresk.view(tmp_path)
    assert result.status == 16
    assert (tmp_path / "sample_V1A.svg").exists()
    assert "zero.v2a,V2A,,,16," in (tmp_path / "Treskview.csv").read_text()


# Missing folders and trees: FileNotFoundError wherever one is given.
MISSING = [
    ("read_list", lambda p: tresk.read_list(p)),
    ("summary_folder", lambda p: tresk.summary_folder(p)),
    ("convert", lambda p: tresk.convert(p, 2)),
    ("view", lambda p: tresk.view(p)),
    ("folders_of", lambda p: tresk.dask.folders_of(p)),
    ("convert_tree", lambda p: tresk.dask.convert_tree(object(), p)),
    ("summary_tree", lambda p: tresk.dask.summary_tree(object(), p)),
]


@pytest.mark.parametrize("call", [m[1] for m in MISSING], ids=[m[0] for m in MISSING])
def test_a_missing_folder_or_tree_is_file_not_found(tmp_path, call):
    with pytest.raises(FileNotFoundError) as caught:
        call(tmp_path / "nowhere")
    assert str(tmp_path / "nowhere") in str(caught.value)


# Wrong argument types: TypeError naming what was wrong, before anything is read or run.
WRONG_TYPES = [
    ("picture of a path", lambda: tresk.picture("x.v2a"), "tresk.Record"),
    ("read of a number", lambda: tresk.read(12), "path"),
    ("kind as a float", lambda: tresk.read(EXAMPLES / "sample.v1a", kind=1.0), "kind"),
    ("kind as True", lambda: tresk.read(EXAMPLES / "sample.v1a", kind=True), "kind"),
    ("program as True", lambda: tresk.convert(EXAMPLES, True), "program"),
    ("on_error as True", lambda: tresk.read_list(EXAMPLES, on_error=True), "on_error"),
    ("summary of one record", lambda: tresk.summary(tresk.read(EXAMPLES / "sample.v2a")),
     "list"),
    ("summary of paths", lambda: tresk.summary(["sample.v2a"]), "records"),
    ("summary by a number", lambda: tresk.summary([], by=1), "by"),
    ("layout as a number", lambda: tresk.read(EXAMPLES / "sample.v1a", layout=3), "layout"),
    ("a record by a float", lambda: tresk.read(EXAMPLES / "sample.v1a")[1.0], "index"),
    ("summary_tree of no client", lambda: tresk.dask.summary_tree(object(), EXAMPLES), "Client"),
    ("convert_tree of no client", lambda: tresk.dask.convert_tree(42, EXAMPLES), "Client"),
]


@pytest.mark.parametrize("call,named", [w[1:] for w in WRONG_TYPES], ids=[w[0] for w in WRONG_TYPES])
def test_a_wrong_argument_type_is_a_type_error(call, named):
    need("pandas")
    with pytest.raises(TypeError, match=named):
        call()


def test_ctrl_c_stops_a_long_conversion_soon(tmp_path):
    # One record listed 2000 times: Tresk2 converting them runs many seconds.
    generate("v2a", 20000, tmp_path / "r.v2a")
    (tmp_path / "flist.txt").write_text("r.v2a\n" * 2000)
    code = ("import sys, tresk; print('started', flush=True); "
            "tresk.convert(sys.argv[1], 2); print('finished', flush=True)")
    p = subprocess.Popen([sys.executable, "-c", code, str(tmp_path)], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True,
                         env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))
    try:
        assert p.stdout.readline() == "started\n"
        time.sleep(1.0)
        assert p.poll() is None, "the conversion ended before it could be interrupted"
        interrupted = time.monotonic()
        p.send_signal(signal.SIGINT)
        out, err = p.communicate(timeout=60)
    finally:
        p.kill()
    assert time.monotonic() - interrupted < 5
    assert "KeyboardInterrupt" in err and "finished" not in out
    # The CSV being written was closed as it stood, and no run is left behind.
    assert (tmp_path / "r_V2A.csv").exists()


# Non-finite samples, which the readers take as the format allows: (what, volume, component,
# series, the field put there). Such a component has no measures and says why; the others keep
# theirs, and RotD goes with a horizontal that has none.
NON_FINITE = [
    ("NaN acceleration of a horizontal", 2, 0, "acc", "NaN"),
    ("infinite velocity of the vertical", 2, 2, "vel", "Inf"),
    ("-infinite displacement of a horizontal", 2, 1, "dsp", "-Inf"),
    # (The Volume-1 reader keeps a value above its rejection limit out: NaN and +Inf read as 0.)
    ("-infinite raw acceleration", 1, 1, "acc", "-inf"),
    ("NaN spectral acceleration", 3, 2, "sa", "NaN"),
]


def record_with(volume, bad=None):
    """A small record of `volume`; `bad` = (component, series, field) puts one field in."""
    from record_files import motion_file, spectra_file

    wave = ["{:.3f}".format(120 * np.sin(k / 4.0) * np.exp(-k / 90.0)) for k in range(300)]
    if volume == 3:
        sections = [dict(name=n, damp=["0.02", "0.05"], period=["0.1", "0.2", "1.0"],
                         sa=[["1E2", "2E2", "3E2"]] * 2, sv=[["1E1", "2E1", "3E1"]] * 2,
                         sd=[["1.5", "2.5", "3.5"]] * 2, fourier=["0.9", "0.8", "0.7"])
                    for n in ("N00E", "N90E", "UP  ")]
        if bad:
            sections[bad[0]]["sa"] = [["1E2", bad[2], "3E2"], ["1E2", "2E2", "3E2"]]
        return spectra_file(sections)
    comps = [dict(name=n, dt="0.01", acc=wave[k:] + wave[:k], vel=wave[:200], dsp=wave[:100])
             for k, n in enumerate(("N00E", "N90E", "UP  "))]
    if bad:
        series = list(comps[bad[0]][bad[1]])
        series[40] = bad[2]
        comps[bad[0]][bad[1]] = series
    return motion_file(volume, comps)


@pytest.mark.parametrize("volume,component,series,field", [n[1:] for n in NON_FINITE],
                         ids=[n[0] for n in NON_FINITE])
def test_a_component_with_non_finite_samples_has_no_measures_and_says_why(
        tmp_path, volume, component, series, field):
    pd = need("pandas")
    name = "bad.v{}a".format(volume)
    (tmp_path / name).write_text(record_with(volume, (component, series, field)))
    (tmp_path / "clean.v{}a".format(volume)).write_text(record_with(volume))
    (tmp_path / "flist.txt").write_text(name + "\n")
    bad = tresk.read(tmp_path / name)
    values = getattr(bad[component], {"acc": "acceleration", "vel": "velocity",
                                      "dsp": "displacement", "sa": "sa"}[series])
    assert not np.isfinite(values).all()  # the reader took the field as it stands
    frame = tresk.summary([bad])
    clean = tresk.summary([tresk.read(tmp_path / "clean.v{}a".format(volume))])
    measures = [c for c in frame.columns if frame.attrs["units"][c] and c != "dt_s"
                and not c.startswith("RotD") and not c.startswith("longest")
                and not c.endswith("pass_Hz")]  # the band is the record's, not a measure
    assert (frame["status"] == 0).all()
    for k in range(3):
        row = frame.iloc[k]
        if k == component:
            assert row["problem"].startswith("no measures: NaN or infinite values")
            assert row[measures].isna().all()
            assert row["samples"] == clean.iloc[k]["samples"]  # what the file holds stands
        else:
            assert row["problem"] == ""
            pd.testing.assert_series_equal(row[measures], clean.iloc[k][measures], check_names=False)
            assert clean.iloc[k][measures].notna().any()
    rotd = [c for c in frame.columns if c.startswith("RotD50")]
    if volume == 2 and component != 2:
        assert frame["RotD_pair"].tolist() == ["none: {} has NaN or infinite samples".format(
            frame["component"][component])] * 2 + ["none: the vertical"]
        assert frame[rotd].isna().all().all()
    elif volume == 2:
        pd.testing.assert_frame_equal(frame[["RotD_pair"] + rotd], clean[["RotD_pair"] + rotd])
    # Treskview says the same, on its page too.
    assert tresk.view(tmp_path).status == 0
    written = pd.read_csv(tmp_path / "Treskview.csv", keep_default_na=False)
    assert written["problem"].tolist() == frame["problem"].tolist()
    assert (written.iloc[component][measures] == "").all()
    page = (tmp_path / "Treskview.html").read_text(encoding="utf-8")
    assert page.count("no measures: NaN or infinite values") >= 2  # its table row and its card
    by_record = tresk.summary([bad], by="record")
    assert by_record["problem"][0] == "{}: {}".format(frame["component"][component],
                                                      frame["problem"][component])


def test_file_names_are_the_file_systems_in_tresk_and_treskview(tmp_path):
    pd = need("pandas")
    (tmp_path / "séisme.v2a").write_bytes((EXAMPLES / "sample.v2a").read_bytes())
    # Bytes of no UTF-8 sequence show, byte for byte, as Latin-1.
    (tmp_path / os.fsdecode(b"lat\xe9.v1a")).write_bytes((EXAMPLES / "sample.v1a").read_bytes())
    (tmp_path / "flist.txt").write_bytes("séisme.v2a\nabsenté.v2a\n".encode() + b"lat\xe9.v1a\n")
    records = tresk.read_list(tmp_path, on_error="collect")
    assert os.path.basename(records[0].path) == "séisme.v2a"
    assert str(records[1]).startswith(str(tmp_path / "absenté.v2a") + ":")
    frame = tresk.summary(records)
    assert frame["file"].tolist() == ["séisme.v2a"] * 3 + ["absenté.v2a"] + ["laté.v1a"] * 3
    assert frame["problem"][3].startswith(str(tmp_path / "absenté.v2a") + ":")
    assert tresk.view(tmp_path).status != 0  # the missing file
    written = pd.read_csv(tmp_path / "Treskview.csv", keep_default_na=False, encoding="utf-8")
    assert written["file"].tolist() == frame["file"].tolist()
    assert written["problem"][3].startswith("absenté.v2a:")
    page = (tmp_path / "Treskview.html").read_text(encoding="utf-8")
    assert '<meta charset="utf-8"/>' in page
    assert "Ã" not in page and page.count("séisme.v2a") >= 2 and "laté.v1a" in page
    assert 'href="s%C3%A9isme_V2A.svg"' in page  # the link is to the file's own bytes
    assert 'href="lat%E9_V1A.svg"' in page
    pictures = {"séisme_V2A.svg": "séisme.v2a", os.fsdecode(b"lat\xe9_V1A.svg"): "laté.v1a"}
    for picture, name in pictures.items():
        assert name in (tmp_path / picture).read_text(encoding="utf-8")
