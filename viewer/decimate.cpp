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

void extent::add(const series_stats& s) {
  if (!s.found) return;
  add(static_cast<double>(s.lo));
  add(static_cast<double>(s.hi));
}

namespace {

// The first smallest and first largest finite values of data[from, to), as
// indices; `to` for none. NaN and the infinities are never taken.
void scan_carefully(const float* data, std::size_t from, std::size_t to, std::size_t* lo_at,
                    std::size_t* hi_at) {
  std::size_t l = to, h = to;
  for (std::size_t j = from; j < to; ++j) {
    const float v = data[j];
    if (!std::isfinite(v)) continue;
    if (l == to || v < data[l]) l = j;
    if (h == to || v > data[h]) h = j;
  }
  *lo_at = l;
  *hi_at = h;
}

// The same, fast: the extreme values first, over independent lanes that the
// processor runs side by side, then where they
// first occur. A NaN fails every comparison and so is never taken; an
// infinity among the values sends the range to the careful walk.
inline void scan(const float* data, std::size_t from, std::size_t to, std::size_t* lo_at,
                 std::size_t* hi_at) {
  constexpr std::size_t lanes = 8;
  float lo[lanes], hi[lanes];
  for (std::size_t k = 0; k < lanes; ++k) {
    lo[k] = INFINITY;
    hi[k] = -INFINITY;
  }
  std::size_t j = from;
  for (; j + lanes <= to; j += lanes)
    for (std::size_t k = 0; k < lanes; ++k) {
      const float v = data[j + k];
      lo[k] = v < lo[k] ? v : lo[k];
      hi[k] = v > hi[k] ? v : hi[k];
    }
  for (; j < to; ++j) {
    const float v = data[j];
    lo[0] = v < lo[0] ? v : lo[0];
    hi[0] = v > hi[0] ? v : hi[0];
  }
  float l = lo[0], h = hi[0];
  for (std::size_t k = 1; k < lanes; ++k) {
    l = lo[k] < l ? lo[k] : l;
    h = hi[k] > h ? hi[k] : h;
  }
  if (l == -INFINITY || h == INFINITY) return scan_carefully(data, from, to, lo_at, hi_at);
  if (l == INFINITY) {  // nothing but NaN
    *lo_at = *hi_at = to;
    return;
  }
  std::size_t a = from, b = from;
  while (!(data[a] == l)) ++a;
  while (!(data[b] == h)) ++b;
  *lo_at = a;
  *hi_at = b;
}

}  // namespace

series_stats stats_of(samples s) {
  series_stats st;
  std::size_t lo_at, hi_at;
  scan(s.data, 0, s.count, &lo_at, &hi_at);
  if (lo_at == s.count) return st;
  st.found = true;
  st.lo = s.data[lo_at];
  st.hi = s.data[hi_at];
  st.lo_at = lo_at;
  st.hi_at = hi_at;
  return st;
}

peak series_stats::largest() const {
  peak p;
  if (!found) return p;
  const float a = std::fabs(lo), b = std::fabs(hi);
  const bool take_lo = a > b || (a == b && lo_at < hi_at);
  p.found = true;
  p.index = take_lo ? lo_at : hi_at;
  p.value = take_lo ? lo : hi;
  return p;
}

peak find_peak(samples s) { return stats_of(s).largest(); }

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

  if (end - begin <= 2 * static_cast<std::size_t>(columns)) {
    for (std::size_t j = begin; j < end; ++j)
      if (std::isfinite(s.data[j])) keep.push_back(static_cast<std::uint32_t>(j));
    return keep;
  }
  keep.reserve(2 * static_cast<std::size_t>(columns));
  std::size_t from = begin;
  for (int c = 0; c < columns; ++c) {
    const std::size_t to = c + 1 == columns ? end : first(static_cast<double>(c + 1));
    std::size_t lo, hi;
    scan(s.data, from, to, &lo, &hi);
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
