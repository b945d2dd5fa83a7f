"""Ground motion computed from the samples: response spectra, RotD and the Fourier spectrum, by the
C++ code Treskview uses (motion/), with the GIL released."""
from __future__ import annotations

import numpy as np

from . import _tresk

__all__ = ["Fourier", "RotD", "Spectrum", "default_periods", "fourier", "rotd", "spectrum"]


# ---------------------------------------------------------------------------------------------
# Ground motion computed from the samples: response spectra, RotD and the Fourier spectrum.
#
# Two rules make the spectra's peaks the true ones (the same in Treskview, from the same code):
# - between samples: the input is linear between samples and the response exact (Nigam &
#   Jennings); inside each interval the extrema of u, u' and the absolute acceleration are found
#   as roots of their derivatives, so Sd, Sv and Sa are the true peaks at every period;
# - after the end: the record is followed by the ground at rest (zero samples at the same
#   interval, as the pads kept after filtering, Boore 2005): the input falls to 0 over one
#   interval and the oscillator swings on to its first peak after that. after_end=False stops
#   the response at the last sample instead.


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


def default_periods() -> np.ndarray:
    """The periods (s) of :func:`spectrum` and :func:`rotd` when none are given: 100 evenly
    spaced in log from 0.01 to 10 s with the summary's seven (0.1, 0.2, 0.3, 0.5, 1, 2, 3 s)
    merged in, increasing."""
    return _tresk.default_periods()


def _periods(periods) -> np.ndarray:
    return default_periods() if periods is None else _samples(periods, "periods")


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
    periods), ``peak`` (one per percentile, of the rotated input itself), ``rotd100_angle`` (one
    per period: degrees from the first horizontal toward the second, 0 to 179, where the peak is
    largest), ``periods``, ``percentiles`` and ``damping``; float64, in the input's units."""

    __slots__ = ("psa", "peak", "rotd100_angle", "periods", "percentiles", "damping")

    def __init__(self, values: dict, damping: float) -> None:
        for name in ("psa", "peak", "rotd100_angle", "periods", "percentiles"):
            setattr(self, name, values[name])
        self.damping = damping

    def __repr__(self) -> str:
        return "<RotD {} at {} periods, {:g} % damping>".format(
            "/".join("{:g}".format(p) for p in self.percentiles), len(self.periods),
            100 * self.damping)


class Fourier:
    """The Fourier amplitude spectrum of one component (see :func:`fourier`): ``frequencies``
    (Hz) and ``amplitude`` (the input's unit times s), ``smoothed_frequencies`` and
    ``smoothed``, float64 arrays, and the smoothing's bandwidth ``b``."""

    __slots__ = ("frequencies", "amplitude", "smoothed_frequencies", "smoothed", "b")

    def __init__(self, values: dict, b: float) -> None:
        for name in ("frequencies", "amplitude", "smoothed_frequencies", "smoothed"):
            setattr(self, name, values[name])
        self.b = b

    def __repr__(self) -> str:
        return "<Fourier spectrum at {} frequencies, smoothed at {} (b = {:g})>".format(
            len(self.frequencies), len(self.smoothed), self.b)


def spectrum(acceleration, dt: float, periods=None, damping: float = 0.05,
             after_end: bool = True) -> Spectrum:
    """The response spectrum of a damped oscillator driven by ``acceleration`` (a 1-D array,
    float32 or float64, sampled every ``dt`` seconds) at each of ``periods`` (s; by default
    :func:`default_periods`, 100 and more from 0.01 to 10 s).

    Sd, Sv and Sa are the peaks of the relative displacement, relative velocity and absolute
    acceleration; PSA = omega^2 Sd and PSV = omega Sd. The oscillator starts at rest, the input
    is linear between samples (the exact step of Nigam & Jennings), and the peaks are the exact
    response's: between samples, the extrema inside each interval are found where the
    derivative changes sign, at every period; after the end (``after_end=True``), the record is
    followed by the ground at rest, the input falling to 0 over one interval and the oscillator
    swinging on to its first peak (pass ``after_end=False`` for the record alone). The GIL is
    released while it runs. NaN or infinite samples, ``dt <= 0``, empty arrays, periods that are
    not above 0 and damping outside [0, 1) raise ValueError.

        >>> s = tresk.spectrum(record.components[0].acceleration, record.components[0].dt)
        >>> s.periods[:3], s.psa[:3]                   # mm/s/s for records in mm/s/s
    """
    a = _samples(acceleration, "acceleration")
    return Spectrum(_tresk.spectrum(a, float(dt), _periods(periods), float(damping),
                                    bool(after_end)), float(damping))


def rotd(h1, h2, dt: float, periods=None, damping: float = 0.05, percentiles=(50, 100),
         after_end: bool = True) -> RotD:
    """RotD of two horizontal components of equal length (Boore 2010): for each angle 0 to 179
    degrees the peak of the rotated response, h1 cos(theta) + h2 sin(theta), then its
    percentiles over the angles.

    ``psa[i, k]`` is omega^2 times percentile ``percentiles[i]`` of the peak displacement at
    ``periods[k]`` (by default :func:`default_periods`); ``rotd100_angle[k]`` the angle of the
    largest; ``peak[i]`` is the same percentile of the peak of the rotated input itself
    (RotD50 of PGA from accelerations, of PGV from velocities). Percentiles are read as
    numpy.percentile reads them (linear between ranks): RotD00 is the smallest of the 180 peaks,
    RotD50 the mean of the 90th and 91st, RotD100 the largest. The responses follow the rules of
    :func:`spectrum` (``after_end`` the same); each angle's peak between samples is found within
    0.05 %, or within 0.05 % of 1/320 of the largest peak where an angle's own is smaller (at 0
    and 90 degrees exactly each component's own). Bad input raises ValueError as
    in :func:`spectrum`, and so do percentiles outside 0 to 100.

        >>> r = tresk.rotd(north, east, 0.01, percentiles=(0, 50, 100))
        >>> rotd00, rotd50, rotd100 = r.psa
        >>> r.rotd100_angle                            # degrees from north toward east
    """
    a = _samples(h1, "h1")
    b = _samples(h2, "h2")
    q = _samples(percentiles, "percentiles")
    return RotD(_tresk.rotd(a, b, float(dt), _periods(periods), float(damping), q,
                            bool(after_end)), float(damping))


def fourier(acceleration, dt: float, b: float = 40.0) -> Fourier:
    """The Fourier amplitude spectrum of ``acceleration`` sampled every ``dt`` seconds:
    ``frequencies`` as numpy.fft.rfftfreq(n, dt) and ``amplitude`` dt |rfft| (no padding, no
    window; any length n), and its Konno & Ohmachi (1998) smoothing of bandwidth ``b``:
    ``smoothed`` at 100 ``smoothed_frequencies`` evenly spaced in log from max(0.05 Hz,
    1 / (n dt)) to the Nyquist frequency (none for fewer than two samples), each the weighted
    mean over all frequencies above 0 with weights (sin x / x)^4, x = b log10(f / fc). Bad
    input raises ValueError as in :func:`spectrum`, and so does ``b`` that is not above 0.

        >>> f = tresk.fourier(component.acceleration, component.dt)
        >>> f.smoothed_frequencies[:3], f.smoothed[:3]   # Hz, mm/s for records in mm/s/s
    """
    a = _samples(acceleration, "acceleration")
    return Fourier(_tresk.fourier(a, float(dt), float(b)), float(b))
