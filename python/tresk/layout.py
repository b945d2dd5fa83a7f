"""A declared header layout: where in a record's header its event and station facts stand.

The format fixes the meaning of the counts and dt only; agencies (and our own generator) place
magnitude, distances, times and codes where they choose. A layout names them, in a small TOML
file, and they become ``Record.fields`` and flatfile columns. Nothing is guessed without one.

    [fields]
    magnitude = { real = 1 }                                # real header field 1
    event_id = { int = 9 }                                  # integer header field 9
    station_code = { text = 2, pattern = 'Site (\\S+)' }     # text line 2, the first group
    station_azimuth = { int = 12, component = 1 }           # of the first component (default)

Places count from 1. A ``text`` value is the line without trailing blanks, or with a
``pattern`` (a Python regular expression searched in the line) its first group, or the whole
match without groups; a line the pattern does not match gives None. Reals are given as the
shortest decimal of the header's single-precision value (6.3, not 6.300000190734863).
"""
from __future__ import annotations

import os
import re
from typing import Any, Dict, List, NamedTuple, Optional, Union

import numpy as np

from .record import Record

__all__ = ["Layout"]

_PLACES = ("real", "int", "text")


class _Field(NamedTuple):
    name: str
    place: str            # "real", "int" or "text"
    index: int            # from 1
    component: int        # from 1
    pattern: Optional["re.Pattern[str]"]


class Layout:
    """The fields a TOML layout declares (see the module's text): ``Layout.load(path)`` or
    ``Layout.parse(text)``; ``names`` in declaration order; ``fields_of(record)`` gives a
    record's values by name. A place past a header's length, an unknown key or a pattern that
    does not compile raises ValueError naming the field."""

    def __init__(self, fields: List[_Field], source: str = "") -> None:
        self._fields = fields
        self.source = source

    @property
    def names(self) -> List[str]:
        return [f.name for f in self._fields]

    @classmethod
    def load(cls, path: Union[str, "os.PathLike[str]"]) -> "Layout":
        with open(os.fspath(path), "rb") as f:
            data = f.read()
        return cls.parse(data.decode("utf-8"), os.fsdecode(os.fspath(path)))

    @classmethod
    def parse(cls, text: str, source: str = "<layout>") -> "Layout":
        import tomllib

        try:
            table = tomllib.loads(text)
        except tomllib.TOMLDecodeError as e:
            raise ValueError("{}: not a TOML layout: {}".format(source, e)) from None
        fields = table.get("fields")
        if not isinstance(fields, dict) or not fields:
            raise ValueError("{}: a layout declares its fields in a [fields] table".format(source))
        return cls([_field(source, name, entry) for name, entry in fields.items()], source)

    def fields_of(self, record: Record) -> Dict[str, Any]:
        return {f.name: _value(f, record) for f in self._fields}

    def __repr__(self) -> str:
        return "<Layout {}: {}>".format(self.source, ", ".join(self.names))


def _field(source: str, name: str, entry: Any) -> _Field:
    def wrong(why: str) -> ValueError:
        return ValueError("{}: field {!r}: {}".format(source, name, why))

    if not isinstance(entry, dict):
        raise wrong("give its place as a table, such as { real = 1 }")
    places = [p for p in _PLACES if p in entry]
    if len(places) != 1:
        raise wrong("give exactly one of real, int or text")
    unknown = set(entry) - {places[0], "pattern", "component"}
    if unknown:
        raise wrong("unknown keys {}".format(", ".join(sorted(unknown))))
    index, component = entry[places[0]], entry.get("component", 1)
    for what, value in (("place", index), ("component", component)):
        if isinstance(value, bool) or not isinstance(value, int) or value < 1:
            raise wrong("the {} counts from 1, not {!r}".format(what, value))
    if component > 3:
        raise wrong("a record has three components, not {}".format(component))
    pattern = entry.get("pattern")
    if pattern is not None:
        if places[0] != "text" or not isinstance(pattern, str):
            raise wrong("a pattern is text, for a text line")
        try:
            pattern = re.compile(pattern)
        except re.error as e:
            raise wrong("the pattern does not compile: {}".format(e)) from None
    return _Field(name, places[0], index, component, pattern)


def _value(f: _Field, record: Record) -> Any:
    c = record.components[f.component - 1]
    table = {"real": c.reals, "int": c.ints, "text": c.texts}[f.place]
    if f.index > len(table):
        raise ValueError("field {!r}: {} {} is past the {} of this {} header ({})".format(
            f.name, f.place, f.index, len(table), record.kind, record.path))
    value = table[f.index - 1]
    if f.place == "real":
        return float(np.format_float_positional(np.float32(value), unique=True))
    if f.place == "int":
        return int(value)
    line = value.rstrip()
    if f.pattern is None:
        return line
    found = f.pattern.search(line)
    if found is None:
        return None
    return found.group(1) if found.groups() else found.group(0)


def as_layout(layout: Union[Layout, str, "os.PathLike[str]"]) -> Layout:
    """A Layout, or the one its TOML file declares."""
    if isinstance(layout, Layout):
        return layout
    if isinstance(layout, (str, os.PathLike)):
        return Layout.load(layout)
    raise TypeError("layout must be a tresk.Layout or the path of its TOML file, not {}".format(
        type(layout).__name__))
