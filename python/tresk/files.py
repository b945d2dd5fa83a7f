"""Reading record files and running the programs in process."""
from __future__ import annotations

import errno
import os
from typing import List, Union

from . import _tresk
from ._kinds import _kind_name, _program_of, _volume_of
from .errors import Error
from .layout import Layout
from .record import Record

__all__ = ["ConvertResult", "convert", "picture", "read", "read_list", "view"]

PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
LayoutLike = Union[Layout, str, "os.PathLike[str]", None]
_ON_ERROR = ("raise", "collect")


def _path(value, what: str) -> str:
    """A path argument as text; anything that is no path is a TypeError that names the argument."""
    try:
        return os.fsdecode(os.fspath(value))
    except TypeError:
        raise TypeError("{} must be a path (str, bytes or os.PathLike), not {}".format(
            what, type(value).__name__)) from None


def _folder(value, what: str = "folder") -> str:
    where = _path(value, what)
    if not os.path.isdir(where):
        raise FileNotFoundError(errno.ENOENT, "No such folder", where)
    return where


def read(path: PathLike, kind: Union[str, int, None] = None, layout: LayoutLike = None) -> Record:
    """Reads one record file with its converter's reader.

    ``kind`` is "v1", "v2" or "v3"; by default it comes from the name's ending in any case
    (".v1a", ".V2A", ...). ``layout`` (a :class:`tresk.Layout` or the path of its TOML file)
    fills ``record.fields`` with the header facts it names. Raises :class:`Error` with the
    program's status and report, and where in the file it failed, when the file is damaged
    (a line longer than 4 MiB, /dev/zero say, is the memory failure, status 16), and
    :class:`MissingFileError` (also a ``FileNotFoundError``) when it does not exist. Reading
    never writes. Ctrl-C stops a long read with KeyboardInterrupt.

        >>> r = tresk.read("quake.v1a")
        >>> r.components[2].acceleration.dtype
        dtype('float32')
    """
    name = _path(path, "path")
    record = Record(_tresk.read(_kind_name(_volume_of(kind, name)), os.fsencode(name)))
    return _with_fields([record], layout)[0]


def read_list(folder: PathLike, kind: Union[str, int, None] = None, on_error: str = "raise",
              layout: LayoutLike = None) -> List[Union[Record, Error]]:
    """The records that ``folder/flist.txt`` names, in list order, by the programs' own rules:
    a line counts when its first 40 characters end in the kind's ending in upper or lower
    case, and the record's name is built from its stem as the converter builds it.

    Without ``kind``, the records of every kind, in list order, as Treskview reads the list.

    ``on_error="raise"``: the first failure raises :class:`Error`, as the converter stops at
    it. ``on_error="collect"``: every listed file is read, and a file that fails gives its
    :class:`Error` (with its ``path``) in its place in the list. A list that cannot be read
    raises either way; a folder that does not exist raises ``FileNotFoundError``.

        >>> [r.site for r in tresk.read_list("examples", "v2")]
        >>> bad = [e for e in tresk.read_list("archive", "v2", on_error="collect")
        ...        if isinstance(e, tresk.Error)]
    """
    if not isinstance(on_error, str):
        raise TypeError("on_error must be 'raise' or 'collect', not {}".format(
            type(on_error).__name__))
    if on_error not in _ON_ERROR:
        raise ValueError("on_error must be 'raise' or 'collect', not {!r}".format(on_error))
    name = "all" if kind is None else _kind_name(_volume_of(kind))
    where = _folder(folder)
    got = [Record(d) if isinstance(d, dict) else d
           for d in _tresk.read_list(name, os.fsencode(where), on_error == "collect")]
    return _with_fields(got, layout)


def _with_fields(records: list, layout: LayoutLike) -> list:
    if layout is not None:
        from .layout import as_layout

        chosen = as_layout(layout)
        for r in records:
            if isinstance(r, Record):
                r.fields = chosen.fields_of(r)
    return records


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
        """Returns self after a clean run; raises :class:`Error` otherwise: its message names
        the folder, the program, the status and the report's first line; ``report`` holds all."""
        if self.status != 0:
            first = self.report.split("\r\n", 1)[0].strip()
            e = Error("{}: {} ended with status {}: {}".format(
                self.folder, self.program, self.status, first))
            e.status = self.status
            e.report = self.report
            e.path = self.folder
            raise e
        return self

    def __repr__(self) -> str:
        return "<ConvertResult {} in {!r}: status {}>".format(self.program, self.folder, self.status)


def convert(folder: PathLike, program: Union[str, int]) -> ConvertResult:
    """Runs a converter (1, 2, 3 or "Tresk1", "Tresk2", "Tresk3") on a folder in this process:
    the same CSV files, standard output and error bytes and exit status as the program run
    there. A failed run is returned, not raised (see :meth:`ConvertResult.check`); a folder
    that does not exist raises ``FileNotFoundError``. The GIL is released while it runs, and
    Ctrl-C stops it with KeyboardInterrupt after the line it is at (the files written so far
    are closed as they stand).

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
    where = _folder(folder)
    status, out, err = _tresk.convert(name, os.fsencode(where))
    return ConvertResult(status, out, err, where, name)


def picture(record: Record) -> str:
    """Treskview's picture of a record, as SVG text: the drawing the program writes to
    ``<stem>_V1A.svg`` (``_V2A``, ``_V3A``). In a notebook, ``IPython.display.SVG(text)``
    shows it; a record alone shows it as its rich form.

        >>> svg = tresk.picture(tresk.read("examples/sample.v2a"))
    """
    if not isinstance(record, Record):
        raise TypeError("picture takes a tresk.Record (tresk.read gives one), not {}".format(
            type(record).__name__))
    return _tresk.picture(record._handle)
