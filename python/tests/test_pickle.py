# A Record pickled by value: what comes back is made again in C++ from the arrays and headers,
# and draws, measures and displays as the record read.
import pickle
import subprocess
import sys

import numpy as np
import pytest

import tresk

from conftest import EXAMPLES, generate, need

LAYOUT = EXAMPLES / "layout.toml"


def expect_same_values(read, back):
    assert (back.kind, back.path, back.site, back.filtering, back.fields) == \
        (read.kind, read.path, read.site, read.filtering, read.fields)
    for a, b in zip(read, back):
        for field in a._FIELDS:
            x, y = getattr(a, field), getattr(b, field)
            if isinstance(x, np.ndarray):
                assert x.dtype == y.dtype and x.shape == y.shape, field
                assert np.array_equal(x, y, equal_nan=True), field
            else:
                assert x == y and type(x) is type(y), field


@pytest.mark.parametrize("kind, samples, seed", [
    ("v1a", 700, 2), ("v2a", 1500, 5), ("v3a", 0, 9),
])
def test_an_unpickled_record_is_the_record_read(tmp_path, kind, samples, seed):
    pd = need("pandas")
    path = generate(kind, samples or 300, tmp_path / "r.{}".format(kind), seed=seed)
    read = tresk.read(path, layout=LAYOUT)
    back = pickle.loads(pickle.dumps(read))
    expect_same_values(read, back)
    assert back.fields  # the layout's facts travel with it
    # What the C++ record gives: the picture, the summary and the notebook's display.
    assert tresk.picture(back) == tresk.picture(read)
    pd.testing.assert_frame_equal(tresk.summary([back]), tresk.summary([read]))
    pd.testing.assert_frame_equal(tresk.summary([back], by="record"),
                                  tresk.summary([read], by="record"))
    assert back._repr_html_() == read._repr_html_()
    # The new record's memory is its own: the read one may go.
    acceleration = back[0].acceleration if back.kind != "v3" else back[0].sa
    del read
    assert np.isfinite(acceleration).all()


def test_a_record_travels_to_another_process_and_back(tmp_path):
    # Through a process that never read it: what Dask's workers and client do.
    path = generate("v2a", 400, tmp_path / "x.v2a", seed=3)
    code = ("import pickle, sys, tresk; r = pickle.load(sys.stdin.buffer); "
            "sys.stdout.buffer.write(pickle.dumps((r, tresk.picture(r))))")
    read = tresk.read(path)
    out = subprocess.run([sys.executable, "-c", code], input=pickle.dumps(read),
                         stdout=subprocess.PIPE, check=True).stdout
    back, picture = pickle.loads(out)
    expect_same_values(read, back)
    assert picture == tresk.picture(read)


def tampered(record, change):
    reduce, (kind, path, components, fields) = record.__reduce__()
    change(components)
    return reduce, (kind, path, components, fields)


@pytest.mark.parametrize("kind, change", [
    # A raw record has no velocities: the kind table says which values a kind holds.
    ("v1a", lambda cs: cs[0]["values"].update(velocity=np.zeros(3, np.float32))),
    ("v2a", lambda cs: cs[1]["texts"].__setitem__(4, b"short")),
    ("v2a", lambda cs: cs[2].update(ints=np.zeros(7, np.int32))),
    ("v3a", lambda cs: cs[0]["values"].update(sa=np.zeros((1, 1), np.float32))),
    ("v3a", lambda cs: cs[0]["values"].update(periods=np.zeros(101, np.float32))),
])
def test_values_no_record_has_are_refused(tmp_path, kind, change):
    record = tresk.read(generate(kind, 200, tmp_path / "r.{}".format(kind)))
    rebuild, args = tampered(record, change)
    with pytest.raises(ValueError, match="no record has"):
        rebuild(*args)


def test_errors_travel_with_their_facts(tmp_path):
    # A worker's failed read comes back to the client as the error raised there.
    damaged = tmp_path / "cut.v2a"
    damaged.write_bytes(generate("v2a", 300, tmp_path / "whole.v2a").read_bytes()[:3000])
    for path, kind in ((tmp_path / "missing.v1a", tresk.MissingFileError), (damaged, tresk.Error)):
        with pytest.raises(kind) as raised:
            tresk.read(path)
        e = raised.value
        back = pickle.loads(pickle.dumps(e))
        assert type(back) is type(e) and str(back) == str(e)
        assert [getattr(back, a) for a in ("status", "report", "path", "failure", "line",
                                           "column", "message")] == \
            [getattr(e, a) for a in ("status", "report", "path", "failure", "line", "column",
                                     "message")]
