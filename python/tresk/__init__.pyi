# Type stub of the tresk package, so editors complete the names and types of records and results.
import os
from typing import Any, Dict, Iterable, Iterator, List, Literal, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt
import pandas
import xarray

PathLike = Union[str, bytes, os.PathLike]
Kind = Union[str, int, None]
Program = Union[str, int]
LayoutLike = Union["Layout", str, os.PathLike, None]
By = Literal["component", "record"]
Units = Literal["mm", "cm", "m"]

__version__: str

class Error(Exception):
    status: int
    report: str
    path: Optional[str]
    failure: Optional[str]
    line: Optional[int]
    column: Optional[int]
    message: str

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
    @property
    def label(self) -> str: ...
    @property
    def header(self) -> List[str]: ...
    @property
    def npts(self) -> int: ...
    @property
    def sampling_rate(self) -> Optional[float]: ...
    @property
    def units(self) -> Dict[str, str]: ...
    @property
    def time(self) -> Optional[npt.NDArray[np.float64]]: ...

class Record:
    kind: str
    site: str
    filtering: str
    components: List[Component]
    path: str
    fields: Dict[str, Any]
    @property
    def site_code(self) -> str: ...
    def __len__(self) -> int: ...
    def __iter__(self) -> Iterator[Component]: ...
    def __getitem__(self, key: Union[int, str]) -> Component: ...
    def __reduce__(self) -> Tuple[Any, ...]: ...
    def to_pandas(self) -> pandas.DataFrame: ...
    def to_xarray(self) -> xarray.Dataset: ...

class Layout:
    source: str
    @property
    def names(self) -> List[str]: ...
    @classmethod
    def load(cls, path: Union[str, os.PathLike]) -> Layout: ...
    @classmethod
    def parse(cls, text: str, source: str = ...) -> Layout: ...
    def fields_of(self, record: Record) -> Dict[str, Any]: ...

class ConvertResult:
    status: int
    stdout: bytes
    stderr: bytes
    folder: str
    program: str
    @property
    def report(self) -> str: ...
    def check(self) -> ConvertResult: ...

def read(path: PathLike, kind: Kind = ..., layout: LayoutLike = ...) -> Record: ...
def read_list(folder: PathLike, kind: Kind = ...,
              on_error: Literal["raise", "collect"] = ...,
              layout: LayoutLike = ...) -> List[Union[Record, Error]]: ...
def convert(folder: PathLike, program: Program) -> ConvertResult: ...
def view(folder: PathLike) -> ConvertResult: ...
def picture(record: Record) -> str: ...
def summary(records: Iterable[Union[Record, Error]], by: By = ..., units: Units = ...,
            layout: LayoutLike = ...) -> pandas.DataFrame: ...
def summary_folder(folder: PathLike, by: By = ..., units: Units = ...,
                   layout: LayoutLike = ...) -> pandas.DataFrame: ...
def summary_spectra(records: Iterable[Union[Record, Error]]) -> pandas.DataFrame: ...
def summary_fourier(records: Iterable[Union[Record, Error]]) -> pandas.DataFrame: ...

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
    rotd100_angle: npt.NDArray[np.float64]  # periods: degrees from h1 toward h2
    periods: npt.NDArray[np.float64]
    percentiles: npt.NDArray[np.float64]
    damping: float

class Fourier:
    frequencies: npt.NDArray[np.float64]
    amplitude: npt.NDArray[np.float64]
    smoothed_frequencies: npt.NDArray[np.float64]
    smoothed: npt.NDArray[np.float64]
    b: float

def default_periods() -> npt.NDArray[np.float64]: ...
def spectrum(acceleration: npt.ArrayLike, dt: float, periods: Optional[npt.ArrayLike] = ...,
             damping: float = ..., after_end: bool = ...) -> Spectrum: ...
def rotd(h1: npt.ArrayLike, h2: npt.ArrayLike, dt: float, periods: Optional[npt.ArrayLike] = ...,
         damping: float = ..., percentiles: Sequence[float] = ...,
         after_end: bool = ...) -> RotD: ...
def fourier(acceleration: npt.ArrayLike, dt: float, b: float = ...) -> Fourier: ...
