"""The facts of the record kinds and programs as the package names them: kinds, programs, the
CSV's quantity labels and units, all taken from the C++ kind table through one binding call."""
from __future__ import annotations

import os
from typing import Dict, NamedTuple, Tuple, Union

from . import _tresk

# The record kinds as the C++ kind table holds them: names, endings, programs and quantities.
_KIND_TABLE = _tresk.kinds()
_KINDS = {**{k["name"]: k["volume"] for k in _KIND_TABLE},
          **{k["suffix"][1:]: k["volume"] for k in _KIND_TABLE}}
_PROGRAMS = {k["program"].lower(): k["program"] for k in _KIND_TABLE}


def _volume_of(kind: Union[str, int, None], path: str = "") -> int:
    if kind is None:
        # A path named directly may end in any case (".V1a"); a list line takes only the
        # table's upper or lower ending, which the C++ list rule checks.
        ending = os.fspath(path).lower()
        for k in _KIND_TABLE:
            if ending.endswith(k["suffix"]):
                return k["volume"]
        raise ValueError("cannot tell the kind of {!r}: give kind='v1', 'v2' or 'v3'".format(path))
    if isinstance(kind, bool) or not isinstance(kind, (str, int)):
        raise TypeError("kind must be 'v1', 'v2', 'v3' or 1, 2, 3, not {}".format(
            type(kind).__name__))
    if isinstance(kind, int) and kind in _KINDS.values():
        return kind
    if isinstance(kind, str) and kind.lower() in _KINDS:
        return _KINDS[kind.lower()]
    raise ValueError("kind must be 'v1', 'v2' or 'v3', not {!r}".format(kind))


def _kind_name(volume: int) -> str:
    return next(k["name"] for k in _KIND_TABLE if k["volume"] == volume)


def _program_of(program: Union[str, int]) -> str:
    """The program's name ("Tresk1", "Tresk2", "Tresk3")."""
    if isinstance(program, bool) or not isinstance(program, (str, int)):
        raise TypeError("program must be 1, 2, 3 or 'Tresk1', 'Tresk2', 'Tresk3', not {}".format(
            type(program).__name__))
    if isinstance(program, int):
        for k in _KIND_TABLE:
            if k["volume"] == program:
                return k["program"]
    if isinstance(program, str) and program.lower() in _PROGRAMS:
        return _PROGRAMS[program.lower()]
    raise ValueError("program must be 1, 2, 3 or 'Tresk1', 'Tresk2', 'Tresk3', not {!r}".format(program))


class _Quantity(NamedTuple):
    csv: str        # the label of the CSV's quantity row (and of to_pandas' columns)
    unit: str       # the text of the CSV's unit row
    long_name: str  # what a plot labels its axis with, beside the unit


# Every quantity of the records, named as the components' units and the xarray variables name
# them. The damping has no unit row in the CSV (it shows percent labels): the components hold
# it as a fraction of critical, which is dimensionless, "1" in the usual units convention.
_QUANTITY = {q[0]: _Quantity(*q[1:]) for k in _KIND_TABLE for q in k["quantities"]}
_QUANTITIES_OF: Dict[str, Tuple[str, ...]] = {
    k["name"]: tuple(q[0] for q in k["quantities"]) for k in _KIND_TABLE}


# What a kind's records are: spectra over periods ("response_spectra") or motion over time, and
# whether corrected (those have a filtering line that their tables show).
_SHAPE_OF: Dict[str, str] = {k["name"]: k["shape"] for k in _KIND_TABLE}
_CORRECTED = frozenset(k["name"] for k in _KIND_TABLE if k["processing"] == "corrected")


def _holds_spectra(kind: str) -> bool:
    return _SHAPE_OF[kind] == "response_spectra"


def _described(quantity: str) -> Dict[str, str]:
    """The attributes that let xarray label a plot of the quantity."""
    q = _QUANTITY[quantity]
    return {"units": q.unit, "long_name": q.long_name}


def _column(quantity: str, level) -> tuple:
    """A to_pandas column: the CSV's quantity label, the component or damping, the unit."""
    q = _QUANTITY[quantity]
    return (q.csv, level, q.unit)
