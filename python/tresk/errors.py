"""The package's failures: tresk.Error, and MissingFileError, also a FileNotFoundError."""
from __future__ import annotations

from typing import Optional

__all__ = ["Error", "MissingFileError"]


class Error(Exception):
    """A read or run failed as the program would, and where.

    ``str(error)`` names the file, what is wrong, the status and the line (and column) where it
    was met; ``report`` holds the program's full failure report (its standard error, CR LF line
    ends, with the lines of the reader's routines), less the lines of callers that a library
    call does not have. ``status``: 4, 8, 12 or 16. ``path``: the file it was met on (the record
    file, or ``flist.txt``). ``failure``: what went wrong, a short stable name ("missing",
    "directory", "invalid_name", "ends_early", "bad_character", "out_of_range", "cannot_read",
    "cannot_write", "out_of_memory"). ``line`` and ``column``: where in that file, from 1, or
    None where not known. ``message``: the plain words, as Treskview writes them.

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
            return super().__str__()
        text = self.message
        if self.line is not None:
            text += " At line {}".format(self.line)
            text += ", column {}.".format(self.column) if self.column is not None else "."
        return text


class MissingFileError(Error, FileNotFoundError):
    """A record file that does not exist, with status 12 as the program ends on a
    missing record file. Nothing is created."""

    def __str__(self) -> str:
        if self.message:
            return Error.__str__(self)
        return FileNotFoundError.__str__(self)
