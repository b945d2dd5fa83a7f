# Type stub of tresk.dask: whole archives converted on a Dask cluster.
import os
from typing import Iterable, List, Sequence, Union

from . import ConvertResult

def folders_of(tree: Union[str, os.PathLike]) -> List[str]: ...
def convert_folder(folder: str, programs: Sequence[Union[str, int]]) -> List[ConvertResult]: ...
def convert_tree(client: object, tree: Union[str, os.PathLike],
                 programs: Iterable[Union[str, int]] = ...) -> List[ConvertResult]: ...
