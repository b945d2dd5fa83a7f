"""Strong-motion record files read by the converters' own readers, and the converters run in process.

    >>> import tresk
    >>> record = tresk.read("examples/sample.v2a")
    >>> record.components[0].acceleration[:3]      # float32, exactly as Tresk2 holds them
    >>> record.to_pandas()                         # the CSV's columns (needs pandas)
    >>> record.to_xarray()                         # labelled, with units (needs xarray)
    >>> tresk.convert("examples", "Tresk2").status
    0

The numbers are those of the C++ readers of Tresk1, Tresk2 and Tresk3, bit for bit; nothing is
parsed a second time in Python. Linux only.
"""
from __future__ import annotations

import os
from typing import Dict, List, NamedTuple, Optional, Union

import numpy as np

from . import _tresk

__all__ = [
    "Component",
    "ConvertResult",
    "Error",
    "Fourier",
    "MissingFileError",
    "Record",
    "RotD",
    "Spectrum",
    "convert",
    "default_periods",
    "fourier",
    "picture",
    "read",
    "read_list",
    "rotd",
    "spectrum",
    "summary",
    "summary_folder",
    "view",
]

PathLike = Union[str, "os.PathLike[str]"]


class Error(Exception):
    """A read or run failed as the program would, and where.

    ``status`` (4, 8, 12 or 16) and ``report``: the failure report as the program writes it on
    standard error (CR LF line ends), without the traceback lines of callers that a library call
    does not have. ``path``: the file it was met on (the record file, or ``flist.txt``).
    ``failure``: what went wrong, a short stable name ("missing", "directory", "invalid_name",
    "ends_early", "bad_character", "out_of_range", "cannot_read", "cannot_write",
    "out_of_memory"). ``line`` and ``column``: where in that file, from 1, or None where not
    known. ``message``: the same in plain words, as Treskview writes them.

        >>> try:
        ...     tresk.read("broken.v1a")
        ... except tresk.Error as e:
        ...     print(e.path, e.failure, e.line, e.column)
    """

    status: int = 0
    report: str = ""
    path: Optional[str] = None
    failure: Optional[str] = None
    line: Optional[int] = None
    column: Optional[int] = None
    message: str = ""

    def __str__(self) -> str:
        if not self.message:
            if self.report:
                return "status {}: {}".format(self.status, self.report.rstrip())
            return super().__str__()
        text = self.message
        if self.line is not None:
            text += " At line {}".format(self.line)
            text += ", column {}.".format(self.column) if self.column is not None else "."
        if self.report:
            text += "\n" + self.report.rstrip()
        return text


class MissingFileError(Error, FileNotFoundError):
    """A record file that does not exist: status 12 and the report of reading an empty file,
    as the program (whose open would have created it empty) ends. Nothing is created."""

    def __str__(self) -> str:
        return FileNotFoundError.__str__(self)


# The measures a record's rich form shows, by Treskview.csv's column names.
_SHOWN_MEASURES = ("component", "processing", "samples", "dt_s", "PGA_g", "PGV_mm_s", "PGD_mm",
                   "Arias_m_s", "D5_75_s", "D5_95_s", "CAV5_m_s", "band", "PSA_0.2s_g",
                   "PSA_1s_g", "RotD50_PGA_g", "RotD50_PSA_1s_g", "Sa_0.2s_g", "Sa_1s_g")


def _cell_text(v) -> str:
    if v is None:
        return ""
    if isinstance(v, float):
        return "{:.3g}".format(v)
    return str(v)


_KINDS = {"v1": 1, "v2": 2, "v3": 3, "v1a": 1, "v2a": 2, "v3a": 3}
_ON_ERROR = ("raise", "collect")
_PROGRAMS = {"tresk1": 1, "tresk2": 2, "tresk3": 3}


def _volume_of(kind: Union[str, int, None], path: str = "") -> int:
    if kind is None:
        ending = os.fspath(path)[-4:].lower()
        if ending[:1] == "." and ending[1:] in _KINDS:
            return _KINDS[ending[1:]]
        raise ValueError("cannot tell the kind of {!r}: give kind='v1', 'v2' or 'v3'".format(path))
    if isinstance(kind, int) and not isinstance(kind, bool) and kind in (1, 2, 3):
        return kind
    if isinstance(kind, str) and kind.lower() in _KINDS:
        return _KINDS[kind.lower()]
    raise ValueError("kind must be 'v1', 'v2' or 'v3', not {!r}".format(kind))


def _program_of(program: Union[str, int]) -> str:
    """The program's name ("Tresk1", "Tresk2", "Tresk3")."""
    if isinstance(program, int) and not isinstance(program, bool) and program in (1, 2, 3):
        return "Tresk{}".format(program)
    if isinstance(program, str) and program.lower() in _PROGRAMS:
        return "Tresk{}".format(_PROGRAMS[program.lower()])
    raise ValueError("program must be 1, 2, 3 or 'Tresk1', 'Tresk2', 'Tresk3', not {!r}".format(program))


class _Quantity(NamedTuple):
    csv: str        # the label of the CSV's quantity row (and of to_pandas' columns)
    unit: str       # the text of the CSV's unit row
    long_name: str  # what a plot labels its axis with, beside the unit


# Every quantity of the records, named as the components' units and the xarray variables name
# them. The damping has no unit row in the CSV (it shows percent labels): the components hold
# it as a fraction of critical, which is dimensionless, "1" in the usual units convention.
_QUANTITY = {
    "time": _Quantity("Time", "s", "time"),
    "acceleration": _Quantity("Acceleration", "mm/s/s", "acceleration"),
    "velocity": _Quantity("Velocity", "mm/s", "velocity"),
    "displacement": _Quantity("Displacement", "mm", "displacement"),
    "period": _Quantity("Period", "s", "period"),
    "damping": _Quantity("Damping %", "1", "damping ratio"),
    "sa": _Quantity("Acceleration", "mm/s/s", "spectral acceleration"),
    "sv": _Quantity("Velocity", "mm/s", "spectral velocity"),
    "sd": _Quantity("Displacement", "mm", "spectral displacement"),
    "fourier": _Quantity("FourierSp", "mm/s", "Fourier amplitude spectrum"),
}
_QUANTITIES_OF = {
    "v1": ("time", "acceleration"),
    "v2": ("time", "acceleration", "velocity", "displacement"),
    "v3": ("period", "damping", "sa", "sv", "sd", "fourier"),
}


def _described(quantity: str) -> Dict[str, str]:
    """The attributes that let xarray label a plot of the quantity."""
    q = _QUANTITY[quantity]
    return {"units": q.unit, "long_name": q.long_name}


class Component:
    """One component of a record, in file order.

    Attributes: ``name`` (its four characters as stored, trailing blanks kept), ``texts`` (the
    16 text header lines as read, 80 characters each), ``ints`` (int32) and ``reals`` (float32)
    header fields.
    Volume 1: ``acceleration``, ``dt`` (float32, s) and ``time`` (float64: the CSV's time column
    for this component's own samples, first sample at -5 s). Volume 2: also ``velocity`` and
    ``displacement``.
    Volume 3: ``dampings`` (ndamp, fractions of critical), ``periods`` (nper, s), ``sa``, ``sv``,
    ``sd`` (ndamp x nper) and ``fourier`` (nper). Arrays are float32 and as long as the
    component's own counts say (never padded to a capacity); absent quantities are None.

    Worked out on access, without copying an array: ``label`` (the name without its trailing
    blanks, "UP" for "UP  "), ``header`` (the text lines without trailing blanks), ``npts``,
    ``sampling_rate`` and ``units``.

        >>> c = tresk.read("examples/sample.v2a").components[2]
        >>> c.label, c.npts, c.sampling_rate, c.units["velocity"]
        ('UP', 400, 100.0, 'mm/s')
    """

    _FIELDS = (
        "name", "texts", "ints", "reals", "dt", "acceleration", "velocity", "displacement",
        "dampings", "periods", "sa", "sv", "sd", "fourier",
    )
    __slots__ = _FIELDS + ("_kind",)

    def __init__(self, fields: dict, kind: str) -> None:
        for slot in self._FIELDS:
            setattr(self, slot, fields.get(slot))
        self._kind = kind

    @property
    def label(self) -> str:
        """The component's name without trailing blanks."""
        return self.name.rstrip()

    @property
    def header(self) -> List[str]:
        """The 16 text header lines without trailing blanks (``texts`` holds them as read)."""
        return [t.rstrip() for t in self.texts]

    @property
    def npts(self) -> int:
        """The component's own sample count, its acceleration's (a Volume-2 file gives the
        velocity and displacement counts of their own, the lengths of those arrays); for
        Volume 3 the number of periods."""
        if self.periods is not None:
            return len(self.periods)
        return len(self.acceleration)

    @property
    def sampling_rate(self) -> Optional[float]:
        """1/dt in Hz, worked out in the single precision the record holds dt in, so that
        0.01 s gives 100.0 and not 100.0000022; None for Volume 3, and where dt is not above 0."""
        if self.dt is None or not self.dt > 0:
            return None
        return float(np.float32(1.0) / self.dt)

    @property
    def units(self) -> Dict[str, str]:
        """The unit of each quantity, as the CSV's unit row gives it: "time", "acceleration"
        (and "velocity", "displacement") for Volume 1 and 2; "period", "damping" ("1": the
        dampings are fractions of critical), "sa", "sv", "sd" and "fourier" for Volume 3."""
        return {q: _QUANTITY[q].unit for q in _QUANTITIES_OF[self._kind]}

    @property
    def time(self) -> Optional[np.ndarray]:
        """The time of each sample in s (float64), by the rule the CSV files use; None for
        Volume 3."""
        if self.acceleration is None:
            return None
        return _tresk.time_axis(len(self.acceleration), self.dt).astype(np.float64)

    def __repr__(self) -> str:
        if self.periods is not None:
            return "<Component {!r}: {} dampings, {} periods>".format(
                self.name, len(self.dampings), len(self.periods))
        return "<Component {!r}: {} samples at {} s>".format(self.name, len(self.acceleration), self.dt)


class Record:
    """One record file.

    ``kind``: "v1", "v2" or "v3". ``path``: the file it was read from, as :func:`read` was
    given it; from :func:`read_list`, the folder joined with the name the converter builds from
    the list's line. ``site``: the site's four characters as stored; ``site_code`` the same
    without trailing blanks. ``components``: the three :class:`Component` in file order.
    ``filtering``: the text that the CSV's "Filtering" row shows (Volume 2 and 3), as read.
    """

    __slots__ = ("kind", "site", "filtering", "components", "path", "_handle")

    def __init__(self, data: dict) -> None:
        self._handle = data["handle"]  # the record as read, which its arrays view
        self.kind = "v{}".format(data["volume"])
        self.site = data["site"]
        self.filtering = data["filtering"]
        self.components = [Component(c, self.kind) for c in data["components"]]
        self.path = data["path"]

    @property
    def site_code(self) -> str:
        """The site without trailing blanks."""
        return self.site.rstrip()

    def __repr__(self) -> str:
        names = ", ".join(repr(c.name) for c in self.components)
        return "<Record {} site {!r}: {}>".format(self.kind, self.site, names)

    def _repr_html_(self) -> str:
        """In Jupyter: Treskview's picture of the record and a short table of its measures."""
        import base64
        import html

        names, units, _, rows = _tresk.summary([(self._handle, os.path.basename(self.path))])
        # The measures the record has: a spectra file has no peaks of motion, and so on.
        shown = [k for k, n in enumerate(names) if n in _SHOWN_MEASURES
                 and any(row[k] not in (None, "") for row in rows)]
        head = "".join("<th>{}{}</th>".format(html.escape(names[k]),
                                               " ({})".format(html.escape(units[k])) if units[k] else "")
                       for k in shown)
        body = "".join("<tr>{}</tr>".format("".join(
            "<td>{}</td>".format(html.escape(_cell_text(row[k]))) for k in shown)) for row in rows)
        # As an image: the picture's element ids then never meet another picture's on the page.
        picture = base64.b64encode(_tresk.picture(self._handle).encode("utf-8")).decode("ascii")
        return ('<div><p><b>{}</b></p><table><tr>{}</tr>{}</table>'
                '<img style="max-width:100%" src="data:image/svg+xml;base64,{}"/></div>').format(
                    html.escape(repr(self)), head, body, picture)

    def to_pandas(self):
        """The CSV's columns as a pandas DataFrame (pandas is imported only here).

        Volume 1 and 2: one row per CSV data row (the third component's count), columns
        ``(quantity, component, unit)`` such as ``("Time", "", "s")`` and
        ``("Acceleration", "HNE ", "mm/s/s")``; a shorter component reads 0.0 past its end, as
        in the CSV. Volume 3: rows indexed by ``(component, row)`` over each component's own
        periods, columns ``(quantity, damping %, unit)``. The values are the float32 numbers
        the CSV was written from; ``attrs`` holds the site and filtering text.
        """
        import pandas as pd

        if self.kind == "v3":
            return self._spectra_frame(pd)
        return self._motion_frame(pd)

    def _motion_frame(self, pd):
        last = self.components[-1]
        rows = len(last.acceleration)
        columns = [_column("time", "")]
        values = [_tresk.time_axis(rows, last.dt)]

        def padded(a: np.ndarray) -> np.ndarray:
            out = np.zeros(rows, dtype=np.float32)
            n = min(rows, len(a))
            out[:n] = a[:n]
            return out

        for quantity in _QUANTITIES_OF[self.kind][1:]:
            for c in self.components:
                columns.append(_column(quantity, c.name))
                values.append(padded(getattr(c, quantity)))
        frame = pd.DataFrame(
            dict(zip(range(len(values)), values)), copy=False)
        frame.columns = pd.MultiIndex.from_tuples(columns, names=["quantity", "component", "unit"])
        frame.attrs["site"] = self.site
        if self.kind == "v2":
            frame.attrs["filtering"] = self.filtering
        return frame

    def _spectra_frame(self, pd):
        blocks = []
        for c in self.components:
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
                [[c.name] * len(c.periods), range(len(c.periods))], names=["component", "row"])
            blocks.append(block)
        frame = pd.concat(blocks)
        frame.attrs["site"] = self.site
        frame.attrs["filtering"] = self.filtering
        return frame

    def to_xarray(self):
        """The record as an ``xarray.Dataset`` (xarray is imported only here), labelled so that
        ``ds.acceleration.plot.line(x="time")`` names its axes with their units.

        Volume 1 and 2: ``acceleration`` (and ``velocity``, ``displacement``) over
        ("component", "time"). The ``time`` coordinate is the union of the components' own
        sample times (``Component.time``), and each value sits at its own sample's time: with
        one dt in the record, as usual, that is the longest component's time axis and a
        shorter component is NaN past its end; components of different dt are not resampled,
        so each is NaN at the times of the others' samples that it has none of.
        Volume 3: ``sa``, ``sv``, ``sd`` over ("component", "damping", "period") and
        ``fourier`` over ("component", "period"). Where the components share one damping and
        one period table (as usual) those are the coordinates, in file order; otherwise the
        coordinates are the sorted union of the tables and a component is NaN where its own
        table lacks the entry. ``damping`` is the fraction of critical; the coordinate
        ``damping_percent`` gives the CSV's labels.
        The ``component`` coordinate holds the components' labels (names without trailing
        blanks). Values are the record's float32 numbers (NaN where a component has none);
        ``time`` is float64 as ``Component.time``.

        Every variable and coordinate has ``attrs["units"]`` (the CSV's units, as
        ``Component.units``) and ``attrs["long_name"]``. The Dataset's attrs: ``site`` (its
        code), ``kind``, ``path``, ``header`` (the first component's 16 text lines, trailing
        blanks stripped, joined by newlines; every component's own are in
        ``record.components[i].header``) and, for Volume 2 and 3, ``filtering`` (stripped).
        A component whose samples or table entries cannot be told apart (dt not above 0, a
        period listed twice) where they must be aligned with the others raises ValueError.

            >>> ds = tresk.read("examples/sample.v2a").to_xarray()
            >>> ds.acceleration.sel(component="UP").max().item()
            >>> ds.sa.sel(damping=0.05, method="nearest")      # Volume 3
        """
        import xarray as xr

        labels = [c.label for c in self.components]
        coords = {"component": ("component", labels, {"long_name": "component"})}
        if self.kind == "v3":
            variables = self._spectra_variables(coords)
        else:
            variables = self._motion_variables(coords)
        attrs = {"site": self.site_code, "kind": self.kind, "path": self.path,
                 "header": "\n".join(self.components[0].header)}
        if self.kind != "v1":
            attrs["filtering"] = self.filtering.rstrip()
        return xr.Dataset(variables, coords=coords, attrs=attrs)

    def _motion_variables(self, coords: dict) -> dict:
        quantities = _QUANTITIES_OF[self.kind][1:]
        counts = [max(len(getattr(c, q)) for q in quantities) for c in self.components]
        if len({float(c.dt) for c in self.components}) == 1:
            # Every component's axis is the start of the longest one: no search, and samples
            # whose single-precision times coincide (a long record at a tiny dt) stay apart.
            time = _tresk.time_axis(max(counts), self.components[0].dt).astype(np.float64)
            where = [np.arange(n) for n in counts]
        else:
            own = [_tresk.time_axis(n, c.dt).astype(np.float64)
                   for n, c in zip(counts, self.components)]
            for c, t in zip(self.components, own):
                if np.any(~(np.diff(t) > 0)):
                    raise ValueError("component {!r} (dt {} s) has samples at one time: it cannot "
                                     "be put on a time axis with components of another dt"
                                     .format(c.label, c.dt))
            time = np.unique(np.concatenate(own))
            where = [np.searchsorted(time, t) for t in own]
        coords["time"] = ("time", time, _described("time"))
        variables = {}
        for q in quantities:
            table = np.full((len(self.components), len(time)), np.nan, dtype=np.float32)
            for i, c in enumerate(self.components):
                values = getattr(c, q)
                table[i, where[i][:len(values)]] = values
            variables[q] = (("component", "time"), table, _described(q))
        return variables

    def _spectra_variables(self, coords: dict) -> dict:
        periods, p_where = _aligned([c.periods for c in self.components], "period", self.components)
        dampings, d_where = _aligned([c.dampings for c in self.components], "damping",
                                     self.components)
        coords["damping"] = ("damping", dampings, _described("damping"))
        coords["period"] = ("period", periods, _described("period"))
        coords["damping_percent"] = ("damping", _tresk.damping_percent(dampings),
                                     {"units": "%", "long_name": "damping, % of critical as the "
                                      "CSV labels it"})
        n = len(self.components)
        variables = {}
        for q in ("sa", "sv", "sd"):
            table = np.full((n, len(dampings), len(periods)), np.nan, dtype=np.float32)
            for i, c in enumerate(self.components):
                table[i][np.ix_(d_where[i], p_where[i])] = getattr(c, q)
            variables[q] = (("component", "damping", "period"), table, _described(q))
        fourier = np.full((n, len(periods)), np.nan, dtype=np.float32)
        for i, c in enumerate(self.components):
            fourier[i, p_where[i]] = c.fourier
        variables["fourier"] = (("component", "period"), fourier, _described("fourier"))
        return variables


def _column(quantity: str, level) -> tuple:
    """A to_pandas column: the CSV's quantity label, the component or damping, the unit."""
    q = _QUANTITY[quantity]
    return (q.csv, level, q.unit)


def _aligned(tables: List[np.ndarray], what: str, components: List[Component]):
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


def read(path: PathLike, kind: Union[str, int, None] = None) -> Record:
    """Reads one record file with its converter's reader.

    ``kind`` is "v1", "v2" or "v3"; by default it comes from the name's ending in any case
    (".v1a", ".V2A", ...). Raises :class:`Error` with the program's status and report, and where
    in the file it failed, when the file is damaged, and :class:`MissingFileError` (also a
    ``FileNotFoundError``) when it does not exist. Reading never writes.

        >>> r = tresk.read("quake.v1a")
        >>> r.components[2].acceleration.dtype
        dtype('float32')
    """
    name = os.fsdecode(os.fspath(path))
    return Record(_tresk.read(_kind_name(_volume_of(kind, name)), os.fsencode(name)))


def read_list(folder: PathLike, kind: Union[str, int, None] = None,
              on_error: str = "raise") -> List[Union[Record, Error]]:
    """The records that ``folder/flist.txt`` names, in list order, by the programs' own rules:
    a line counts when its first 40 characters end in the kind's ending in upper or lower
    case, and the record's name is built from its stem as the converter builds it.

    Without ``kind``, the records of every kind, in list order, as Treskview reads the list.

    ``on_error="raise"``: the first failure raises :class:`Error`, as the converter stops at
    it. ``on_error="collect"``: every listed file is read, and a file that fails gives its
    :class:`Error` (with its ``path``) in its place in the list. A list that cannot be read
    raises either way.

        >>> [r.site for r in tresk.read_list("examples", "v2")]
        >>> bad = [e for e in tresk.read_list("archive", "v2", on_error="collect")
        ...        if isinstance(e, tresk.Error)]
    """
    if on_error not in _ON_ERROR:
        raise ValueError("on_error must be 'raise' or 'collect', not {!r}".format(on_error))
    where = os.fsdecode(os.fspath(folder))
    name = "all" if kind is None else _kind_name(_volume_of(kind))
    return [Record(d) if isinstance(d, dict) else d
            for d in _tresk.read_list(name, os.fsencode(where), on_error == "collect")]


def _kind_name(volume: int) -> str:
    return "v{}".format(volume)


class ConvertResult:
    """What a converter's run gave: ``status`` (its exit status), ``stdout`` and ``stderr``
    (the bytes the program writes), ``folder`` and ``program``."""

    __slots__ = ("status", "stdout", "stderr", "folder", "program")

    def __init__(self, status: int, stdout: bytes, stderr: bytes, folder: str, program: str) -> None:
        self.status = status
        self.stdout = stdout
        self.stderr = stderr
        self.folder = folder
        self.program = program

    @property
    def report(self) -> str:
        """The failure report (standard error as text); empty after a clean run."""
        return self.stderr.decode("latin-1")

    def check(self) -> "ConvertResult":
        """Returns self after a clean run; raises :class:`Error` with the status and report
        otherwise."""
        if self.status != 0:
            e = Error(self.report)
            e.status = self.status
            e.report = self.report
            raise e
        return self

    def __repr__(self) -> str:
        return "<ConvertResult {} in {!r}: status {}>".format(self.program, self.folder, self.status)


def convert(folder: PathLike, program: Union[str, int]) -> ConvertResult:
    """Runs a converter (1, 2, 3 or "Tresk1", "Tresk2", "Tresk3") on a folder in this process:
    the same CSV files, standard output and error bytes and exit status as the program run
    there. A failed run is returned, not raised (see :meth:`ConvertResult.check`); a folder
    that cannot be entered raises ``OSError``. The GIL is released while it runs.

        >>> tresk.convert("examples", "Tresk1").stdout.splitlines()[-1]
        b' Finished ... '
    """
    return _run(folder, _program_of(program))


def view(folder: PathLike) -> ConvertResult:
    """Runs Treskview on a folder in this process, as :func:`convert` runs a converter: the
    pictures, ``Treskview.html`` and ``Treskview.csv`` beside the records, and the program's
    status, standard output and error. A file that fails is reported and the others are drawn;
    the status is that of the worst failure.

        >>> tresk.view("examples").check()
    """
    return _run(folder, "Treskview")


def _run(folder: PathLike, name: str) -> ConvertResult:
    where = os.fsdecode(os.fspath(folder))
    if not os.path.isdir(where):
        # The program cannot even start there.
        raise FileNotFoundError(2, "No such folder", where)
    status, out, err = _tresk.convert(name, os.fsencode(where))
    return ConvertResult(status, out, err, where, name)


def summary(records: Sequence[Union[Record, Error]]):
    """The ground-motion summary of records as a pandas DataFrame: Treskview.csv's columns, a
    row per record and component, in the order given, from the same column table as the
    program's. An :class:`Error` (as ``read_list(..., on_error="collect")`` gives) becomes its
    file's row with its status and problem. Column units are in ``frame.attrs["units"]``.

        >>> tresk.summary(tresk.read_list("examples", "v2"))[["component", "PGA_g"]]
    """
    import pandas as pd

    items = []
    for r in records:
        if isinstance(r, Record):
            items.append((r._handle, os.path.basename(r.path)))
        elif isinstance(r, Error):
            path = r.path or ""
            items.append((None, os.path.basename(path), _volume_of(None, path), r.status,
                          r.message or str(r)))
        else:
            raise TypeError("summary takes records and errors, not {!r}".format(type(r).__name__))
    names, units, kinds, rows = _tresk.summary(items)
    frame = pd.DataFrame(rows, columns=names)
    for name, kind in zip(names, kinds):
        if kind == "number":
            frame[name] = frame[name].astype("float64")
    frame.attrs["units"] = dict(zip(names, units))
    return frame


def summary_folder(folder: PathLike):
    """The ground-motion summary of a folder, as Treskview.csv would give it, without writing
    anything: every record its ``flist.txt`` lists, of every kind, in list order, as
    :func:`summary` rows with a first column ``folder``. A file that fails is its row with its
    status and problem; a list that cannot be read is one row for ``flist.txt``.

        >>> tresk.summary_folder("examples")
    """
    where = os.fsdecode(os.fspath(folder))
    try:
        frame = summary(read_list(where, on_error="collect"))
    except Error as e:
        frame = summary([])
        row = {name: None for name in frame.columns}
        row.update(file="flist.txt", status=float(e.status), problem=e.message or str(e))
        frame = frame.__class__([row], columns=frame.columns).astype(frame.dtypes.to_dict())
    frame.insert(0, "folder", where)
    return frame


def picture(record: Record) -> str:
    """Treskview's picture of a record, as SVG text: the drawing the program writes to
    ``<stem>_V1A.svg`` (``_V2A``, ``_V3A``). In a notebook, ``IPython.display.SVG(text)``
    shows it; a record alone shows it as its rich form.

        >>> svg = tresk.picture(tresk.read("examples/sample.v2a"))
    """
    return _tresk.picture(record._handle)
    status, out, err = _tresk.convert(n, os.fsencode(where))
    return ConvertResult(status, out, err, where, "Tresk{}".format(n))


# ---------------------------------------------------------------------------------------------
# Ground motion computed from the samples: response spectra, RotD and the Fourier spectrum.
#
# Two rules make the spectra's peaks the true ones (the same in Treskview, from the same code):
# - between samples: the input is linear between samples and the response exact (Nigam &
#   Jennings); inside each interval the extrema of u, u' and the absolute acceleration are found
#   as roots of their derivatives, so Sd, Sv and Sa are the true peaks at every period;
# - after the end: the record is followed by the ground at rest (zero samples at the same
#   interval, as the pads kept after filtering, Boore 2005): the input falls to 0 over one
#   interval and the oscillator swings on to its first peak after that. after_end=False stops
#   the response at the last sample instead.


def _samples(values, name: str) -> np.ndarray:
    """float32 and float64 arrays pass as they are (read without a copy); other numbers become
    float64. Anything that is no array of real numbers raises ValueError."""
    try:
        a = np.asarray(values)
    except Exception as e:  # an object numpy cannot hold as an array at all
        raise ValueError("{} must be an array of numbers: {}".format(name, e)) from None
    if a.dtype not in (np.float32, np.float64):
        if a.dtype.kind not in "biuf":
            raise ValueError("{} must hold real numbers, not {}".format(name, a.dtype))
        a = a.astype(np.float64)
    return a


def default_periods() -> np.ndarray:
    """The periods (s) of :func:`spectrum` and :func:`rotd` when none are given: 100 evenly
    spaced in log from 0.01 to 10 s with the summary's seven (0.1, 0.2, 0.3, 0.5, 1, 2, 3 s)
    merged in, increasing."""
    return _tresk.default_periods()


def _periods(periods) -> np.ndarray:
    return default_periods() if periods is None else _samples(periods, "periods")


class Spectrum:
    """The response spectrum of one component (see :func:`spectrum`): ``periods`` (s), ``sd``,
    ``sv``, ``sa``, ``psa`` and ``psv``, float64 arrays in the input's units (acceleration in
    mm/s/s gives sd in mm, sv and psv in mm/s, sa and psa in mm/s/s), and ``damping``."""

    __slots__ = ("periods", "sd", "sv", "sa", "psa", "psv", "damping")

    def __init__(self, values: dict, damping: float) -> None:
        for name in ("periods", "sd", "sv", "sa", "psa", "psv"):
            setattr(self, name, values[name])
        self.damping = damping

    def __repr__(self) -> str:
        return "<Spectrum at {} periods, {:g} % damping>".format(len(self.periods),
                                                                 100 * self.damping)


class RotD:
    """RotD values of two horizontal components (see :func:`rotd`): ``psa`` (percentiles x
    periods), ``peak`` (one per percentile, of the rotated input itself), ``rotd100_angle`` (one
    per period: degrees from the first horizontal toward the second, 0 to 179, where the peak is
    largest), ``periods``, ``percentiles`` and ``damping``; float64, in the input's units."""

    __slots__ = ("psa", "peak", "rotd100_angle", "periods", "percentiles", "damping")

    def __init__(self, values: dict, damping: float) -> None:
        for name in ("psa", "peak", "rotd100_angle", "periods", "percentiles"):
            setattr(self, name, values[name])
        self.damping = damping

    def __repr__(self) -> str:
        return "<RotD {} at {} periods, {:g} % damping>".format(
            "/".join("{:g}".format(p) for p in self.percentiles), len(self.periods),
            100 * self.damping)


class Fourier:
    """The Fourier amplitude spectrum of one component (see :func:`fourier`): ``frequencies``
    (Hz) and ``amplitude`` (the input's unit times s), ``smoothed_frequencies`` and
    ``smoothed``, float64 arrays, and the smoothing's bandwidth ``b``."""

    __slots__ = ("frequencies", "amplitude", "smoothed_frequencies", "smoothed", "b")

    def __init__(self, values: dict, b: float) -> None:
        for name in ("frequencies", "amplitude", "smoothed_frequencies", "smoothed"):
            setattr(self, name, values[name])
        self.b = b

    def __repr__(self) -> str:
        return "<Fourier spectrum at {} frequencies, smoothed at {} (b = {:g})>".format(
            len(self.frequencies), len(self.smoothed), self.b)


def spectrum(acceleration, dt: float, periods=None, damping: float = 0.05,
             after_end: bool = True) -> Spectrum:
    """The response spectrum of a damped oscillator driven by ``acceleration`` (a 1-D array,
    float32 or float64, sampled every ``dt`` seconds) at each of ``periods`` (s; by default
    :func:`default_periods`, 100 and more from 0.01 to 10 s).

    Sd, Sv and Sa are the peaks of the relative displacement, relative velocity and absolute
    acceleration; PSA = omega^2 Sd and PSV = omega Sd. The oscillator starts at rest, the input
    is linear between samples (the exact step of Nigam & Jennings), and the peaks are the exact
    response's: between samples, the extrema inside each interval are found where the
    derivative changes sign, at every period; after the end (``after_end=True``), the record is
    followed by the ground at rest, the input falling to 0 over one interval and the oscillator
    swinging on to its first peak (pass ``after_end=False`` for the record alone). The GIL is
    released while it runs. NaN or infinite samples, ``dt <= 0``, empty arrays, periods that are
    not above 0 and damping outside [0, 1) raise ValueError.

        >>> s = tresk.spectrum(record.components[0].acceleration, record.components[0].dt)
        >>> s.periods[:3], s.psa[:3]                   # mm/s/s for records in mm/s/s
    """
    a = _samples(acceleration, "acceleration")
    return Spectrum(_tresk.spectrum(a, float(dt), _periods(periods), float(damping),
                                    bool(after_end)), float(damping))


def rotd(h1, h2, dt: float, periods=None, damping: float = 0.05, percentiles=(50, 100),
         after_end: bool = True) -> RotD:
    """RotD of two horizontal components of equal length (Boore 2010): for each angle 0 to 179
    degrees the peak of the rotated response, h1 cos(theta) + h2 sin(theta), then its
    percentiles over the angles.

    ``psa[i, k]`` is omega^2 times percentile ``percentiles[i]`` of the peak displacement at
    ``periods[k]`` (by default :func:`default_periods`); ``rotd100_angle[k]`` the angle of the
    largest; ``peak[i]`` is the same percentile of the peak of the rotated input itself
    (RotD50 of PGA from accelerations, of PGV from velocities). Percentiles are read as
    numpy.percentile reads them (linear between ranks): RotD00 is the smallest of the 180 peaks,
    RotD50 the mean of the 90th and 91st, RotD100 the largest. The responses follow the rules of
    :func:`spectrum` (``after_end`` the same); each angle's peak between samples is found within
    0.01 % (at 0 and 90 degrees exactly each component's own). Bad input raises ValueError as
    in :func:`spectrum`, and so do percentiles outside 0 to 100.

        >>> r = tresk.rotd(north, east, 0.01, percentiles=(0, 50, 100))
        >>> rotd00, rotd50, rotd100 = r.psa
        >>> r.rotd100_angle                            # degrees from north toward east
    """
    a = _samples(h1, "h1")
    b = _samples(h2, "h2")
    q = _samples(percentiles, "percentiles")
    return RotD(_tresk.rotd(a, b, float(dt), _periods(periods), float(damping), q,
                            bool(after_end)), float(damping))


def fourier(acceleration, dt: float, b: float = 40.0) -> Fourier:
    """The Fourier amplitude spectrum of ``acceleration`` sampled every ``dt`` seconds:
    ``frequencies`` as numpy.fft.rfftfreq(n, dt) and ``amplitude`` dt |rfft| (no padding, no
    window; any length n), and its Konno & Ohmachi (1998) smoothing of bandwidth ``b``:
    ``smoothed`` at 100 ``smoothed_frequencies`` evenly spaced in log from max(0.05 Hz,
    1 / (n dt)) to the Nyquist frequency (none for fewer than two samples), each the weighted
    mean over all frequencies above 0 with weights (sin x / x)^4, x = b log10(f / fc). Bad
    input raises ValueError as in :func:`spectrum`, and so does ``b`` that is not above 0.

        >>> f = tresk.fourier(component.acceleration, component.dt)
        >>> f.smoothed_frequencies[:3], f.smoothed[:3]   # Hz, mm/s for records in mm/s/s
    """
    a = _samples(acceleration, "acceleration")
    return Fourier(_tresk.fourier(a, float(dt), float(b)), float(b))
