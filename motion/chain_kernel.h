// The chain's loop, written once over the operations of a vector of doubles: included by the
// file of each path, compiled there with that path's instructions.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "motion/chain.h"

namespace motion::kernel {

// With Watch, looks[j - 1] gets the lanes marked over the interval that ends at sample j (see
// chain_watch); with Sv and Sa too unless DisplacementOnly, which also leaves the peaks of |u'|
// and |a| at the samples untaken. Each path does the same operations in
// the same order, so it marks the same lanes.
template <class V, bool Watch = false, bool DisplacementOnly = false>
void chain(const chain_lanes& l, const double* g, std::size_t count, double* kept, chain_state* st,
           const chain_watch* watch = nullptr, std::uint8_t* looks = nullptr) {
  using v = typename V::v;
  constexpr std::size_t w = V::width, n = chain_width / w;
  static_assert(chain_width <= 8, "a lane is a bit of one byte");
  v uu[n], uv[n], ug0[n], ug1[n], vu[n], vv[n], vg0[n], vg1[n], w2[n], c[n];
  v u[n], du[n], sd[n], sv[n], sa[n];
  v om[n], wd[n], zw[n], inv_wd[n], sd_most[n], sv_most[n], sa_most[n], least[n];
  v run_u[n], run_v[n];  // the largest |u| and |u'| of a plain run
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = i * w;
    uu[i] = V::load(l.uu + at), uv[i] = V::load(l.uv + at);
    ug0[i] = V::load(l.ug0 + at), ug1[i] = V::load(l.ug1 + at);
    vu[i] = V::load(l.vu + at), vv[i] = V::load(l.vv + at);
    vg0[i] = V::load(l.vg0 + at), vg1[i] = V::load(l.vg1 + at);
    w2[i] = V::load(l.w2 + at), c[i] = V::load(l.c + at);
    u[i] = V::load(st->u + at), du[i] = V::load(st->v + at);
    sd[i] = V::load(st->peaks.sd + at), sv[i] = V::load(st->peaks.sv + at);
    sa[i] = V::load(st->peaks.sa + at);
    if (count > 0) {
      V::store(kept + at, u[i]);
      V::store(kept + chain_width + at, du[i]);
    }
    zw[i] = V::load(l.zw + at);
    if constexpr (!Watch) {
      run_u[i] = V::abs(u[i]);
      run_v[i] = V::abs(du[i]);
    }
    if constexpr (Watch) {
      om[i] = V::load(l.w + at), wd[i] = V::load(l.wd + at);
      inv_wd[i] = V::load(l.inv_wd + at);
      sd_most[i] = V::load(watch->sd + at), sv_most[i] = V::load(watch->sv + at);
      sa_most[i] = V::load(watch->sa + at), least[i] = V::load(watch->least + at);
    }
  }
  const v eighth = V::set(l.eighth_dt_sq), zero = V::zero();
  double g0s = count > 0 ? g[0] : 0.0;
  v g0 = V::set(g0s);
  for (std::size_t j = 1; j < count; ++j) {
    const double g1s = g[j];
    const v g1 = V::set(g1s);
    double* at = kept + 2 * j * chain_width;
    // The interval's input: how far it moves |w|, its size and its slope (as lane_looks has them).
    v moved = zero, g_most = zero, g_slope = zero;
    if constexpr (Watch) {
      moved = V::set(l.half_dt * (std::fabs(g0s) + std::fabs(g1s)));
      g_most = V::set(std::fabs(g0s) > std::fabs(g1s) ? std::fabs(g0s) : std::fabs(g1s));
      g_slope = V::set(std::fabs(g1s - g0s) / l.dt);
    }
    unsigned marked = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const v u0 = u[i], v0 = du[i];
      // (uu u + uv u') + (ug0 g0 + ug1 g1): the same grouping as every other path.
      const v un = V::add(V::add(V::mul(uu[i], u0), V::mul(uv[i], v0)),
                          V::add(V::mul(ug0[i], g0), V::mul(ug1[i], g1)));
      const v vn = V::add(V::add(V::mul(vu[i], u0), V::mul(vv[i], v0)),
                          V::add(V::mul(vg0[i], g0), V::mul(vg1[i], g1)));
      u[i] = un;
      du[i] = vn;
      // A plain run's largest |u| is its own, taken into the peak at the end.
      if constexpr (Watch) sd[i] = V::max(sd[i], V::abs(un));
      v a1 = zero;
      if constexpr (!DisplacementOnly) {
        a1 = V::add(V::mul(w2[i], un), V::mul(c[i], vn));
        sv[i] = V::max(sv[i], V::abs(vn));
        sa[i] = V::max(sa[i], V::abs(a1));
      }
      V::store(at + i * w, un);
      V::store(at + chain_width + i * w, vn);
      if constexpr (!Watch) {
        run_u[i] = V::max(run_u[i], V::abs(un));
        run_v[i] = V::max(run_v[i], V::abs(vn));
      }
      if constexpr (Watch) {
        // oscillator::w_sq, may_exceed, most_u and bends_of, operation for operation.
        const v a = V::mul(wd[i], u0), b = V::add(v0, V::mul(zw[i], u0));
        const v start = V::add(V::mul(a, a), V::mul(b, b));
        const v room = V::sub(V::mul(least[i], wd[i]), moved);
        const auto held = V::and_(V::gt(room, zero), V::lt(start, V::mul(room, room)));
        const v most_u = V::add(V::abs(u0), V::mul(V::add(V::abs(b), moved), inv_wd[i]));
        const v bu = V::add(g_most, V::mul(w2[i], most_u));
        auto rises = V::gt(V::add(V::max(V::abs(u0), V::abs(un)), V::mul(eighth, bu)), sd_most[i]);
        if constexpr (!DisplacementOnly) {
          const v bv =
              V::add(V::add(g_slope, V::mul(c[i], bu)), V::mul(w2[i], V::mul(om[i], most_u)));
          const v ba = V::add(V::mul(w2[i], bu), V::mul(c[i], bv));
          const v a0 = V::add(V::mul(w2[i], u0), V::mul(c[i], v0));
          rises = V::or_(
              rises,
              V::or_(
                  V::gt(V::add(V::max(V::abs(v0), V::abs(vn)), V::mul(eighth, bv)), sv_most[i]),
                  V::gt(V::add(V::max(V::abs(a0), V::abs(a1)), V::mul(eighth, ba)), sa_most[i])));
        }
        marked |= V::movemask(V::andnot(held, rises)) << (i * w);
      }
    }
    if constexpr (Watch) looks[j - 1] = static_cast<std::uint8_t>(marked);
    g0 = g1;
    g0s = g1s;
  }
  for (std::size_t i = 0; i < n; ++i) {
    V::store(st->u + i * w, u[i]);
    V::store(st->v + i * w, du[i]);
    if constexpr (!Watch) sd[i] = V::max(sd[i], run_u[i]);
    V::store(st->peaks.sd + i * w, sd[i]);
    V::store(st->peaks.sv + i * w, sv[i]);
    V::store(st->peaks.sa + i * w, sa[i]);
    if constexpr (!Watch) {
      V::store(st->most_u + i * w, run_u[i]);
      V::store(st->most_v + i * w, run_v[i]);
    }
  }
}

}  // namespace motion::kernel
