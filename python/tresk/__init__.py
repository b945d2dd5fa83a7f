"""Strong-motion record files read by the converters' own readers, and the converters run in process.

    >>> import tresk
    >>> record = tresk.read("examples/sample.v2a")
    >>> record[0].acceleration[:3]                 # float32, exactly as Tresk2 holds them
    >>> record.to_pandas()                         # the CSV's columns (needs pandas)
    >>> record.to_xarray()                         # labelled, with units (needs xarray)
    >>> tresk.convert("examples", "Tresk2").status
    0

The numbers are those of the C++ readers of Tresk1, Tresk2 and Tresk3, bit for bit; nothing is
parsed a second time in Python. Linux only. The package is split by concern: errors, record,
export (pandas, xarray), files (reading and runs), layout, flatfile (the summaries), motion (spectra, RotD),
dask and cli (the ``tresk`` command).
"""
from . import _tresk
from .errors import Error, MissingFileError
from .files import ConvertResult, convert, picture, read, read_list, view
from .layout import Layout
from .motion import Fourier, RotD, Spectrum, default_periods, fourier, rotd, spectrum
from .record import Component, Record
from .flatfile import summary, summary_folder, summary_fourier, summary_spectra

__version__: str = _tresk.version  # the programs' version (Tresk1 --version), from the build

__all__ = [
    "Component",
    "ConvertResult",
    "Error",
    "Fourier",
    "Layout",
    "MissingFileError",
    "Record",
    "RotD",
    "Spectrum",
    "__version__",
    "convert",
    "default_periods",
    "fourier",
    "picture",
    "read",
    "read_list",
    "rotd",
    "spectrum",
    "summary",
    "summary_folder",
    "summary_fourier",
    "summary_spectra",
    "view",
]
