"""The ground-motion summary of records as pandas tables: Treskview.csv's columns, a row per
record and component, or the flatfile an analyst reads, a row per record."""
from __future__ import annotations

import os
from typing import Any, Iterable, List, Optional, Union

from . import _tresk
from ._kinds import _volume_of
from .errors import Error
from .files import LayoutLike, PathLike, _folder, read_list
from .layout import Layout, as_layout
from .record import Record

# pandas is imported only when a table is made, so its DataFrame cannot be named in the hints
# here; the stub (__init__.pyi) names it for editors.
DataFrame = Any

__all__ = ["summary", "summary_folder", "summary_spectra", "summary_fourier"]

_BY = ("component", "record")
# Lengths are written in mm; a flatfile may want another unit, named in its columns.
_LENGTH_SCALE = {"mm": 1.0, "cm": 0.1, "m": 0.001}
# Integer columns: `samples` is missing on a failed file's row, so it is pandas' nullable Int64.
_INTEGERS = {"status": "int64", "samples": "Int64"}
# Columns of a record as a whole in the flatfile by record; every other is a component's own.
_RECORD_COLUMNS = ("folder", "file", "kind", "site", "status", "problem", "processing")
_PREFIXES = ("H1_", "H2_", "V_")


def _choice(value, allowed, what: str) -> str:
    if not isinstance(value, str):
        raise TypeError("{} must be one of {}, not {}".format(
            what, ", ".join(map(repr, allowed)), type(value).__name__))
    if value not in allowed:
        raise ValueError("{} must be one of {}, not {!r}".format(
            what, ", ".join(map(repr, allowed)), value))
    return value


def summary(records: Iterable[Union[Record, Error]], by: str = "component", units: str = "mm",
            layout: LayoutLike = None) -> DataFrame:
    """The ground-motion summary of records as a pandas DataFrame, from the same column table
    as Treskview.csv, in the order given. An :class:`Error` (as ``read_list(...,
    on_error="collect")`` gives) becomes its file's row with its status and problem.

    ``by="component"``: Treskview.csv's rows, a row per record and component; a component with
    NaN or infinite samples has no measures and its ``problem`` says why (the RotD of a pair with
    it is blank, ``RotD_pair`` saying why), as in Treskview.csv. ``by="record"``:
    the flatfile, a row per record: the file, kind, site, status and problem once (of a record
    read, its components' problems, each after its name); each
    component's measures in columns prefixed ``H1_``, ``H2_`` and ``V_`` (``H1_component``
    names which), the horizontals and the vertical told by Treskview's rule (in file order
    where it cannot tell them, and ``orientation`` says why); the RotD columns once.
    ``units``: "mm" (as the programs write them), "cm" or "m" for the length columns, named in
    them (``PGA_cm_s2``). ``layout``: a :class:`tresk.Layout` or its TOML file; its fields
    become columns after ``site``. ``status`` is int64, ``samples`` pandas' nullable Int64
    (none on a failed row); ``component`` and ``site`` are the names without trailing blanks.
    Column units are in ``frame.attrs["units"]``.

        >>> tresk.summary(tresk.read_list("examples", "v2"))[["component", "PGA_g"]]
        >>> tresk.summary(tresk.read_list("examples"), by="record", units="cm",
        ...               layout="examples/layout.toml")
    """
    _choice(by, _BY, "by")
    _choice(units, tuple(_LENGTH_SCALE), "units")
    chosen = as_layout(layout) if layout is not None else None
    frame = _component_rows(records, chosen)
    if by == "record":
        frame = _by_record(frame)
    frame = _in_units(frame.drop(columns="_record"), units)
    frame.attrs.pop("layout", None)
    return frame


def _items(records: Iterable[Union[Record, Error]], caller: str):
    """The library's items of records and errors, and for each summary row its record (or
    error) and that one's place among them (from 1)."""
    if isinstance(records, (Record, Error, str, bytes)):
        raise TypeError("{} takes a list of records and errors, not one {}".format(
            caller, type(records).__name__))
    items, owners, places = [], [], []
    for r in records:
        if isinstance(r, Record):
            # The name's bytes: the library reads them as Treskview reads names.
            items.append((r._handle, os.fsencode(os.path.basename(r.path))))
            rows = len(r.components)
        elif isinstance(r, Error):
            path = r.path or ""
            items.append((None, os.fsencode(os.path.basename(path)), _volume_of(None, path), r.status,
                          r.message or str(r)))
            rows = 1
        else:
            raise TypeError("{} takes records and errors, not {}".format(caller, type(r).__name__))
        owners.extend([r] * rows)
        places.extend([len(items)] * rows)  # a record given twice is two records
    return items, owners, places


def _tidy(rows, names):
    import pandas as pd

    frame = pd.DataFrame(rows, columns=names)
    for name in names[2:]:
        frame[name] = frame[name].astype("Int64" if name == "usable" else "float64")
    return frame


_SPECTRA_COLUMNS = ["file", "component", "damping", "period_s", "PSA_g", "usable"]
_FOURIER_COLUMNS = ["file", "component", "frequency_Hz", "FAS_mm_s", "usable"]


def summary_spectra(records: Iterable[Union[Record, Error]]) -> DataFrame:
    """Treskview_spectra.csv's rows of the records given, as a pandas DataFrame: a row per
    corrected record, component (and ``RotD00``, ``RotD50``, ``RotD100`` of its horizontals) and
    period of :func:`tresk.default_periods`, 5 % PSA in g; ``usable`` 1 inside the record's band,
    0 past it, none where the band is not known. Other kinds and errors give no rows."""
    spectra, _ = _tresk.tables(_items(records, "summary_spectra")[0])
    return _tidy(spectra, _SPECTRA_COLUMNS)


def summary_fourier(records: Iterable[Union[Record, Error]]) -> DataFrame:
    """Treskview_fourier.csv's rows of the records given, as a pandas DataFrame: a row per
    corrected record, component and centre frequency of its Konno-Ohmachi smoothed Fourier
    amplitude spectrum (b = 40) in mm/s; ``usable`` 1 between the high-pass corner and the lesser
    of the low-pass corner and Nyquist, 0 outside, none where the high-pass corner is not known."""
    _, fourier = _tresk.tables(_items(records, "summary_fourier")[0])
    return _tidy([r[:2] + r[3:] for r in fourier], _FOURIER_COLUMNS)


def _component_rows(records: Iterable[Union[Record, Error]], layout: Optional[Layout]):
    import pandas as pd

    items, owners, places = _items(records, "summary")
    names, units, kinds, rows = _tresk.summary(items)
    frame = pd.DataFrame(rows, columns=names)
    for name, kind in zip(names, kinds):
        if name in _INTEGERS:
            frame[name] = frame[name].astype(_INTEGERS[name])
        elif kind == "number":
            frame[name] = frame[name].astype("float64")
    for name in ("component", "site"):
        frame[name] = frame[name].str.rstrip()
    frame.attrs["units"] = dict(zip(names, units))
    # Which record each row is of, for the flatfile by record (dropped before it is returned).
    frame["_record"] = places
    frame.attrs["layout"] = list(layout.names) if layout is not None else []
    if layout is not None:
        at = frame.columns.get_loc("site") + 1
        facts = {}
        for o in owners:
            if isinstance(o, Record) and id(o) not in facts:
                facts[id(o)] = layout.fields_of(o)
        for k, name in enumerate(layout.names):
            values = [facts[id(o)][name] if isinstance(o, Record) else None for o in owners]
            frame.insert(at + k, name, pd.Series(values, dtype="object", index=frame.index))
            frame.attrs["units"][name] = ""
    return frame


def _orientation(names: List[str]):
    """The order H1, H2, V of a record's components, and why it is file order if it is."""
    found = _tresk.horizontals(names)
    if isinstance(found, str):
        return [0, 1, 2], "file order: " + found
    first, second, vertical = found
    if vertical is None:
        vertical = ({0, 1, 2} - {first, second}).pop()
    return [first, second, vertical], ""


def _by_record(frame):
    import pandas as pd

    fields = frame.attrs["layout"]
    record_columns = [c for c in _RECORD_COLUMNS if c in frame.columns]
    rotd = [c for c in frame.columns if c.startswith("RotD")]
    own = [c for c in frame.columns if c not in record_columns and c not in rotd and
           c not in fields and c != "_record"]
    out_rows = []
    for _, group in frame.groupby("_record", sort=False):
        first = group.iloc[0]
        row = {c: first[c] for c in record_columns + fields}
        if "problem" in row and first["status"] == 0:
            # A record read: its problems are its components' (those left without measures).
            row["problem"] = "; ".join("{}: {}".format(c, p) for c, p in
                                       zip(group["component"], group["problem"]) if p)
        order, row["orientation"] = _orientation(group["component"].tolist()) \
            if len(group) == 3 else ([], "")
        for prefix, k in zip(_PREFIXES, order):
            for c in own:
                row[prefix + c] = group.iloc[k][c]
        # RotD is of the pair: the same on both horizontals' rows, so taken once.
        horizontal = group.iloc[order[0]] if order else first
        for c in rotd:
            row[c] = horizontal[c]
        row["_record"] = first["_record"]
        out_rows.append(row)
    head = [c for c in record_columns if c in ("folder", "file", "kind", "site")]
    tail = [c for c in record_columns if c not in head]
    columns = (head + fields + tail + ["orientation"] +
               [p + c for p in _PREFIXES for c in own] + rotd + ["_record"])
    out = pd.DataFrame(out_rows, columns=columns)
    units = {}
    for c in columns:
        base = next((c[len(p):] for p in _PREFIXES if c.startswith(p) and c[len(p):] in own), c)
        if base in frame.columns and base not in fields:
            out[c] = out[c].astype(frame[base].dtype)
        units[c] = frame.attrs["units"].get(base, "")
    out.attrs["units"] = units
    out = out.copy()  # one block per dtype, not one per column set above
    out.attrs["units"] = units
    out.attrs["layout"] = fields
    return out


def _in_units(frame, units: str):
    """Length columns (named with mm) in the unit asked for, renamed to say it."""
    if units == "mm":
        return frame
    scale = _LENGTH_SCALE[units]
    renamed, attrs = {}, {}
    for c in frame.columns:
        unit = frame.attrs["units"].get(c, "")
        if "_mm" in c and "mm" in unit:
            frame[c] = frame[c] * scale
            renamed[c] = c.replace("_mm", "_" + units)
            unit = unit.replace("mm", units)
        attrs[renamed.get(c, c)] = unit
    frame = frame.rename(columns=renamed)
    frame.attrs["units"] = attrs
    return frame


def summary_folder(folder: PathLike, by: str = "component", units: str = "mm",
                   layout: LayoutLike = None) -> DataFrame:
    """The ground-motion summary of a folder, as Treskview.csv would give it, without writing
    anything: every record its ``flist.txt`` lists, of every kind, in list order, as
    :func:`summary` rows (``by``, ``units`` and ``layout`` as there) with a first column
    ``folder``. A file that fails is its row with its status and problem; a list that cannot
    be read is one row for ``flist.txt``; a folder that does not exist raises
    ``FileNotFoundError``.

        >>> tresk.summary_folder("examples", by="record", layout="examples/layout.toml")
    """
    where = _folder(folder)
    chosen = as_layout(layout) if layout is not None else None
    try:
        frame = summary(read_list(where, on_error="collect", layout=chosen), by, units, chosen)
    except Error as e:
        frame = summary([], by, units, chosen)
        row = {name: None for name in frame.columns}
        row.update(file="flist.txt", status=e.status, problem=e.message or str(e))
        attrs = frame.attrs
        frame = frame.__class__([row], columns=frame.columns).astype(frame.dtypes.to_dict()).copy()
        frame.attrs = attrs
    frame.insert(0, "folder", where)
    frame.attrs["units"] = dict(folder="", **frame.attrs["units"])
    return frame
