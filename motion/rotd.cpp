// RotD percentiles of two horizontal components: the responses rotated through 180 angles.
#include "motion/rotd.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "motion/chain.h"
#include "motion/check.h"
#include "motion/oscillator.h"

namespace motion {

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const double at = p / 100.0 * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(at));
  if (below + 1 >= values.size()) return values.back();
  const double f = at - static_cast<double>(below);
  return values[below] + f * (values[below + 1] - values[below]);
}

namespace {

struct angle_table {
  std::array<double, rotd_angles> c, s;
  angle_table() {
    for (std::size_t k = 0; k < rotd_angles; ++k) {
      const double theta = static_cast<double>(k) * pi / 180.0;
      c[k] = std::cos(theta);
      s[k] = std::sin(theta);
    }
    // Exact at the axes, so that a component alone is read at 0 and 90 degrees as it is.
    c[90] = 0.0;
    s[90] = 1.0;
  }
};

// The peak over time at each angle of a pair's points. A point no longer than the smallest peak
// so far cannot raise any (its projection on every direction is at most its length), which after
// the strongest shaking holds for nearly every point: only the others pay for the 180 angles.
class angle_peaks {
 public:
  explicit angle_peaks(const angle_table& t) : t_(t) { peak_.fill(0.0); }

  void see(double x, double y) {
    if (x * x + y * y > floor_sq_) widen(x, y);
  }
  double floor() const { return floor_; }
  std::vector<double> values() const { return {peak_.begin(), peak_.end()}; }

 private:
  void widen(double x, double y) {
    for (std::size_t k = 0; k < rotd_angles; ++k)
      peak_[k] = std::max(peak_[k], std::fabs(t_.c[k] * x + t_.s[k] * y));
    // Four running minima, so that the loop does not wait on one.
    double m[4] = {peak_[0], peak_[1], peak_[2], peak_[3]};
    for (std::size_t k = 4; k < rotd_angles; k += 4)
      for (std::size_t i = 0; i < 4; ++i) m[i] = std::min(m[i], peak_[k + i]);
    floor_ = std::min(std::min(m[0], m[1]), std::min(m[2], m[3]));
    floor_sq_ = floor_ * floor_;
  }

  const angle_table& t_;
  std::array<double, rotd_angles> peak_;
  double floor_ = 0.0, floor_sq_ = 0.0;
};
static_assert(rotd_angles % 4 == 0, "the minima are taken four at a time");

// The second pass over one period, with the states of both components that the chain kept
// (lanes `lane` and `lane + 1` of `kept`). The points of largest |u1|, |u2|, |u1 + u2| and
// |u1 - u2| at the samples go first, so that the smallest peak over the angles starts high and
// most points need no angles at all; then every sample's point, and the points between
// samples where the pair's amplitude bound (oscillator::may_exceed, with |w| and |g| the lengths
// of the pair) could still pass the smallest peak. `moved[j]` is dt (|g(j)| + |g(j + 1)|) / 2 with
// |g| the length of the pair of inputs.
template <class T>
void look_at_angles(const T* g1, const T* g2, std::size_t count, const oscillator& o,
                    const double* moved, const double* kept, std::size_t lane, angle_peaks* peaks) {
  auto state = [&](std::size_t j) { return kept + (j - 1) * 2 * lanes + 2 * lane; };
  std::size_t extreme[4] = {1, 1, 1, 1};
  double largest[4] = {0, 0, 0, 0};
  for (std::size_t j = 1; j < count; ++j) {
    const double u1 = state(j)[0], u2 = state(j)[2];
    const double along[4] = {std::fabs(u1), std::fabs(u2), std::fabs(u1 + u2), std::fabs(u1 - u2)};
    for (std::size_t i = 0; i < 4; ++i)
      if (along[i] > largest[i]) largest[i] = along[i], extreme[i] = j;
  }
  for (std::size_t j : extreme)
    if (j < count) peaks->see(state(j)[0], state(j)[2]);

  const std::vector<step>& mid = o.between();
  double u1 = 0.0, v1 = 0.0, u2 = 0.0, v2 = 0.0;
  for (std::size_t j = 1; j < count; ++j) {
    if (!mid.empty() &&
        o.may_exceed(o.w_sq(u1, v1) + o.w_sq(u2, v2), moved[j - 1], peaks->floor())) {
      const double a0 = finite_or_zero(static_cast<double>(g1[j - 1]));
      const double a1 = finite_or_zero(static_cast<double>(g1[j]));
      const double b0 = finite_or_zero(static_cast<double>(g2[j - 1]));
      const double b1 = finite_or_zero(static_cast<double>(g2[j]));
      for (const step& s : mid)
        peaks->see(s.uu * u1 + s.uv * v1 + (s.ug0 * a0 + s.ug1 * a1),
                   s.uu * u2 + s.uv * v2 + (s.ug0 * b0 + s.ug1 * b1));
    }
    const double* x = state(j);
    u1 = x[0], v1 = x[1], u2 = x[2], v2 = x[3];
    peaks->see(u1, u2);
  }
}

// dt (|g(j)| + |g(j + 1)|) / 2 for each interval j, |g| the length of the pair of inputs.
template <class T>
std::vector<double> pair_moves(const T* g1, const T* g2, std::size_t count, double dt) {
  std::vector<double> length(count), moved(count > 1 ? count - 1 : 0);
  for (std::size_t j = 0; j < count; ++j) {
    const double a = finite_or_zero(static_cast<double>(g1[j]));
    const double b = finite_or_zero(static_cast<double>(g2[j]));
    length[j] = std::sqrt(a * a + b * b);
  }
  for (std::size_t j = 0; j + 1 < count; ++j) moved[j] = 0.5 * dt * (length[j] + length[j + 1]);
  return moved;
}

template <class T>
void see_series(const T* h1, const T* h2, std::size_t count, angle_peaks* peaks) {
  for (std::size_t j = 0; j < count; ++j)
    peaks->see(finite_or_zero(static_cast<double>(h1[j])),
               finite_or_zero(static_cast<double>(h2[j])));
}

// Two views read with one element type: a float array beside a double one (rare) is read as two
// doubles, copied once, rather than compiling every loop for each mix.
class pair {
 public:
  pair(samples h1, samples h2) : h1_(h1), h2_(h2) {
    if (h1.holds_double() != h2.holds_double()) {
      for (std::size_t j = 0; j < h1.size(); ++j) own1_.push_back(h1[j]);
      for (std::size_t j = 0; j < h2.size(); ++j) own2_.push_back(h2[j]);
      h1_ = samples(own1_);
      h2_ = samples(own2_);
    }
  }
  pair(const pair&) = delete;
  pair& operator=(const pair&) = delete;

  template <class F>
  void visit(F&& f) const {
    if (h1_.holds_double())
      f(h1_.doubles(), h2_.doubles());
    else
      f(h1_.floats(), h2_.floats());
  }

 private:
  samples h1_, h2_;
  std::vector<double> own1_, own2_;
};

void require_pair(samples h1, samples h2) {
  if (h1.size() != h2.size())
    throw input_error("h1 and h2 must have the same length, not " + std::to_string(h1.size()) +
                      " and " + std::to_string(h2.size()));
}

}  // namespace

rotd_values rotd(samples h1, samples h2, double dt, samples periods, double damping,
                 samples percentiles) {
  require_pair(h1, h2);
  require(check_dt(dt));
  require(check_periods(periods));
  require(check_damping(damping));
  require(check_percentiles(percentiles));
  const pair same(h1, h2);
  const std::size_t count = h1.size();
  const angle_table table;
  rotd_values out;
  for (std::size_t k = 0; k < periods.size(); ++k) out.periods.push_back(periods[k]);
  for (std::size_t i = 0; i < percentiles.size(); ++i) out.percentiles.push_back(percentiles[i]);
  out.psa.assign(percentiles.size(), std::vector<double>(periods.size()));
  out.psa1.assign(periods.size(), 0.0);
  out.psa2.assign(periods.size(), 0.0);
  const std::size_t n = periods.size();
  std::vector<double> kept(count > 1 ? (count - 1) * 2 * lanes : 0);
  std::vector<double> moved;
  same.visit([&](const auto* a, const auto* b) { moved = pair_moves(a, b, count, dt); });
  // Two periods at a time, each with its two components side by side in the lanes; an odd last
  // period is paired with itself and the copy dropped.
  constexpr std::size_t periods_at_once = lanes / 2;
  static_assert(lanes % 2 == 0, "each period takes two lanes");
  for (std::size_t first = 0; first < n; first += periods_at_once) {
    std::vector<oscillator> made;
    made.reserve(periods_at_once);
    for (std::size_t k = first; k < first + periods_at_once && k < n; ++k)
      made.emplace_back(periods[k], damping, dt);
    const oscillator* group[lanes];
    for (std::size_t k = 0; k < lanes; ++k) group[k] = &made[std::min(k / 2, made.size() - 1)];
    same.visit([&](const auto* a, const auto* b) {
      decltype(a) inputs[lanes];
      for (std::size_t k = 0; k < lanes; ++k) inputs[k] = k % 2 == 0 ? a : b;
      lane_peaks unused[lanes];
      if (count > 1) chain(inputs, count, group, unused, kept.data());
      for (std::size_t p = 0; p < periods_at_once && first + p < n; ++p) {
        const std::size_t at = first + p;
        const oscillator& o = made[p];
        angle_peaks peaks(table);
        if (count > 1) look_at_angles(a, b, count, o, moved.data(), kept.data(), 2 * p, &peaks);
        const std::vector<double> at_angles = peaks.values();
        const double w2 = o.omega() * o.omega();
        out.psa1[at] = w2 * at_angles[0];
        out.psa2[at] = w2 * at_angles[90];
        for (std::size_t i = 0; i < percentiles.size(); ++i) {
          out.psa[i][at] = w2 * percentile(at_angles, percentiles[i]);
          if (!std::isfinite(out.psa[i][at])) throw input_error(beyond_double(periods[at]));
        }
      }
    });
  }
  return out;
}

std::vector<double> rotd_peak(samples h1, samples h2, samples percentiles) {
  require_pair(h1, h2);
  require(check_percentiles(percentiles));
  const angle_table table;
  angle_peaks peaks(table);
  const pair same(h1, h2);
  same.visit([&](const auto* a, const auto* b) { see_series(a, b, h1.size(), &peaks); });
  const std::vector<double> at_angles = peaks.values();
  std::vector<double> out;
  for (std::size_t i = 0; i < percentiles.size(); ++i) {
    out.push_back(percentile(at_angles, percentiles[i]));
    if (!std::isfinite(out.back()))
      throw input_error(
          "the rotated series does not fit in double precision: its samples are "
          "of an extreme size");
  }
  return out;
}

}  // namespace motion
