# Type stub of the tresk package, so editors complete the names and types of records and results.
import os
from typing import List, Optional, Sequence, Union

import numpy as np
import numpy.typing as npt
import pandas

PathLike = Union[str, bytes, os.PathLike]
Kind = Union[str, int, None]
Program = Union[str, int]

class Error(Exception):
    status: int
    report: str

class MissingFileError(Error, FileNotFoundError): ...

class Component:
    name: str
    texts: List[str]
    ints: npt.NDArray[np.int32]
    reals: npt.NDArray[np.float32]
    dt: Optional[np.float32]
    acceleration: Optional[npt.NDArray[np.float32]]
    velocity: Optional[npt.NDArray[np.float32]]
    displacement: Optional[npt.NDArray[np.float32]]
    dampings: Optional[npt.NDArray[np.float32]]
    periods: Optional[npt.NDArray[np.float32]]
    sa: Optional[npt.NDArray[np.float32]]
    sv: Optional[npt.NDArray[np.float32]]
    sd: Optional[npt.NDArray[np.float32]]
    fourier: Optional[npt.NDArray[np.float32]]

class Record:
    kind: str
    site: str
    filtering: str
    components: List[Component]
    path: str
    def to_pandas(self) -> pandas.DataFrame: ...

class ConvertResult:
    status: int
    stdout: bytes
    stderr: bytes
    folder: str
    program: str
    @property
    def report(self) -> str: ...
    def check(self) -> ConvertResult: ...

def read(path: PathLike, kind: Kind = ...) -> Record: ...
def read_list(folder: PathLike, kind: Union[str, int]) -> List[Record]: ...
def convert(folder: PathLike, program: Program) -> ConvertResult: ...

class Spectrum:
    periods: npt.NDArray[np.float64]
    sd: npt.NDArray[np.float64]
    sv: npt.NDArray[np.float64]
    sa: npt.NDArray[np.float64]
    psa: npt.NDArray[np.float64]
    psv: npt.NDArray[np.float64]
    damping: float

class RotD:
    psa: npt.NDArray[np.float64]  # percentiles x periods
    peak: npt.NDArray[np.float64]  # percentiles
    periods: npt.NDArray[np.float64]
    percentiles: npt.NDArray[np.float64]
    damping: float

def spectrum(acceleration: npt.ArrayLike, dt: float, periods: npt.ArrayLike,
             damping: float = ...) -> Spectrum: ...
def rotd(h1: npt.ArrayLike, h2: npt.ArrayLike, dt: float, periods: npt.ArrayLike,
         damping: float = ..., percentiles: Sequence[float] = ...) -> RotD: ...
