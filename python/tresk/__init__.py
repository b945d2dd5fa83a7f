"""Strong-motion record files read by the converters' own readers, and the converters run in process.

    >>> import tresk
    >>> record = tresk.read("examples/sample.v2a")
    >>> record.components[0].acceleration[:3]      # float32, exactly as Tresk2 holds them
    >>> record.to_pandas()                         # the CSV's columns (needs pandas)
    >>> tresk.convert("examples", "Tresk2").status
    0

The numbers are those of the C++ readers of Tresk1, Tresk2 and Tresk3, bit for bit; nothing is
parsed a second time in Python. Linux only.
"""
from __future__ import annotations

import os
from typing import List, Optional, Sequence, Union

import numpy as np

from . import _tresk

__all__ = [
    "Component",
    "ConvertResult",
    "Error",
    "MissingFileError",
    "Record",
    "RotD",
    "Spectrum",
    "convert",
    "read",
    "read_list",
    "rotd",
    "spectrum",
]

PathLike = Union[str, "os.PathLike[str]"]


class Error(Exception):
    """A read or run failed as the program would: ``status`` (4, 8, 12 or 16) and ``report``.

    ``report`` is the failure report as the program writes it on standard error (CR LF line
    ends), without the traceback lines of callers that a library call does not have.

        >>> try:
        ...     tresk.read("broken.v1a")
        ... except tresk.Error as e:
        ...     print(e.status, e.report)
    """

    status: int = 0
    report: str = ""

    def __str__(self) -> str:
        if self.report:
            return "status {}: {}".format(self.status, self.report.rstrip())
        return super().__str__()


class MissingFileError(Error, FileNotFoundError):
    """A record file that does not exist: status 12 and the report of reading an empty file,
    as the program (whose open would have created it empty) ends. Nothing is created."""

    def __str__(self) -> str:
        return FileNotFoundError.__str__(self)


_KINDS = {"v1": 1, "v2": 2, "v3": 3, "v1a": 1, "v2a": 2, "v3a": 3}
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


def _program_of(program: Union[str, int]) -> int:
    if isinstance(program, int) and not isinstance(program, bool) and program in (1, 2, 3):
        return program
    if isinstance(program, str) and program.lower() in _PROGRAMS:
        return _PROGRAMS[program.lower()]
    raise ValueError("program must be 1, 2, 3 or 'Tresk1', 'Tresk2', 'Tresk3', not {!r}".format(program))


class Component:
    """One component of a record, in file order.

    Attributes: ``name`` (its four characters as stored), ``texts`` (the 16 text header lines
    as read), ``ints`` (int32) and ``reals`` (float32) header fields.
    Volume 1: ``acceleration`` and ``dt``. Volume 2: also ``velocity`` and ``displacement``.
    Volume 3: ``dampings`` (ndamp), ``periods`` (nper), ``sa``, ``sv``, ``sd``
    (ndamp x nper) and ``fourier`` (nper). Arrays are float32 and as long as the component's
    own counts say (never padded to a capacity); absent quantities are None.
    """

    __slots__ = (
        "name", "texts", "ints", "reals", "dt", "acceleration", "velocity", "displacement",
        "dampings", "periods", "sa", "sv", "sd", "fourier",
    )

    def __init__(self, fields: dict) -> None:
        for slot in self.__slots__:
            setattr(self, slot, fields.get(slot))

    def __repr__(self) -> str:
        if self.periods is not None:
            return "<Component {!r}: {} dampings, {} periods>".format(
                self.name, len(self.dampings), len(self.periods))
        return "<Component {!r}: {} samples at {} s>".format(self.name, len(self.acceleration), self.dt)


class Record:
    """One record file: ``kind`` ("v1", "v2" or "v3"), ``site``, ``components`` (three) and
    ``path``. ``filtering`` is the text that the CSV's "Filtering" row shows (Volume 2 and 3)."""

    __slots__ = ("kind", "site", "filtering", "components", "path")

    def __init__(self, data: dict) -> None:
        self.kind = "v{}".format(data["volume"])
        self.site = data["site"]
        self.filtering = data["filtering"]
        self.components = [Component(c) for c in data["components"]]
        self.path = data["path"]

    def __repr__(self) -> str:
        names = ", ".join(repr(c.name) for c in self.components)
        return "<Record {} site {!r}: {}>".format(self.kind, self.site, names)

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
        columns = [("Time", "", "s")]
        values = [_tresk.time_axis(rows, last.dt)]

        def padded(a: np.ndarray) -> np.ndarray:
            out = np.zeros(rows, dtype=np.float32)
            n = min(rows, len(a))
            out[:n] = a[:n]
            return out

        quantities = [("Acceleration", "acceleration", "mm/s/s")]
        if self.kind == "v2":
            quantities += [("Velocity", "velocity", "mm/s"), ("Displacement", "displacement", "mm")]
        for label, attr, unit in quantities:
            for c in self.components:
                columns.append((label, c.name, unit))
                values.append(padded(getattr(c, attr)))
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
            columns = [("Period", "", "s")]
            values = [c.periods]
            for label, table, unit in (("Acceleration", c.sa, "mm/s/s"), ("Velocity", c.sv, "mm/s"),
                                       ("Displacement", c.sd, "mm")):
                for k, p in enumerate(percent):
                    columns.append((label, int(p), unit))
                    values.append(table[k])
            columns.append(("FourierSp", "", "mm/s"))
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


def read(path: PathLike, kind: Union[str, int, None] = None) -> Record:
    """Reads one record file with its converter's reader.

    ``kind`` is "v1", "v2" or "v3"; by default it comes from the name's ending in any case
    (".v1a", ".V2A", ...). Raises :class:`Error` with the program's status and report when the
    file is damaged, and :class:`MissingFileError` (also a ``FileNotFoundError``) when it does
    not exist. Reading never writes.

        >>> r = tresk.read("quake.v1a")
        >>> r.components[2].acceleration.dtype
        dtype('float32')
    """
    name = os.fsdecode(os.fspath(path))
    return Record(_tresk.read(_volume_of(kind, name), os.fsencode(name)))


def read_list(folder: PathLike, kind: Union[str, int]) -> List[Record]:
    """The records that ``folder/flist.txt`` names, in list order, by the programs' own rules:
    a line counts when its first 40 characters end in the kind's ending in upper or lower
    case, and the record's name is built from its stem as the converter builds it.

    The first failure raises :class:`Error`, as the converter stops at it.

        >>> [r.site for r in tresk.read_list("examples", "v2")]
    """
    where = os.fsdecode(os.fspath(folder))
    volume = _volume_of(kind)
    return [Record(d) for d in _tresk.read_list(volume, os.fsencode(where))]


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
    where = os.fsdecode(os.fspath(folder))
    n = _program_of(program)
    if not os.path.isdir(where):
        # The program cannot even start there.
        raise FileNotFoundError(2, "No such folder", where)
    status, out, err = _tresk.convert(n, os.fsencode(where))
    return ConvertResult(status, out, err, where, "Tresk{}".format(n))


# ---------------------------------------------------------------------------------------------
# Ground motion computed from the samples: response spectra and RotD.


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
    periods), ``peak`` (one per percentile, of the rotated input itself), ``periods``,
    ``percentiles`` and ``damping``; float64, in the input's units."""

    __slots__ = ("psa", "peak", "periods", "percentiles", "damping")

    def __init__(self, values: dict, damping: float) -> None:
        for name in ("psa", "peak", "periods", "percentiles"):
            setattr(self, name, values[name])
        self.damping = damping

    def __repr__(self) -> str:
        return "<RotD {} at {} periods, {:g} % damping>".format(
            "/".join("{:g}".format(p) for p in self.percentiles), len(self.periods),
            100 * self.damping)


def spectrum(acceleration, dt: float, periods, damping: float = 0.05) -> Spectrum:
    """The response spectrum of a damped oscillator driven by ``acceleration`` (a 1-D array,
    float32 or float64, sampled every ``dt`` seconds) at each of ``periods`` (s).

    Sd, Sv and Sa are the peaks of the relative displacement, relative velocity and absolute
    acceleration; PSA = omega^2 Sd and PSV = omega Sd. The oscillator starts at rest, the input
    is linear between samples (the exact step of Nigam & Jennings), and each sample interval is
    cut finely enough that peaks between samples are found within 0.5 %. The GIL is released
    while it runs. NaN or infinite samples, ``dt <= 0``, empty arrays, periods that are not
    above 0 and damping outside [0, 1) raise ValueError.

        >>> s = tresk.spectrum(record.components[0].acceleration, record.components[0].dt,
        ...                    np.geomspace(0.01, 10, 100))
        >>> s.psa[:3]                                  # mm/s/s for records in mm/s/s
    """
    a = _samples(acceleration, "acceleration")
    p = _samples(periods, "periods")
    return Spectrum(_tresk.spectrum(a, float(dt), p, float(damping)), float(damping))


def rotd(h1, h2, dt: float, periods, damping: float = 0.05, percentiles=(50, 100)) -> RotD:
    """RotD of two horizontal components of equal length (Boore 2010): for each angle 0 to 179
    degrees the peak of the rotated response, h1 cos(theta) + h2 sin(theta), then its
    percentiles over the angles.

    ``psa[i, k]`` is omega^2 times percentile ``percentiles[i]`` of the peak displacement at
    ``periods[k]``; ``peak[i]`` is the same percentile of the peak of the rotated input itself
    (RotD50 of PGA from accelerations, of PGV from velocities). Percentiles are read as
    numpy.percentile reads them (linear between ranks): RotD50 is the mean of the 90th and 91st
    of the 180 sorted peaks, RotD100 the largest. Bad input raises ValueError as in
    :func:`spectrum`, and so do percentiles outside 0 to 100.

        >>> r = tresk.rotd(north, east, 0.01, [0.1, 1.0], percentiles=(50, 100))
        >>> rotd50_psa, rotd100_psa = r.psa
    """
    a = _samples(h1, "h1")
    b = _samples(h2, "h2")
    p = _samples(periods, "periods")
    q = _samples(percentiles, "percentiles")
    return RotD(_tresk.rotd(a, b, float(dt), p, float(damping), q), float(damping))
