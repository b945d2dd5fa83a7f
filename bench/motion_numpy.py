#!/usr/bin/python3
"""Benchmark of tresk.spectrum, tresk.rotd and tresk.fourier against numpy baselines.

    bench/motion_numpy.py [--build DIR] [--samples N] [--dt S] [--runs N]

The numpy baselines are the cheapest honest ones: the exact step for input linear between
samples (Nigam & Jennings), vectorised over the same periods, with the peaks taken at the samples
only (no search between samples, no free motion after the end); RotD rotates both components'
sample points through the 180 angles; the Fourier spectrum is numpy.fft.rfft and the
Konno-Ohmachi smoothing one matrix of weights. tresk does more (exact peaks, the ground at rest
after the end, RotD00/50/100 and the RotD100 angle), so the differences printed are how far the
exact values sit above the sampled ones, not errors. Defaults: a 20000-sample record at dt
0.01 s, tresk's default periods (100 and more from 0.01 to 10 s), 5 % damping. Aims: spectrum
and RotD (0, 50, 100) at least 20 times as fast. Timings are medians (numpy: of fewer runs); the
figures are printed and never judged as a test would (a miss prints MISSED).
"""
import argparse
import statistics
import sys
import time
from pathlib import Path

import numpy as np

ROOT = Path(__file__).resolve().parents[1]


def substeps(periods, dt):
    """One point an interval: the samples alone."""
    return np.ones(len(periods), dtype=int)


def expm(m):
    """exp of a stack of small matrices: scaling and squaring of the Taylor series."""
    norm = np.abs(m).sum(axis=-1).max(axis=-1)
    squarings = np.maximum(0, np.ceil(np.log2(np.maximum(norm, 1e-300) / 0.5))).astype(int)
    a = m / (2.0 ** squarings)[:, None, None]
    out = np.broadcast_to(np.eye(m.shape[-1]), m.shape).copy()
    term = out.copy()
    for n in range(1, 25):
        term = term @ a / n
        out += term
    for k in range(squarings.max()):
        more = squarings > k
        out[more] = out[more] @ out[more]
    return out


def point_coefficients(periods, dt, damping):
    """For every period and each of its points s dt / n (s = 1..n, the last the next sample):
    the coefficients of u, u', g0 and g1 giving u and u' there from the interval's start."""
    n = substeps(periods, dt)
    owner = np.repeat(np.arange(len(periods)), n)
    r = np.concatenate([np.arange(1, k + 1) / k for k in n])
    omega = 2 * np.pi / periods[owner]
    h = r * dt
    theta = omega * h
    # Dimensionless: y = (omega u, u'), q = g / omega linear in theta, state (y1, y2, q, dq).
    lm = np.zeros((len(theta), 4, 4))
    lm[:, 0, 1] = 1
    lm[:, 1, 0] = -1
    lm[:, 1, 1] = -2 * damping
    lm[:, 1, 2] = -1
    lm[:, 2, 3] = 1
    e = expm(lm * theta[:, None, None])
    w2 = omega * omega
    uu, uv = e[:, 0, 0], e[:, 0, 1] / omega
    vu, vv = e[:, 1, 0] * omega, e[:, 1, 1]
    # Input from g0 to g(tau) = (1 - r) g0 + r g1 over tau: k = (g(tau) - g0) / (omega theta).
    u0 = (e[:, 0, 2] - e[:, 0, 3] / theta) / w2
    u1 = e[:, 0, 3] / theta / w2
    v0 = (e[:, 1, 2] - e[:, 1, 3] / theta) / omega
    v1 = e[:, 1, 3] / theta / omega
    ug0, ug1 = u0 + u1 * (1 - r), u1 * r
    vg0, vg1 = v0 + v1 * (1 - r), v1 * r
    ends = np.cumsum(n) - 1
    return owner, ends, omega, (uu, uv, ug0, ug1, vu, vv, vg0, vg1)


def numpy_points(acc, dt, periods, damping, keep=None):
    """Runs the recurrence over the samples. acc: (components, samples). Returns the peaks of
    |u|, |u'| and |absolute acceleration| at every point, and (with keep) every point's u."""
    owner, ends, omega, c = point_coefficients(periods, dt, damping)
    uu, uv, ug0, ug1, vu, vv, vg0, vg1 = c
    comps, count = acc.shape
    m = len(owner)
    u = np.zeros((comps, len(periods)))
    v = np.zeros((comps, len(periods)))
    sd = np.zeros((comps, m))
    sv = np.zeros((comps, m))
    sa = np.zeros((comps, m))
    w2, c2 = omega * omega, 2 * damping * omega
    us, vs, t1, t2 = (np.empty((comps, m)) for _ in range(4))
    for j in range(1, count):
        g0 = acc[:, j - 1:j]
        g1 = acc[:, j:j + 1]
        uo = u[:, owner]
        vo = v[:, owner]
        np.multiply(uu, uo, out=us)
        np.multiply(uv, vo, out=t1)
        us += t1
        np.multiply(ug0, g0, out=t1)
        np.multiply(ug1, g1, out=t2)
        t1 += t2
        us += t1
        np.multiply(vu, uo, out=vs)
        np.multiply(vv, vo, out=t1)
        vs += t1
        np.multiply(vg0, g0, out=t1)
        np.multiply(vg1, g1, out=t2)
        t1 += t2
        vs += t1
        np.maximum(sd, np.abs(us, out=t1), out=sd)
        np.maximum(sv, np.abs(vs, out=t1), out=sv)
        np.multiply(w2, us, out=t1)
        np.multiply(c2, vs, out=t2)
        t1 += t2
        np.maximum(sa, np.abs(t1, out=t1), out=sa)
        if keep is not None:
            keep[j - 1] = us
        u = us[:, ends]
        v = vs[:, ends]
    starts = np.concatenate([[0], ends[:-1] + 1])
    per = [np.maximum.reduceat(x, starts, axis=1) for x in (sd, sv, sa)]
    return per, omega[ends], starts, ends


def numpy_spectrum(acc, dt, periods, damping):
    (sd, sv, sa), omega, _, _ = numpy_points(acc[None, :], dt, periods, damping)
    return {"sd": sd[0], "sv": sv[0], "sa": sa[0], "psa": omega ** 2 * sd[0]}


def rotated_peaks(u1, u2, c, s, block=20000):
    """The peak over the points of |u1 cos + u2 sin| at each angle."""
    peaks = np.zeros(len(c))
    for at in range(0, len(u1), block):
        x = u1[at:at + block, None] * c + u2[at:at + block, None] * s
        np.maximum(peaks, np.abs(x).max(axis=0), out=peaks)
    return peaks


def numpy_rotd(h1, h2, dt, periods, damping, percentiles):
    angles = np.radians(np.arange(180))
    c, s = np.cos(angles), np.sin(angles)
    keep = np.empty((len(h1) - 1, 2, len(periods)))
    _, omega, _, _ = numpy_points(np.stack([h1, h2]), dt, periods, damping, keep)
    psa = np.empty((len(percentiles), len(periods)))
    for k in range(len(periods)):
        peaks = rotated_peaks(keep[:, 0, k], keep[:, 1, k], c, s)
        psa[:, k] = omega[k] ** 2 * np.percentile(peaks, percentiles)
    return {"psa": psa}


def numpy_fourier(acc, dt, b=40.0, count=100):
    n = len(acc)
    freq = np.fft.rfftfreq(n, dt)
    amp = dt * np.abs(np.fft.rfft(acc))
    centres = np.geomspace(max(0.05, 1 / (n * dt)), 0.5 / dt, count)
    x = b * np.log10(freq[None, 1:] / centres[:, None])
    with np.errstate(invalid="ignore", divide="ignore"):
        w = np.where(x == 0, 1.0, (np.sin(x) / x) ** 4)
    return {"amplitude": amp, "smoothed": (w @ amp[1:]) / w.sum(axis=1)}


def record(samples, dt, seed):
    """Noise under an envelope that rises and decays, as a record's, in mm/s/s."""
    rng = np.random.default_rng(seed)
    t = np.arange(samples) * dt
    envelope = (t / 8.0) * np.exp(1 - t / 8.0)
    return 2000.0 * rng.standard_normal(samples) * envelope


def median_time(f, runs):
    times = []
    for _ in range(runs):
        started = time.perf_counter()
        f()
        times.append(time.perf_counter() - started)
    return statistics.median(times)


def largest_difference(ours, theirs):
    return max(float(np.max(np.abs(ours[k] - theirs[k]) / np.maximum(np.abs(theirs[k]), 1e-300)))
               for k in theirs)


def ratio_line(what, t_ours, t_np, aim, note):
    ratio = t_np / t_ours
    print("{:15s} tresk {:8.1f} ms   numpy {:8.1f} ms   {:6.1f} x   (aim {:2d} x{})   {}".format(
        what, 1e3 * t_ours, 1e3 * t_np, ratio, aim, "" if ratio >= aim else ", MISSED", note))


def above(ours, theirs):
    r = np.asarray(ours) / np.asarray(theirs)
    return "exact / sampled: {:.6f} to {:.6f}".format(r.min(), r.max())


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=str(ROOT / "build"))
    ap.add_argument("--samples", type=int, default=20000)
    ap.add_argument("--dt", type=float, default=0.01)
    ap.add_argument("--runs", type=int, default=9)
    args = ap.parse_args(argv)
    sys.path.insert(0, str(Path(args.build) / "python"))
    import tresk

    dt = args.dt
    periods = tresk.default_periods()
    h1, h2 = record(args.samples, dt, 1), record(args.samples, dt, 2)
    print("record: {} samples at {} s; {} periods from {:g} to {:g} s".format(
        args.samples, dt, len(periods), periods[0], periods[-1]))

    ours = tresk.spectrum(h1, dt)
    theirs = numpy_spectrum(h1, dt, periods, 0.05)
    t_ours = median_time(lambda: tresk.spectrum(h1, dt), args.runs)
    t_np = median_time(lambda: numpy_spectrum(h1, dt, periods, 0.05), max(1, args.runs // 3))
    ratio_line("spectrum 5 %:", t_ours, t_np, 20, "PSA " + above(ours.psa, theirs["psa"]))

    percentiles = (0, 50, 100)
    ours_r = tresk.rotd(h1, h2, dt, percentiles=percentiles)
    theirs_r = numpy_rotd(h1, h2, dt, periods, 0.05, percentiles)
    t_ours = median_time(lambda: tresk.rotd(h1, h2, dt, percentiles=percentiles), args.runs)
    t_np = median_time(lambda: numpy_rotd(h1, h2, dt, periods, 0.05, percentiles), 1)
    ratio_line("RotD 0/50/100:", t_ours, t_np, 20, "RotD50 " + above(ours_r.psa[1],
                                                                        theirs_r["psa"][1]))

    ours_f = tresk.fourier(h1, dt)
    theirs_f = numpy_fourier(h1, dt)
    t_ours = median_time(lambda: tresk.fourier(h1, dt), args.runs)
    t_np = median_time(lambda: numpy_fourier(h1, dt), max(1, args.runs // 3))
    diff = max(float(np.max(np.abs(ours_f.amplitude / theirs_f["amplitude"] - 1))),
               float(np.max(np.abs(ours_f.smoothed / theirs_f["smoothed"] - 1))))
    ratio_line("Fourier, KO:", t_ours, t_np, 1, "largest difference {:.1e}".format(diff))


if __name__ == "__main__":
    main()
