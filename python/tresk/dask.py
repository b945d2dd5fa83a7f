"""Whole archives on a Dask cluster: every folder of a tree converted or summed up in process on
the workers.

    >>> import tresk.dask
    >>> results = tresk.dask.convert_tree("tcp://scheduler:8786", "/archive")   # or a Client
    >>> [(r.folder, r.program, r.status) for r in results if r.status != 0]
    >>> flatfile = tresk.dask.summary_tree(client, "/archive", by="record")    # one DataFrame

The workers must see the tree under the same path (a shared file system). One task converts one
folder with the programs in turn; a failing folder gives its status and report and the others go
on. ``scripts/convert-tree`` stays the way on one machine without Dask, and ``tresk
summary-tree`` the way without a cluster.
"""
from __future__ import annotations

import contextlib
import errno
import os
from typing import Any, Iterable, Iterator, List, Sequence, Union

import tresk
from tresk._kinds import _program_of
from tresk.files import LayoutLike
from tresk.flatfile import DataFrame
from tresk.layout import as_layout

__all__ = ["convert_folder", "convert_tree", "folders_of", "summary_tree"]

TreePath = Union[str, "os.PathLike[str]"]


def folders_of(tree: TreePath) -> List[str]:
    """Every folder at or below ``tree`` that holds an ``flist.txt``, in sorted order; a tree
    that does not exist raises ``FileNotFoundError``."""
    top = tresk.files._path(tree, "tree")
    if not os.path.isdir(top):
        raise FileNotFoundError(errno.ENOENT, "No such folder", top)
    found = []
    for where, dirs, files in os.walk(top):
        dirs.sort()
        if "flist.txt" in files:
            found.append(where)
    return sorted(found)


@contextlib.contextmanager
def _client(client: Any) -> Iterator[Any]:
    """The client given, or one connected to the scheduler address given (and closed after)."""
    if isinstance(client, str):
        from distributed import Client

        with Client(client) as connected:
            yield connected
        return
    if not (callable(getattr(client, "map", None)) and callable(getattr(client, "gather", None))):
        raise TypeError("client must be a dask.distributed.Client or a scheduler's address "
                        "('tcp://host:8786'), not {}".format(type(client).__name__))
    yield client


def convert_folder(folder: str, programs: Sequence[Union[str, int]]) -> List["tresk.ConvertResult"]:
    """The programs run in turn on one folder, in the calling process (a task's body)."""
    return [tresk.convert(folder, p) for p in programs]


def convert_tree(client: Any, tree: TreePath,
                 programs: Iterable[Union[str, int]] = ("Tresk1", "Tresk2", "Tresk3")
                 ) -> List["tresk.ConvertResult"]:
    """Converts every folder below ``tree`` that holds an ``flist.txt`` on the cluster of
    ``client`` (a ``Client``, or a scheduler's address it connects to), one task per folder,
    and returns every run's :class:`tresk.ConvertResult` (status, stdout, stderr) in folder
    order, then program order. A failed run is a result, not an exception, so one broken
    folder never stops the others. A missing tree raises ``FileNotFoundError``."""
    chosen = [_program_of(p) for p in programs]  # a wrong name fails here, not on every worker
    folders = folders_of(tree)
    with _client(client) as c:
        futures = c.map(convert_folder, folders, programs=chosen, pure=False)
        results = []
        for per_folder in c.gather(futures):
            results.extend(per_folder)
    return results


def summary_tree(client: Any, tree: TreePath, by: str = "component", units: str = "mm",
                 layout: LayoutLike = None) -> DataFrame:
    """The archive's flatfile: the ground-motion summary of every record of every folder below
    ``tree`` that holds an ``flist.txt``, computed on the cluster of ``client`` (a ``Client``,
    or a scheduler's address), one task per folder, as one pandas DataFrame in folder order
    (:func:`tresk.summary_folder`'s rows, with ``by``, ``units`` and ``layout`` as there). A
    file that fails is its row with its status and problem, and never stops the others. A
    missing tree raises ``FileNotFoundError``."""
    import pandas as pd

    chosen = as_layout(layout) if layout is not None else None
    folders = folders_of(tree)
    with _client(client) as c:
        futures = c.map(tresk.summary_folder, folders, by=by, units=units, layout=chosen,
                        pure=False)
        frames = c.gather(futures)
    if not frames:
        empty = tresk.summary([], by=by, units=units, layout=chosen)
        empty.insert(0, "folder", [])
        return empty
    return pd.concat(frames, ignore_index=True)
