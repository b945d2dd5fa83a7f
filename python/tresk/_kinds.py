"""The facts of the record kinds and programs as the package names them: kinds, programs, the
CSV's quantity labels and units. Kept in this one module so that they can be taken from the
binding's kind table in one place."""
from __future__ import annotations

import os
from typing import Dict, NamedTuple, Tuple, Union

_KINDS = {"v1": 1, "v2": 2, "v3": 3, "v1a": 1, "v2a": 2, "v3a": 3}
_PROGRAMS = {"tresk1": 1, "tresk2": 2, "tresk3": 3}


def _volume_of(kind: Union[str, int, None], path: str = "") -> int:
    if kind is None:
        ending = os.fspath(path)[-4:].lower()
        if ending[:1] == "." and ending[1:] in _KINDS:
            return _KINDS[ending[1:]]
        raise ValueError("cannot tell the kind of {!r}: give kind='v1', 'v2' or 'v3'".format(path))
    if isinstance(kind, bool) or not isinstance(kind, (str, int)):
        raise TypeError("kind must be 'v1', 'v2', 'v3' or 1, 2, 3, not {}".format(
            type(kind).__name__))
    if isinstance(kind, int) and kind in (1, 2, 3):
        return kind
    if isinstance(kind, str) and kind.lower() in _KINDS:
        return _KINDS[kind.lower()]
    raise ValueError("kind must be 'v1', 'v2' or 'v3', not {!r}".format(kind))


def _kind_name(volume: int) -> str:
    return "v{}".format(volume)


def _program_of(program: Union[str, int]) -> str:
    """The program's name ("Tresk1", "Tresk2", "Tresk3")."""
    if isinstance(program, bool) or not isinstance(program, (str, int)):
        raise TypeError("program must be 1, 2, 3 or 'Tresk1', 'Tresk2', 'Tresk3', not {}".format(
            type(program).__name__))
    if isinstance(program, int) and program in (1, 2, 3):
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
_QUANTITIES_OF: Dict[str, Tuple[str, ...]] = {
    "v1": ("time", "acceleration"),
    "v2": ("time", "acceleration", "velocity", "displacement"),
    "v3": ("period", "damping", "sa", "sv", "sd", "fourier"),
}


def _described(quantity: str) -> Dict[str, str]:
    """The attributes that let xarray label a plot of the quantity."""
    q = _QUANTITY[quantity]
    return {"units": q.unit, "long_name": q.long_name}


def _column(quantity: str, level) -> tuple:
    """A to_pandas column: the CSV's quantity label, the component or damping, the unit."""
    q = _QUANTITY[quantity]
    return (q.csv, level, q.unit)
