// Min-max reduction per pixel column.
#include "viewer/decimate.h"

#include <algorithm>
#include <cmath>

namespace viewer {

void extent::add(double v) {
  if (!std::isfinite(v)) return;
  if (empty()) {
    lo = hi = v;
  } else {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
}

void extent::add(const extent& e) {
  if (e.empty()) return;
  add(e.lo);
  add(e.hi);
}

extent extent_of(samples s) {
  extent e;
  float lo = INFINITY, hi = -INFINITY;
  for (std::size_t j = 0; j < s.count; ++j) {
    const float v = s.data[j];
    // NaN fails both comparisons; the infinities are dropped below.
    if (v < lo && v > -INFINITY) lo = v;
    if (v > hi && v < INFINITY) hi = v;
  }
  if (lo <= hi) {
    e.lo = lo;
    e.hi = hi;
  }
  return e;
}

peak find_peak(samples s) {
  peak p;
  float top = -1.0f;
  for (std::size_t j = 0; j < s.count; ++j) {
    const float a = std::fabs(s.data[j]);
    if (a > top && a < INFINITY) {
      top = a;
      p.found = true;
      p.index = j;
      p.value = s.data[j];
    }
  }
  return p;
}

std::vector<std::uint32_t> decimate(samples s, double offset, double spacing, int columns) {
  std::vector<std::uint32_t> keep;
  if (s.count == 0 || columns <= 0 || !(spacing > 0.0) || !std::isfinite(offset)) return keep;
  const double n = static_cast<double>(s.count);
  // The first sample at or right of x, as a count of samples: columns own
  // [first(c), first(c + 1)), so every sample belongs to one column at most.
  auto first = [&](double x) -> std::size_t {
    const double j = std::ceil((x - offset) / spacing);
    if (!(j > 0.0)) return 0;
    return j >= n ? s.count : static_cast<std::size_t>(j);
  };
  const std::size_t begin = first(0.0);
  const std::size_t end = first(static_cast<double>(columns));
  if (begin >= end) return keep;
  auto finite = [&](std::size_t j) { return std::isfinite(s.data[j]); };

  if (end - begin <= 2 * static_cast<std::size_t>(columns)) {
    for (std::size_t j = begin; j < end; ++j)
      if (finite(j)) keep.push_back(static_cast<std::uint32_t>(j));
    return keep;
  }
  keep.reserve(2 * static_cast<std::size_t>(columns));
  std::size_t from = begin;
  for (int c = 0; c < columns; ++c) {
    const std::size_t to = c + 1 == columns ? end : first(static_cast<double>(c + 1));
    std::size_t lo = to, hi = to;
    for (std::size_t j = from; j < to; ++j) {
      const float v = s.data[j];
      if (!std::isfinite(v)) continue;
      if (lo == to || v < s.data[lo]) lo = j;
      if (hi == to || v > s.data[hi]) hi = j;
    }
    if (lo != to) {
      const std::size_t a = std::min(lo, hi), b = std::max(lo, hi);
      keep.push_back(static_cast<std::uint32_t>(a));
      if (b != a) keep.push_back(static_cast<std::uint32_t>(b));
    }
    from = to;
  }
  return keep;
}

}  // namespace viewer
