// The chain's loop, written once over the operations of a vector of doubles: included by the
// file of each path, compiled there with that path's instructions.
#pragma once

#include <cstddef>

#include "motion/chain.h"

namespace motion::kernel {

template <class V>
void chain(const chain_lanes& l, const double* g, std::size_t count, double* kept,
           chain_state* st) {
  using v = typename V::v;
  constexpr std::size_t w = V::width, n = chain_width / w;
  v uu[n], uv[n], ug0[n], ug1[n], vu[n], vv[n], vg0[n], vg1[n], w2[n], c[n];
  v u[n], du[n], sd[n], sv[n], sa[n];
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
  }
  v g0 = V::set(count > 0 ? g[0] : 0.0);
  for (std::size_t j = 1; j < count; ++j) {
    const v g1 = V::set(g[j]);
    double* at = kept + 2 * j * chain_width;
    for (std::size_t i = 0; i < n; ++i) {
      // (uu u + uv u') + (ug0 g0 + ug1 g1): the same grouping as every other path.
      const v un = V::add(V::add(V::mul(uu[i], u[i]), V::mul(uv[i], du[i])),
                          V::add(V::mul(ug0[i], g0), V::mul(ug1[i], g1)));
      const v vn = V::add(V::add(V::mul(vu[i], u[i]), V::mul(vv[i], du[i])),
                          V::add(V::mul(vg0[i], g0), V::mul(vg1[i], g1)));
      u[i] = un;
      du[i] = vn;
      sd[i] = V::max(sd[i], V::abs(un));
      sv[i] = V::max(sv[i], V::abs(vn));
      sa[i] = V::max(sa[i], V::abs(V::add(V::mul(w2[i], un), V::mul(c[i], vn))));
      V::store(at + i * w, un);
      V::store(at + chain_width + i * w, vn);
    }
    g0 = g1;
  }
  for (std::size_t i = 0; i < n; ++i) {
    V::store(st->u + i * w, u[i]);
    V::store(st->v + i * w, du[i]);
    V::store(st->peaks.sd + i * w, sd[i]);
    V::store(st->peaks.sv + i * w, sv[i]);
    V::store(st->peaks.sa + i * w, sa[i]);
  }
}

}  // namespace motion::kernel
