"""Records and their components as read: the arrays are views of the record the C++ reader
filled, which lives as long as any of them."""
from __future__ import annotations

import os
from typing import Any, Dict, Iterator, List, Optional, Union

import numpy as np

from . import _tresk
from ._kinds import _QUANTITIES_OF, _QUANTITY

__all__ = ["Component", "Record"]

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


class Component:
    """One component of a record, in file order.

    Attributes: ``name`` (its four characters as stored, trailing blanks kept: the raw text;
    ``label`` is the name the tables use), ``texts`` (the 16 text header lines as read, 80
    characters each), ``ints`` (int32) and ``reals`` (float32)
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

    _HEADER = ("name", "texts", "ints", "reals", "dt")
    # Its arrays, as the binding names them (dt is a real header field too).
    _VALUES = ("acceleration", "velocity", "displacement", "dampings", "periods", "sa", "sv",
               "sd", "fourier")
    _FIELDS = _HEADER + _VALUES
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



def _rebuilt(kind: str, path: bytes, components: list, fields: dict) -> "Record":
    record = Record(_tresk.rebuild(kind, path, components))
    record.fields = fields
    return record


class Record:
    """One record file, and the sequence of its three components.

    ``kind``: "v1", "v2" or "v3". ``path``: the file it was read from, as :func:`read` was
    given it; from :func:`read_list`, the folder joined with the name the converter builds from
    the list's line. ``site``: the site's four characters as stored; ``site_code`` the same
    without trailing blanks. ``components``: the three :class:`Component` in file order.
    ``filtering``: the text that the CSV's "Filtering" row shows (Volume 2 and 3), as read.
    ``fields``: the header facts a layout named (see :class:`tresk.Layout`), empty without one.

    A Record pickles by value (its components' text lines, header fields and arrays), so it
    passes through multiprocessing and Dask; unpickled, its C++ record is made again from those
    values, and its picture, summary and display are those of the record read.

    As a sequence: ``len(record)`` is 3, ``record[0]`` the first component, ``record["S75E"]``
    the component of that name without trailing blanks, and iterating gives the components.

        >>> r = tresk.read("examples/sample.v2a")
        >>> [c.label for c in r], r["UP"].npts
        (['N15E', 'S75E', 'UP'], 400)
    """

    __slots__ = ("kind", "site", "filtering", "components", "path", "fields", "_handle")

    def __init__(self, data: dict) -> None:
        self._handle = data["handle"]  # the record as read, which its arrays view
        self.kind = data["kind"]
        self.site = data["site"]
        self.filtering = data["filtering"]
        self.components = [Component(c, self.kind) for c in data["components"]]
        self.path = data["path"]
        self.fields: Dict[str, Any] = {}

    @property
    def site_code(self) -> str:
        """The site without trailing blanks."""
        return self.site.rstrip()

    def __len__(self) -> int:
        return len(self.components)

    def __iter__(self) -> Iterator[Component]:
        return iter(self.components)

    def __getitem__(self, key: Union[int, str]) -> Component:
        """A component by its place (0, 1, 2, or from the end) or by its name without trailing
        blanks; KeyError names the components there are."""
        if isinstance(key, str):
            for c in self.components:
                if c.label == key.rstrip():
                    return c
            raise KeyError("no component {!r}: the record has {}".format(
                key, ", ".join(repr(c.label) for c in self.components)))
        if isinstance(key, bool) or not isinstance(key, (int, np.integer)):
            raise TypeError("a component is taken by its index or name, not {}".format(
                type(key).__name__))
        return self.components[key]

    def __reduce__(self):
        """Pickled by value: each component's text lines (their bytes), header fields and
        arrays, and the record's kind, path and layout fields. Unpickling makes the C++ record
        again from them, so an unpickled Record draws, measures and displays as a read one."""
        components = []
        for c in self.components:
            values = {f: getattr(c, f) for f in Component._VALUES if getattr(c, f) is not None}
            components.append({"texts": [t.encode("latin-1") for t in c.texts],
                               "ints": c.ints, "reals": c.reals, "values": values})
        return _rebuilt, (self.kind, os.fsencode(self.path), components, dict(self.fields))

    def __repr__(self) -> str:
        names = ", ".join(repr(c.name) for c in self.components)
        return "<Record {} site {!r}: {}>".format(self.kind, self.site, names)

    def _repr_html_(self) -> str:
        """In Jupyter: Treskview's picture of the record and a short table of its measures."""
        import base64
        import html

        svg, (names, units, _, rows) = _tresk.display(self._handle,
                                                        os.fsencode(os.path.basename(self.path)))
        # The measures the record has: a spectra file has no peaks of motion, and so on.
        shown = [k for k, n in enumerate(names) if n in _SHOWN_MEASURES
                 and any(row[k] not in (None, "") for row in rows)]
        head = "".join("<th>{}{}</th>".format(html.escape(names[k]),
                                               " ({})".format(html.escape(units[k])) if units[k] else "")
                       for k in shown)
        body = "".join("<tr>{}</tr>".format("".join(
            "<td>{}</td>".format(html.escape(_cell_text(row[k]))) for k in shown)) for row in rows)
        # As an image: the picture's element ids then never meet another picture's on the page.
        picture = base64.b64encode(svg.encode("utf-8")).decode("ascii")
        return ('<div><p><b>{}</b></p><table><tr>{}</tr>{}</table>'
                '<img style="max-width:100%" src="data:image/svg+xml;base64,{}"/></div>').format(
                    html.escape(repr(self)), head, body, picture)

    def to_pandas(self):
        """The CSV's columns as a pandas DataFrame (pandas is imported only here).

        Volume 1 and 2: one row per CSV data row (the third component's count), columns
        ``(quantity, component, unit)`` such as ``("Time", "", "s")`` and
        ``("Acceleration", "HNE", "mm/s/s")`` (the component's name without trailing blanks,
        as in xarray and the summary); a shorter component reads 0.0 past its end, as in the
        CSV. Volume 3: rows indexed by ``(component, row)`` over each component's own periods,
        columns ``(quantity, damping %, unit)``. The values are the float32 numbers the CSV was
        written from; ``attrs`` holds the site and filtering text.
        """
        from . import export

        return export.to_pandas(self)

    def to_xarray(self):
        """The record as an ``xarray.Dataset`` (xarray is imported only here), labelled so that
        ``ds.acceleration.plot.line(x="time")`` names its axes with their units.

        Volume 1 and 2: ``acceleration`` (and ``velocity``, ``displacement``) over
        ("component", "time"). With one dt in the record, as usual, ``time`` is a regular
        float64 axis, -5 s + k dt, with dt the shortest decimal of the record's single-precision
        dt (0.01, not 0.009999999776), each time the double nearest its decimal value, so that
        ``ds.sel(time=1000.005)`` finds its sample; a shorter component is NaN past its end.
        Components of different dt are not resampled: the axis is the union of their own such
        times, and each is NaN where it has no sample. (``Component.time`` stays the CSV's
        column, rounded through single precision.)
        Volume 3: ``sa``, ``sv``, ``sd`` over ("component", "damping", "period") and
        ``fourier`` over ("component", "period"). Where the components share one damping and
        one period table (as usual) those are the coordinates, in file order; otherwise the
        coordinates are the sorted union of the tables and a component is NaN where its own
        table lacks the entry. ``damping`` is the fraction of critical; the coordinate
        ``damping_percent`` gives the CSV's labels.
        The ``component`` coordinate holds the components' labels (names without trailing
        blanks). Values are the record's float32 numbers (NaN where a component has none).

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
        from . import export

        return export.to_xarray(self)
