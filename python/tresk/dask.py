"""Whole archives on a Dask cluster: every folder of a tree converted or summed up in process on
the workers.

    >>> from dask.distributed import Client
    >>> import tresk.dask
    >>> client = Client("tcp://scheduler:8786")          # or a LocalCluster
    >>> results = tresk.dask.convert_tree(client, "/archive", programs=("Tresk1", "Tresk2", "Tresk3"))
    >>> [(r.folder, r.program, r.status) for r in results if r.status != 0]
    >>> flatfile = tresk.dask.summary_tree(client, "/archive")   # one pandas DataFrame

The workers must see the tree under the same path (a shared file system). One task converts one
folder with the programs in turn; a failing folder gives its status and report and the others go
on. ``scripts/convert-tree`` stays the way on one machine without Dask.
"""
from __future__ import annotations

import os
from typing import Iterable, List, Sequence, Union

import tresk

__all__ = ["convert_folder", "convert_tree", "folders_of", "summary_tree"]


def folders_of(tree: Union[str, "os.PathLike[str]"]) -> List[str]:
    """Every folder at or below ``tree`` that holds an ``flist.txt``, in sorted order."""
    found = []
    for where, dirs, files in os.walk(os.fspath(tree)):
        dirs.sort()
        if "flist.txt" in files:
            found.append(where)
    return sorted(found)


def convert_folder(folder: str, programs: Sequence[Union[str, int]]) -> List["tresk.ConvertResult"]:
    """The programs run in turn on one folder, in the calling process (a task's body)."""
    return [tresk.convert(folder, p) for p in programs]


def convert_tree(client, tree: Union[str, "os.PathLike[str]"],
                 programs: Iterable[Union[str, int]] = ("Tresk1", "Tresk2", "Tresk3")
                 ) -> List["tresk.ConvertResult"]:
    """Converts every folder below ``tree`` that holds an ``flist.txt`` on the client's
    cluster, one task per folder, and returns every run's :class:`tresk.ConvertResult`
    (status, stdout, stderr) in folder order, then program order. A failed run is a result,
    not an exception, so one broken folder never stops the others."""
    chosen = list(programs)
    for p in chosen:
        tresk._program_of(p)  # a wrong name fails here, not on every worker
    folders = folders_of(tree)
    futures = client.map(convert_folder, folders, programs=chosen, pure=False)
    results = []
    for per_folder in client.gather(futures):
        results.extend(per_folder)
    return results


def summary_tree(client, tree: Union[str, "os.PathLike[str]"]):
    """The archive's flatfile: the ground-motion summary of every record of every folder below
    ``tree`` that holds an ``flist.txt``, computed on the client's cluster, one task per folder,
    as one pandas DataFrame in folder order (:func:`tresk.summary_folder`'s rows: a ``folder``
    column, then Treskview.csv's). A file that fails is its row with its status and problem, and
    never stops the others."""
    import pandas as pd

    folders = folders_of(tree)
    futures = client.map(tresk.summary_folder, folders, pure=False)
    frames = client.gather(futures)
    if not frames:
        empty = tresk.summary([])
        empty.insert(0, "folder", [])
        return empty
    return pd.concat(frames, ignore_index=True)
