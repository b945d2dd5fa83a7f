# Type stub of tresk.dask: whole archives converted or summed up on a Dask cluster.
import os
from typing import Any, Iterable, List, Literal, Sequence, Union

import pandas

from . import ConvertResult, LayoutLike

TreePath = Union[str, os.PathLike]

def folders_of(tree: TreePath) -> List[str]: ...
def convert_folder(folder: str, programs: Sequence[Union[str, int]]) -> List[ConvertResult]: ...
def convert_tree(client: Any, tree: TreePath,
                 programs: Iterable[Union[str, int]] = ...) -> List[ConvertResult]: ...
def summary_tree(client: Any, tree: TreePath, by: Literal["component", "record"] = ...,
                 units: Literal["mm", "cm", "m"] = ...,
                 layout: LayoutLike = ...) -> pandas.DataFrame: ...
