# tresk.spectrum, tresk.rotd and tresk.fourier against theory and numpy, their ValueError cases,
# and a fuzz loop.
import math
import os
import random
import subprocess
import sys

import numpy as np
import pytest

import tresk

PI = math.pi


def shaking(n, dt, seed):
    """Noise under an envelope that rises and decays, as a record's, in mm/s/s."""
    rng = np.random.default_rng(seed)
    t = np.arange(n) * dt
    return 1000.0 * rng.standard_normal(n) * t * np.exp(-t / 2.0)


# ---------------------------------------------------------------------------------------------
# Theory through Python.

@pytest.mark.parametrize("period, damping, ratio", [
    (1.0, 0.05, 1.0),   # resonance
    (0.5, 0.2, 0.5),    # below
    (0.2, 0.1, 2.5),    # above
])
def test_harmonic_input_reaches_the_steady_state_amplitude(period, damping, ratio):
    # sin(W t), brought up over 20 cycles so that almost no transient is set off, then held for
    # 12 / (zeta w) seconds: Sd is the steady amplitude 1 / sqrt((w^2 - W^2)^2 + (2 zeta w W)^2)
    # times sinc^2(W dt / 2), the share of the sine that the straight lines between samples keep.
    w = 2 * PI / period
    big_w = ratio * w
    dt = 2 * PI / big_w / 200
    ramp = 20 * 2 * PI / big_w
    t = np.arange(0.0, ramp + 12 / (damping * w), dt)
    g = np.sin(big_w * t) * np.where(t < ramp, 0.5 - 0.5 * np.cos(PI * t / ramp), 1.0)
    x = big_w * dt / 2
    amplitude = (math.sin(x) / x) ** 2 / math.hypot(w * w - big_w * big_w,
                                                    2 * damping * w * big_w)
    # The record alone: after its end the oscillator would swing on freely, no longer forced.
    s = tresk.spectrum(g, dt, [period], damping, after_end=False)
    assert s.sd[0] == pytest.approx(amplitude, rel=2e-3)
    assert s.sv[0] == pytest.approx(amplitude * big_w, rel=2e-3)


@pytest.mark.parametrize("damping", [0.0, 0.02, 0.05, 0.3])
def test_pseudo_values_and_undamped_sa(damping):
    dt = 0.005
    g = shaking(4000, dt, 3)
    periods = np.array([0.02, 0.1, 0.5, 2.0])
    s = tresk.spectrum(g, dt, periods, damping)
    w = 2 * PI / periods
    for name in ("periods", "sd", "sv", "sa", "psa", "psv"):
        assert getattr(s, name).dtype == np.float64 and getattr(s, name).shape == (4,)
    np.testing.assert_array_equal(s.periods, periods)
    np.testing.assert_allclose(s.psa, w * w * s.sd, rtol=1e-12)
    np.testing.assert_allclose(s.psv, w * s.sd, rtol=1e-12)
    if damping == 0.0:
        # Undamped, the absolute acceleration is omega^2 u itself.
        np.testing.assert_allclose(s.sa, s.psa, rtol=1e-12)
    else:
        assert np.abs(s.sa / s.psa - 1).max() > 1e-4


def test_float32_is_read_as_it_is():
    dt = 0.01
    g32 = shaking(3000, dt, 5).astype(np.float32)
    periods = [0.05, 0.3, 1.5]
    a = tresk.spectrum(g32, dt, periods)
    b = tresk.spectrum(g32.astype(np.float64), dt, periods)
    np.testing.assert_array_equal(a.sd, b.sd)
    np.testing.assert_array_equal(a.sa, b.sa)
    # A view with a stride and a list of ints are read as numbers too.
    c = tresk.spectrum(np.repeat(g32, 2)[::2], dt, periods)
    np.testing.assert_array_equal(c.sd, a.sd)
    assert tresk.spectrum([0, 1, 0, -1, 0], 0.01, [0.1]).sd[0] > 0


def rotated(h1, h2, degrees):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return h1 * c + h2 * s, -h1 * s + h2 * c


def test_rotd_is_kept_when_the_pair_turns_by_30_degrees():
    dt = 0.01
    h1, h2 = shaking(2000, dt, 11), shaking(2000, dt, 12)
    periods = [0.05, 0.2, 1.0, 4.0]
    percentiles = (0, 50, 90, 100)
    a = tresk.rotd(h1, h2, dt, periods, 0.05, percentiles)
    b = tresk.rotd(*rotated(h1, h2, 30.0), dt, periods, 0.05, percentiles)
    assert a.psa.shape == (4, 4) and a.peak.shape == (4,)
    # Each angle's peak between samples is found within 5e-4 (the points inside the intervals).
    np.testing.assert_allclose(b.psa, a.psa, rtol=1e-3)
    np.testing.assert_allclose(b.peak, a.peak, rtol=1e-9)
    assert (a.psa[0] < 0.95 * a.psa[3]).all()  # the percentiles are apart


def test_rotd_of_one_component_alone():
    # With h2 zero the peak at angle theta is |cos theta| Sd1: RotD100 is PSA, RotD50 (the
    # mean of the 90th and 91st of the 180 sorted peaks) is cos 45 degrees times PSA.
    dt = 0.01
    h1 = shaking(3000, dt, 21)
    periods = [0.01, 0.1, 0.5, 2.0]
    s = tresk.spectrum(h1, dt, periods)
    r = tresk.rotd(h1, np.zeros_like(h1), dt, periods)
    np.testing.assert_allclose(r.psa[1], s.psa, rtol=1e-12)
    np.testing.assert_allclose(r.psa[0], s.psa * math.sqrt(0.5), rtol=1e-12)
    assert r.peak[1] == np.abs(h1).max()
    assert r.peak[0] == pytest.approx(np.abs(h1).max() * math.sqrt(0.5), rel=1e-12)


def fine_peak(g, dt, period, damping, after_end, fine=2000):
    """The truth: the exact step over dt / fine with the input interpolated linearly (the same
    function as the input joined by straight lines), the zeros after the end appended; the
    largest |u| of the fine points refined by a parabola."""
    g = np.asarray(g, dtype=np.float64)
    if after_end:
        g = np.concatenate([g, np.zeros(2 + int(1.2 * period / dt))])
    t = np.arange((len(g) - 1) * fine + 1) / fine
    g_fine = np.interp(t, np.arange(len(g)), g)
    w = 2 * PI / period
    wd = w * math.sqrt(1 - damping ** 2)
    h = dt / fine
    # The step for input linear over h, in closed form (no Taylor branch: w h is small but the
    # float64 closed form keeps 1e-9 here, checked against a step of half the size).
    e = math.exp(-damping * w * h)
    c, s = math.cos(wd * h), math.sin(wd * h)
    a11 = e * (c + damping * w / wd * s)
    a12 = e * s / wd
    a21 = -e * w * w / wd * s
    a22 = e * (c - damping * w / wd * s)
    # Response to input g0 + (g1 - g0) tau / h: the particular solution is linear.
    u = v = 0.0
    best = [0.0, 0.0, 0.0]
    us = np.empty(len(g_fine))
    us[0] = 0.0
    for j in range(1, len(g_fine)):
        g0, g1 = g_fine[j - 1], g_fine[j]
        sl = (g1 - g0) / h
        beta = -sl / (w * w)
        alpha = (-g0 + 2 * damping * sl / w) / (w * w)
        x, xv = u - alpha, v - beta
        x, xv = a11 * x + a12 * xv, a21 * x + a22 * xv
        u, v = x + alpha + beta * h, xv + beta
        us[j] = u
    k = int(np.abs(us).argmax())
    if 0 < k < len(us) - 1:
        sign = 1.0 if us[k] > 0 else -1.0
        a, b, c = sign * us[k - 1], sign * us[k], sign * us[k + 1]
        bend = a - 2 * b + c
        return b - (c - a) ** 2 / (8 * bend) if bend < 0 else b
    return abs(us[k])


@pytest.mark.parametrize("what, period, dt, n", [
    ("60 samples", 0.3, 0.01, 60),
    ("60 samples", 5.0, 0.01, 60),
    ("10 per s", 2.0, 0.1, 300),
])
@pytest.mark.parametrize("after_end", [True, False])
def test_sd_is_the_exact_peak_with_and_without_the_ground_at_rest_after_the_end(
        what, period, dt, n, after_end):
    g = shaking(n, dt, 8)
    want = fine_peak(g, dt, period, 0.05, after_end, fine=400)
    s = tresk.spectrum(g, dt, [period], 0.05, after_end=after_end)
    assert s.sd[0] == pytest.approx(want, rel=2e-6)


def test_default_periods_and_after_end_reach_python():
    p = tresk.default_periods()
    assert len(p) >= 100 and p[0] == 0.01 and p[-1] == 10.0 and (np.diff(p) > 0).all()
    assert set([0.1, 0.2, 0.3, 0.5, 1.0, 2.0, 3.0]) <= set(p.tolist())
    g = shaking(60, 0.01, 9)  # a short record: the long periods swing on after it
    s = tresk.spectrum(g, 0.01)
    np.testing.assert_array_equal(s.periods, p)
    alone = tresk.spectrum(g, 0.01, after_end=False)
    assert (s.sd >= alone.sd).all() and s.sd[-1] > 2 * alone.sd[-1]
    r = tresk.rotd(g, g[::-1].copy(), 0.01, percentiles=(0, 50, 100))
    assert r.psa.shape == (3, len(p)) and r.rotd100_angle.shape == (len(p),)
    assert ((0 <= r.rotd100_angle) & (r.rotd100_angle < 180)).all()


def test_rotd100_at_its_angle_is_the_rotated_series_psa():
    dt = 0.01
    h1, h2 = shaking(1500, dt, 13), shaking(1500, dt, 14)
    periods = [0.1, 0.7, 3.0]
    r = tresk.rotd(h1, h2, dt, periods, percentiles=(100,))
    for k, period in enumerate(periods):
        a = math.radians(r.rotd100_angle[k])
        turned = h1 * math.cos(a) + h2 * math.sin(a)
        psa = tresk.spectrum(turned, dt, [period]).psa[0]
        assert r.psa[0, k] == pytest.approx(psa, rel=5e-4)
        assert r.psa[0, k] <= psa * (1 + 1e-12)


@pytest.mark.parametrize("n", [1, 2, 7, 360, 997, 2 * 3 * 5 * 7 * 11, 4096, 20011])
def test_fourier_amplitude_is_numpys_rfft(n):
    rng = np.random.default_rng(n)
    a = rng.standard_normal(n) * 100
    f = tresk.fourier(a, 0.005)
    np.testing.assert_allclose(f.frequencies, np.fft.rfftfreq(n, 0.005), rtol=1e-15, atol=0)
    want = 0.005 * np.abs(np.fft.rfft(a))
    np.testing.assert_allclose(f.amplitude, want, rtol=1e-9, atol=1e-12 * want.max())


def test_smoothed_fourier_of_a_flat_spectrum_is_flat_and_noise_sits_at_its_level():
    dt = 0.01
    pulse = np.zeros(4000)
    pulse[0] = 1 / dt
    f = tresk.fourier(pulse, dt)
    assert len(f.smoothed) >= 100
    assert f.smoothed_frequencies[0] == pytest.approx(0.05)
    assert f.smoothed_frequencies[-1] == pytest.approx(50.0)
    np.testing.assert_allclose(f.smoothed, 1.0, rtol=1e-12)
    # Konno-Ohmachi by hand at one centre, over all frequencies above 0.
    noise = np.random.default_rng(3).standard_normal(5000) * 200
    g = tresk.fourier(noise, dt, b=20)
    fc = g.smoothed_frequencies[60]
    freq, amp = np.fft.rfftfreq(5000, dt)[1:], dt * np.abs(np.fft.rfft(noise))[1:]
    x = 20 * np.log10(freq / fc)
    with np.errstate(invalid="ignore", divide="ignore"):
        wgt = np.where(x == 0, 1.0, (np.sin(x) / x) ** 4)
    assert g.smoothed[60] == pytest.approx((wgt * amp).sum() / wgt.sum(), rel=1e-9)
    level = dt * math.sqrt(PI * 5000 / 4) * 200
    middle = (g.smoothed_frequencies > 2) & (g.smoothed_frequencies < 45)
    assert g.smoothed[middle].mean() == pytest.approx(level, rel=0.03)


@pytest.mark.parametrize("percentiles", [(50, 100), (0, 10, 37.5, 99.9)])
def test_rotd_of_the_series_against_numpy(percentiles):
    # Every angle's peak by brute force, and numpy's own percentile rule.
    h1, h2 = shaking(1500, 0.01, 31), shaking(1500, 0.01, 32)
    angles = np.radians(np.arange(180))
    peaks = np.abs(np.outer(h1, np.cos(angles)) + np.outer(h2, np.sin(angles))).max(axis=0)
    r = tresk.rotd(h1, h2, 0.01, [1.0], percentiles=percentiles)
    np.testing.assert_allclose(r.peak, np.percentile(peaks, percentiles), rtol=1e-12)


# ---------------------------------------------------------------------------------------------
# Bad input.

GOOD = np.array([0.0, 1.0, -2.0, 0.5])


def call_spectrum(acceleration=GOOD, dt=0.01, periods=(0.1, 1.0), damping=0.05):
    return tresk.spectrum(acceleration, dt, periods, damping)


def call_rotd(h1=GOOD, h2=GOOD, dt=0.01, periods=(0.1,), damping=0.05, percentiles=(50,)):
    return tresk.rotd(h1, h2, dt, periods, damping, percentiles)


@pytest.mark.parametrize("call, message", [
    (lambda: call_spectrum(dt=-0.01), "dt must be a finite number above 0, not -0.01"),
    (lambda: call_spectrum(dt=0), "dt must be a finite number above 0, not 0"),
    (lambda: call_spectrum(dt=float("nan")), "dt must be a finite number above 0, not nan"),
    (lambda: call_spectrum(dt=float("inf")), "dt must be a finite number above 0, not inf"),
    (lambda: call_spectrum(acceleration=[0, float("nan")]),
     "acceleration[1] must be a finite number, not nan"),
    (lambda: call_spectrum(acceleration=np.array([0, -np.inf], np.float32)),
     "acceleration[1] must be a finite number, not -inf"),
    (lambda: call_spectrum(acceleration=[]), "acceleration is empty"),
    (lambda: call_spectrum(acceleration=np.zeros((3, 2))),
     "acceleration must be one-dimensional, not of 2 dimensions"),
    (lambda: call_spectrum(acceleration=5.0), "acceleration must be one-dimensional"),
    (lambda: call_spectrum(acceleration=["a", "b"]), "acceleration must hold real numbers"),
    (lambda: call_spectrum(acceleration=[1j, 2]), "acceleration must hold real numbers"),
    (lambda: call_spectrum(periods=(0.1, 0.0)),
     "periods[1] must be a finite number of seconds above 0, not 0"),
    (lambda: call_spectrum(periods=(-1,)), "periods[0] must be a finite number of seconds"),
    (lambda: call_spectrum(periods=(float("nan"),)), "periods[0] must be a finite number"),
    (lambda: call_spectrum(periods=()), "periods is empty"),
    (lambda: call_spectrum(damping=1.0), "damping must be a ratio from 0 up to but not "
                                          "including 1 (0.05 for 5 %), not 1"),
    (lambda: call_spectrum(damping=-0.01), "damping must be a ratio"),
    (lambda: call_spectrum(damping=float("nan")), "damping must be a ratio"),
    (lambda: call_rotd(h2=GOOD[:3]), "h1 and h2 must have the same length, not 4 and 3"),
    (lambda: call_rotd(h1=[]), "h1 is empty"),
    (lambda: call_rotd(h2=[0, 1, np.nan, 2]), "h2[2] must be a finite number, not nan"),
    (lambda: call_rotd(percentiles=(50, 101)),
     "percentiles[1] must be a number from 0 to 100, not 101"),
    (lambda: call_rotd(percentiles=()), "percentiles is empty"),
    (lambda: call_rotd(dt=-1), "dt must be a finite number above 0, not -1"),
    (lambda: call_rotd(damping=2), "damping must be a ratio"),
    (lambda: call_spectrum(acceleration=[0, 1e300, -1e300, 1e300], dt=1e10, periods=(1e12,),
                           damping=0.0), "does not fit in double precision"),
    (lambda: tresk.fourier([0, np.nan], 0.01), "acceleration[1] must be a finite number, not nan"),
    (lambda: tresk.fourier([0, 1], 0.0), "dt must be a finite number above 0, not 0"),
    (lambda: tresk.fourier([0, 1], 0.01, b=0), "b must be a finite number above 0, not 0"),
    (lambda: tresk.fourier([], 0.01), "acceleration is empty"),
])
def test_bad_input_raises_value_error(call, message):
    with pytest.raises(ValueError) as e:
        call()
    assert message in str(e.value)


# ---------------------------------------------------------------------------------------------
# Fuzzing: random and damaged arrays through both entry points, in a process of its own so that
# a crash fails the test rather than ending the run.

EDGES = [0.0, -0.0, 1.0, -1.0, 1e-300, -1e-300, 5e-324, 1e300, -1e300, 1.7e308, float("nan"),
         float("inf"), float("-inf"), 3.4e38, 1e-45]
# Ordinary values most of the time, so that many calls get as far as computing.
DTS = [0.01, 0.005, 0.02, 1.0, 0.01, 0.005, 1e-9, 1e-300, 1e300, 0.0, -0.01, float("nan"),
       float("inf")]
DAMPINGS = [0.05, 0.0, 0.2, 0.999999, 0.05, 0.0, 0.2, 0.999999, 1.0, -0.0, -1e-9, float("nan")]


def mutated(rng, base, most=4):
    a = np.array(base, dtype=np.float64)
    for _ in range(rng.randint(0, most) if rng.random() < 0.6 else 0):
        op = rng.randrange(6)
        if op == 0 and len(a):  # an edge value put in
            a = a.astype(np.float64)
            a[rng.randrange(len(a))] = rng.choice(EDGES)
        elif op == 1:  # cut short
            a = a[:rng.randint(0, len(a))]
        elif op == 2:  # scaled
            with np.errstate(all="ignore"):
                a = a * rng.choice([1e-200, 1e-5, 10.0, 1e150, -1.0])
        elif op == 3 and len(a):  # a range repeated
            at = rng.randrange(len(a))
            a = np.concatenate([a[:at], a[at:at + rng.randint(1, 30)], a[at:]])
        elif op == 4:  # random values
            a = np.array([rng.choice(EDGES) if rng.random() < 0.1 else rng.gauss(0, 100)
                          for _ in range(rng.randint(0, 60))])
        elif op == 5:  # another type
            with np.errstate(all="ignore"):
                a = a.astype(rng.choice([np.float32, np.float64, np.int64, np.int8]))
    return a


def fuzz(seed, count):
    """Every call must raise ValueError or return finite values of the right shapes."""
    rng = random.Random(seed)
    base = shaking(120, 0.01, seed)
    outcomes = {"values": 0, "refused": 0}
    for i in range(count):
        h1 = mutated(rng, base)
        h2 = mutated(rng, base) if rng.random() < 0.3 else h1[::-1].copy()
        dt = rng.choice(DTS)
        periods = mutated(rng, rng.choice([[0.1, 1.0], [0.01], [1e-300, 1e300], [3.0, 0.001]]), 1)
        damping = rng.choice(DAMPINGS)
        percentiles = mutated(rng, rng.choice([[50, 100], [0], [99.5, 100, 0.1]]), 1)
        try:
            if rng.random() < 0.5:
                s = tresk.spectrum(h1, dt, periods, damping)
                got = [s.sd, s.sv, s.sa, s.psa, s.psv]
                shape = (len(periods),)
            else:
                r = tresk.rotd(h1, h2, dt, periods, damping, percentiles)
                got = [r.psa, r.peak]
                assert r.psa.shape == (len(percentiles), len(periods))
                shape = r.psa.shape
            assert got[0].shape == shape
            for values in got:
                assert np.isfinite(values).all(), (i, values)
            outcomes["values"] += 1
        except ValueError as e:
            assert str(e), i
            outcomes["refused"] += 1
    return outcomes


def test_fuzzed_inputs_give_finite_values_or_value_error():
    done = subprocess.run([sys.executable, __file__, "--fuzz", "7", "3000"], capture_output=True,
                          text=True, timeout=600, env=dict(os.environ))
    assert done.returncode == 0, done.stdout + done.stderr
    assert "no finding" in done.stdout
    # Both outcomes are met often enough to mean something.
    values, refused = (int(w) for w in done.stdout.split()[-2:])
    assert values > 300 and refused > 300, done.stdout


if __name__ == "__main__" and sys.argv[1:2] == ["--fuzz"]:
    got = fuzz(int(sys.argv[2]), int(sys.argv[3]))
    print("no finding; values, refused:", got["values"], got["refused"])
