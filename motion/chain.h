// Oscillators followed side by side from sample to sample: the pass that the spectrum and RotD
// share before they look between the samples.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "motion/oscillator.h"
#include "motion/samples.h"

namespace motion {

// One oscillator's chain waits on each step's multiplies and adds before the next sample's can
// start; four independent chains (four periods, or two periods of two components) fill that
// wait.
constexpr std::size_t lanes = 4;

struct lane_peaks {
  double sd = 0.0, sv = 0.0, sa = 0.0;
};

// Runs each lane's oscillator over its input from rest, one exact step a sample, with the peaks
// of |u|, |u'| and |omega^2 u + 2 zeta omega u'| at the samples. Where `kept` is given, the
// state after each step goes there, [sample j - 1][lane][u, u'] for j = 1 .. count - 1, for the
// pass that looks between samples.
template <class T>
void chain(const T* const (&g)[lanes], std::size_t count, const oscillator* const (&o)[lanes],
           lane_peaks (&out)[lanes], double* kept) {
  double uu[lanes], uv[lanes], ug0[lanes], ug1[lanes], vu[lanes], vv[lanes], vg0[lanes], vg1[lanes],
      w2[lanes], c[lanes];
  double u[lanes], v[lanes], sd[lanes], sv[lanes], sa[lanes], g0[lanes], g1[lanes];
  for (std::size_t k = 0; k < lanes; ++k) {
    const step& f = o[k]->full();
    uu[k] = f.uu, uv[k] = f.uv, ug0[k] = f.ug0, ug1[k] = f.ug1;
    vu[k] = f.vu, vv[k] = f.vv, vg0[k] = f.vg0, vg1[k] = f.vg1;
    w2[k] = o[k]->omega() * o[k]->omega();
    c[k] = 2.0 * o[k]->damping() * o[k]->omega();
    u[k] = v[k] = sd[k] = sv[k] = sa[k] = 0.0;
    g0[k] = count > 0 ? finite_or_zero(static_cast<double>(g[k][0])) : 0.0;
  }
  for (std::size_t j = 1; j < count; ++j) {
    for (std::size_t k = 0; k < lanes; ++k) g1[k] = finite_or_zero(static_cast<double>(g[k][j]));
    for (std::size_t k = 0; k < lanes; ++k) {
      const double un = uu[k] * u[k] + uv[k] * v[k] + (ug0[k] * g0[k] + ug1[k] * g1[k]);
      const double vn = vu[k] * u[k] + vv[k] * v[k] + (vg0[k] * g0[k] + vg1[k] * g1[k]);
      u[k] = un;
      v[k] = vn;
      sd[k] = std::max(sd[k], std::fabs(un));
      sv[k] = std::max(sv[k], std::fabs(vn));
      sa[k] = std::max(sa[k], std::fabs(w2[k] * un + c[k] * vn));
      g0[k] = g1[k];
    }
    if (kept != nullptr) {
      double* at = kept + (j - 1) * 2 * lanes;
      for (std::size_t k = 0; k < lanes; ++k) {
        at[2 * k] = u[k];
        at[2 * k + 1] = v[k];
      }
    }
  }
  for (std::size_t k = 0; k < lanes; ++k) out[k] = {sd[k], sv[k], sa[k]};
}

}  // namespace motion
