# Record.to_xarray: the record's own float32 numbers on labelled axes, NaN where a component has none, units for plots.
import os
import subprocess
import sys
from decimal import Decimal

import numpy as np
import pytest

import tresk

from conftest import EXAMPLES, need
from record_files import motion_file, spectra_file, write_small_records

nan = np.nan


@pytest.fixture(autouse=True)
def xarray_installed():
    need("xarray")


def f32(values):
    return np.array(values, dtype=np.float32)


def decimal_times(ks, dt: str):
    """-5 s + k dt worked out in decimal, each then the nearest double: what typing it gives."""
    return [float(Decimal(-5) + k * Decimal(dt)) for k in ks]


@pytest.mark.parametrize("kind", ["v1a", "v2a", "v3a"])
def test_the_examples_as_datasets_hold_the_records_arrays(kind):
    record = tresk.read(EXAMPLES / ("sample." + kind))
    ds = record.to_xarray()
    assert ds.component.values.tolist() == ["N15E", "S75E", "UP"]
    first = record.components[0]
    quantities = [q for q in first.units if q not in ("time", "period", "damping")]
    assert sorted(ds.data_vars) == sorted(quantities)
    for q in quantities:
        assert ds[q].dtype == np.float32
        assert ds[q].attrs["units"] == first.units[q] and ds[q].attrs["long_name"]
        for c in record.components:
            # The same bits: the examples' components are all of one length and table.
            assert ds[q].sel(component=c.label).values.tobytes() == getattr(c, q).tobytes()
    for axis in ("time", "period", "damping"):
        if axis in first.units:
            assert ds[axis].attrs["units"] == first.units[axis] and ds[axis].attrs["long_name"]
    if kind == "v3a":
        assert ds.sa.dims == ("component", "damping", "period")
        assert ds.fourier.dims == ("component", "period")
        assert ds.period.values.tobytes() == first.periods.tobytes()
        assert ds.damping.values.tobytes() == first.dampings.tobytes()
        assert ds.damping_percent.values.tolist() == [0, 2, 5, 10, 20]
        assert ds.sa.sel(damping=0.05, method="nearest").sel(component="S75E").values.tobytes() == \
            record.components[1].sa[2].tobytes()
    else:
        assert ds.acceleration.dims == ("component", "time")
        # A regular axis at the decimal dt; the CSV's column is the same rounded to single.
        assert ds.time.values.tolist() == decimal_times(range(400), "0.01")
        assert ds.time.dtype == np.float64
        assert np.allclose(ds.time.values, first.time, rtol=0, atol=1e-5)
    assert ds.attrs["site"] == "PLKV" and ds.attrs["kind"] == record.kind
    assert ds.attrs["path"] == str(EXAMPLES / ("sample." + kind))
    assert ds.attrs["header"].split("\n") == first.header
    assert ds.attrs["header"].startswith("Volume-{} ".format(kind[1]))
    if kind == "v1a":
        assert "filtering" not in ds.attrs
    else:
        assert ds.attrs["filtering"] == \
            "Filtered 0.50 Hz high-pass to 25.00 Hz low-pass, 2 poles each, zero phase"


def test_components_of_one_dt_share_the_longest_axis_nan_past_their_end(tmp_path):
    write_small_records(tmp_path)
    ds = tresk.read(tmp_path / "small.v2a").to_xarray()
    # dt 0.02: the decimal times, not their single-precision roundings.
    assert ds.time.values.tolist() == [-5.0, -4.98, -4.96, -4.94]
    expected = {
        "acceleration": [[1, 2, 3, 4], [1, nan, nan, nan], [1, 1000, 2, nan]],
        "velocity": [[5, 6, nan, nan], [2, nan, nan, nan], [0.5, 0.5, 0.5, nan]],
        "displacement": [[nan, nan, nan, nan], [3, nan, nan, nan], [-1, -1, -1, nan]],
    }
    for q, rows in expected.items():
        assert ds[q].dtype == np.float32
        np.testing.assert_array_equal(ds[q].values, f32(rows), err_msg=q)
    assert ds.component.values.tolist() == ["AAAA", "BBBB", "CCCC"]


def test_components_of_different_dt_keep_their_own_sample_times(tmp_path):
    write_small_records(tmp_path)
    # dt 0.25, 0.5 and 0.25 with 1, 2 and 3 samples: times -5; -5, -4.5; -5, -4.75, -4.5.
    ds = tresk.read(tmp_path / "small.v1a").to_xarray()
    assert ds.time.values.tolist() == [-5.0, -4.75, -4.5]
    np.testing.assert_array_equal(ds.acceleration.values,
                                  f32([[7, nan, nan], [8, nan, -1], [9, -9, 0.75]]))
    # A component whose samples all fall at one time cannot be placed among the others'.
    stuck = [dict(name="AAAA", dt="0.25", acc=["1", "2"]), dict(name="BBBB", dt="0.0", acc=["3", "4"]),
             dict(name="CCCC", dt="0.25", acc=["5"])]
    (tmp_path / "stuck.v1a").write_text(motion_file(1, stuck))
    with pytest.raises(ValueError, match="BBBB"):
        tresk.read(tmp_path / "stuck.v1a").to_xarray()


def section(name, damp, period, sa, fourier):
    """A Volume-3 section whose Sv and Sd are its Sa over 10 and 100."""
    def scaled(by):
        return [[str(float(v) / by) for v in row] for row in sa]
    return dict(name=name, damp=damp, period=period, sa=sa, sv=scaled(10), sd=scaled(100),
                fourier=fourier)


def test_spectra_of_different_tables_sit_on_the_union_nan_where_a_table_lacks_an_entry(tmp_path):
    one = section("N1E ", ["0.02", "0.05"], ["0.1", "0.2"], [["1", "2"], ["3", "4"]], ["0.5", "0.25"])
    # The second lists one damping and its periods backwards, one of them new.
    two = section("N2E ", ["0.05"], ["0.5", "0.2"], [["5", "6"]], ["8", "9"])
    (tmp_path / "mixed.v3a").write_text(spectra_file([one, two, dict(one, name="UP  ")]))
    ds = tresk.read(tmp_path / "mixed.v3a").to_xarray()
    np.testing.assert_array_equal(ds.period.values, f32([0.1, 0.2, 0.5]))
    np.testing.assert_array_equal(ds.damping.values, f32([0.02, 0.05]))
    assert ds.damping_percent.values.tolist() == [2, 5]
    sa = [[[1, 2, nan], [3, 4, nan]],
          [[nan, nan, nan], [nan, 6, 5]],
          [[1, 2, nan], [3, 4, nan]]]
    for q, by in (("sa", 1), ("sv", 10), ("sd", 100)):
        np.testing.assert_array_equal(ds[q].values, f32(sa) / np.float32(by), err_msg=q)
    np.testing.assert_array_equal(ds.fourier.values,
                                  f32([[0.5, 0.25, nan], [nan, 9, 8], [0.5, 0.25, nan]]))
    # A period listed twice cannot be placed on the others' table.
    twice = section("N2E ", ["0.05"], ["0.2", "0.2"], [["5", "6"]], ["8", "9"])
    (tmp_path / "twice.v3a").write_text(spectra_file([one, twice, one]))
    with pytest.raises(ValueError, match="period"):
        tresk.read(tmp_path / "twice.v3a").to_xarray()


def test_xarray_is_imported_only_by_to_xarray():
    code = ("import sys, tresk; r = tresk.read({!r}); assert 'xarray' not in sys.modules; "
            "r.to_xarray(); assert 'xarray' in sys.modules").format(str(EXAMPLES / "sample.v3a"))
    subprocess.run([sys.executable, "-c", code], check=True, env=dict(os.environ))


def test_a_long_records_time_axis_is_regular_in_decimal(tmp_path):
    # 240000 samples at 0.005 s: the CSV's single-precision times are up to 6e-5 s off and
    # unevenly spaced there; the Dataset's are the decimal ones, so a time typed in is found.
    from conftest import generate
    generate("v2a", 240000, tmp_path / "long.v2a", dt="0.005")
    record = tresk.read(tmp_path / "long.v2a")
    ds = record.to_xarray()
    ks = [0, 1, 3, 12345, 201001, 239999]
    assert ds.time.values[ks].tolist() == decimal_times(ks, "0.005")
    assert ds.time.values[201001] == 1000.005
    up = record["UP"].acceleration
    assert ds.acceleration.sel(component="UP", time=1000.005).item() == up[201001]
    assert np.max(np.abs(record["UP"].time - ds.time.values)) > 1e-5  # the CSV's own column
