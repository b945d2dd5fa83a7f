"""A record as pandas and xarray see it: the CSV's columns, and a labelled Dataset with units.
pandas and xarray are imported only when asked for."""
from __future__ import annotations

from typing import Any, List, Tuple

import numpy as np

from . import _tresk

# A tresk.Record and its components: record.py calls this module, so it is not imported back.
Record = Any
Component = Any
from ._kinds import _CORRECTED, _QUANTITIES_OF, _column, _described, _holds_spectra

# The records count time from this, at the first sample (the CSV's rule, frame/time_axis.h).
_FIRST_SAMPLE_TIME = -5


def to_pandas(record: Record):
    import pandas as pd

    if _holds_spectra(record.kind):
        return _spectra_frame(record, pd)
    return _motion_frame(record, pd)


def _motion_frame(record: Record, pd):
    last = record.components[-1]
    rows = len(last.acceleration)
    columns = [_column("time", "")]
    values = [_tresk.time_axis(rows, last.dt)]

    def padded(a: np.ndarray) -> np.ndarray:
        out = np.zeros(rows, dtype=np.float32)
        n = min(rows, len(a))
        out[:n] = a[:n]
        return out

    for quantity in _QUANTITIES_OF[record.kind][1:]:
        for c in record.components:
            columns.append(_column(quantity, c.label))
            values.append(padded(getattr(c, quantity)))
    frame = pd.DataFrame(dict(zip(range(len(values)), values)), copy=False)
    frame.columns = pd.MultiIndex.from_tuples(columns, names=["quantity", "component", "unit"])
    frame.attrs["site"] = record.site
    if record.kind in _CORRECTED:
        frame.attrs["filtering"] = record.filtering
    return frame


def _spectra_frame(record: Record, pd):
    blocks = []
    for c in record.components:
        percent = _tresk.damping_percent(c.dampings)
        columns = [_column("period", "")]
        values = [c.periods]
        for quantity in ("sa", "sv", "sd"):
            table = getattr(c, quantity)
            for k, p in enumerate(percent):
                columns.append(_column(quantity, int(p)))
                values.append(table[k])
        columns.append(_column("fourier", ""))
        values.append(c.fourier)
        block = pd.DataFrame(dict(zip(range(len(values)), values)))
        block.columns = pd.MultiIndex.from_tuples(columns, names=["quantity", "damping %", "unit"])
        block.index = pd.MultiIndex.from_arrays(
            [[c.label] * len(c.periods), range(len(c.periods))], names=["component", "row"])
        blocks.append(block)
    frame = pd.concat(blocks)
    frame.attrs["site"] = record.site
    frame.attrs["filtering"] = record.filtering
    return frame


def to_xarray(record: Record):
    import xarray as xr

    labels = [c.label for c in record.components]
    coords = {"component": ("component", labels, {"long_name": "component"})}
    if _holds_spectra(record.kind):
        variables = _spectra_variables(record, coords)
    else:
        variables = _motion_variables(record, coords)
    attrs = {"site": record.site_code, "kind": record.kind, "path": record.path,
             "header": "\n".join(record.components[0].header)}
    if record.kind in _CORRECTED:
        attrs["filtering"] = record.filtering.rstrip()
    return xr.Dataset(variables, coords=coords, attrs=attrs)


def regular_times(count: int, dt) -> np.ndarray:
    """-5 s + k dt for k below `count`, dt the shortest decimal that reads back as the record's
    single-precision dt. Each time is one division of exact integers, so it is the double
    nearest its decimal value: the same double as that decimal typed in (1000.005)."""
    text = np.format_float_positional(np.float32(dt), unique=True, trim="-")
    if not np.float32(dt) > 0 or "e" in text or "inf" in text or "nan" in text:
        raise ValueError("dt {} s cannot give a time axis".format(dt))
    whole, _, decimals = text.partition(".")
    scale = 10 ** len(decimals)
    step = int(whole + decimals)
    k = np.arange(count, dtype=np.int64)
    # Exact in int64 while k * step stays below 2**63: far past any record's length.
    return (k * step + _FIRST_SAMPLE_TIME * scale) / scale


def _motion_variables(record: Record, coords: dict) -> dict:
    components = record.components
    quantities = _QUANTITIES_OF[record.kind][1:]
    counts = [max(len(getattr(c, q)) for q in quantities) for c in components]
    if len({float(c.dt) for c in components}) == 1:
        # Every component's axis is the start of the longest one.
        time = regular_times(max(counts), components[0].dt)
        where = [np.arange(n) for n in counts]
    else:
        for c in components:
            if not c.dt > 0:
                raise ValueError("component {!r} (dt {} s) has samples at one time: it cannot "
                                 "be put on a time axis with components of another dt"
                                 .format(c.label, c.dt))
        own = [regular_times(n, c.dt) for n, c in zip(counts, components)]
        time = np.unique(np.concatenate(own))
        where = [np.searchsorted(time, t) for t in own]
    coords["time"] = ("time", time, _described("time"))
    variables = {}
    for q in quantities:
        table = np.full((len(components), len(time)), np.nan, dtype=np.float32)
        for i, c in enumerate(components):
            values = getattr(c, q)
            table[i, where[i][:len(values)]] = values
        variables[q] = (("component", "time"), table, _described(q))
    return variables


def _spectra_variables(record: Record, coords: dict) -> dict:
    components = record.components
    periods, p_where = _aligned([c.periods for c in components], "period", components)
    dampings, d_where = _aligned([c.dampings for c in components], "damping", components)
    coords["damping"] = ("damping", dampings, _described("damping"))
    coords["period"] = ("period", periods, _described("period"))
    coords["damping_percent"] = ("damping", _tresk.damping_percent(dampings),
                                 {"units": "%", "long_name": "damping, % of critical as the "
                                  "CSV labels it"})
    n = len(components)
    variables = {}
    for q in ("sa", "sv", "sd"):
        table = np.full((n, len(dampings), len(periods)), np.nan, dtype=np.float32)
        for i, c in enumerate(components):
            table[i][np.ix_(d_where[i], p_where[i])] = getattr(c, q)
        variables[q] = (("component", "damping", "period"), table, _described(q))
    fourier = np.full((n, len(periods)), np.nan, dtype=np.float32)
    for i, c in enumerate(components):
        fourier[i, p_where[i]] = c.fourier
    variables["fourier"] = (("component", "period"), fourier, _described("fourier"))
    return variables


def _aligned(tables: List[np.ndarray], what: str,
             components: List[Component]) -> Tuple[np.ndarray, List[np.ndarray]]:
    """One axis for the components' tables and where each table's entries sit on it: the
    shared table itself, or the sorted union when they differ."""
    first = tables[0]
    if all(np.array_equal(t, first) for t in tables[1:]):
        return first, [np.arange(len(t)) for t in tables]
    for c, t in zip(components, tables):
        if len(np.unique(t)) != len(t):
            raise ValueError("component {!r} lists a {} twice: its table cannot be aligned with "
                             "the other components' different ones".format(c.label, what))
    axis = np.unique(np.concatenate(tables))
    return axis, [np.searchsorted(axis, t) for t in tables]
