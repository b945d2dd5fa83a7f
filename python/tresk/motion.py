"""Ground motion computed from the samples: response spectra and RotD, by the C++ code Treskview
uses (motion/), with the GIL released."""
from __future__ import annotations

import numpy as np

from . import _tresk

__all__ = ["RotD", "Spectrum", "rotd", "spectrum"]


# ---------------------------------------------------------------------------------------------
# Ground motion computed from the samples: response spectra and RotD.


def _samples(values, name: str) -> np.ndarray:
    """float32 and float64 arrays pass as they are (read without a copy); other numbers become
    float64. Anything that is no array of real numbers raises ValueError."""
    try:
        a = np.asarray(values)
    except Exception as e:  # an object numpy cannot hold as an array at all
        raise ValueError("{} must be an array of numbers: {}".format(name, e)) from None
    if a.dtype not in (np.float32, np.float64):
        if a.dtype.kind not in "biuf":
            raise ValueError("{} must hold real numbers, not {}".format(name, a.dtype))
        a = a.astype(np.float64)
    return a


class Spectrum:
    """The response spectrum of one component (see :func:`spectrum`): ``periods`` (s), ``sd``,
    ``sv``, ``sa``, ``psa`` and ``psv``, float64 arrays in the input's units (acceleration in
    mm/s/s gives sd in mm, sv and psv in mm/s, sa and psa in mm/s/s), and ``damping``."""

    __slots__ = ("periods", "sd", "sv", "sa", "psa", "psv", "damping")

    def __init__(self, values: dict, damping: float) -> None:
        for name in ("periods", "sd", "sv", "sa", "psa", "psv"):
            setattr(self, name, values[name])
        self.damping = damping

    def __repr__(self) -> str:
        return "<Spectrum at {} periods, {:g} % damping>".format(len(self.periods),
                                                                 100 * self.damping)


class RotD:
    """RotD values of two horizontal components (see :func:`rotd`): ``psa`` (percentiles x
    periods), ``peak`` (one per percentile, of the rotated input itself), ``periods``,
    ``percentiles`` and ``damping``; float64, in the input's units."""

    __slots__ = ("psa", "peak", "periods", "percentiles", "damping")

    def __init__(self, values: dict, damping: float) -> None:
        for name in ("psa", "peak", "periods", "percentiles"):
            setattr(self, name, values[name])
        self.damping = damping

    def __repr__(self) -> str:
        return "<RotD {} at {} periods, {:g} % damping>".format(
            "/".join("{:g}".format(p) for p in self.percentiles), len(self.periods),
            100 * self.damping)


def spectrum(acceleration, dt: float, periods, damping: float = 0.05) -> Spectrum:
    """The response spectrum of a damped oscillator driven by ``acceleration`` (a 1-D array,
    float32 or float64, sampled every ``dt`` seconds) at each of ``periods`` (s).

    Sd, Sv and Sa are the peaks of the relative displacement, relative velocity and absolute
    acceleration; PSA = omega^2 Sd and PSV = omega Sd. The oscillator starts at rest, the input
    is linear between samples (the exact step of Nigam & Jennings), and each sample interval is
    cut finely enough that peaks between samples are found within 0.5 %. The GIL is released
    while it runs. NaN or infinite samples, ``dt <= 0``, empty arrays, periods that are not
    above 0 and damping outside [0, 1) raise ValueError.

        >>> s = tresk.spectrum(record.components[0].acceleration, record.components[0].dt,
        ...                    np.geomspace(0.01, 10, 100))
        >>> s.psa[:3]                                  # mm/s/s for records in mm/s/s
    """
    a = _samples(acceleration, "acceleration")
    p = _samples(periods, "periods")
    return Spectrum(_tresk.spectrum(a, float(dt), p, float(damping)), float(damping))


def rotd(h1, h2, dt: float, periods, damping: float = 0.05, percentiles=(50, 100)) -> RotD:
    """RotD of two horizontal components of equal length (Boore 2010): for each angle 0 to 179
    degrees the peak of the rotated response, h1 cos(theta) + h2 sin(theta), then its
    percentiles over the angles.

    ``psa[i, k]`` is omega^2 times percentile ``percentiles[i]`` of the peak displacement at
    ``periods[k]``; ``peak[i]`` is the same percentile of the peak of the rotated input itself
    (RotD50 of PGA from accelerations, of PGV from velocities). Percentiles are read as
    numpy.percentile reads them (linear between ranks): RotD50 is the mean of the 90th and 91st
    of the 180 sorted peaks, RotD100 the largest. Bad input raises ValueError as in
    :func:`spectrum`, and so do percentiles outside 0 to 100.

        >>> r = tresk.rotd(north, east, 0.01, [0.1, 1.0], percentiles=(50, 100))
        >>> rotd50_psa, rotd100_psa = r.psa
    """
    a = _samples(h1, "h1")
    b = _samples(h2, "h2")
    p = _samples(periods, "periods")
    q = _samples(percentiles, "percentiles")
    return RotD(_tresk.rotd(a, b, float(dt), p, float(damping), q), float(damping))
