// RotD percentiles of two horizontal components: the responses rotated through 180 angles.
#include "motion/rotd.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "motion/chain.h"
#include "motion/check.h"
#include "motion/elementary.h"
#include "motion/oscillator.h"
#include "motion/run.h"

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
      elementary::sincos(theta, &s[k], &c[k]);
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

struct point {
  double x, y;
};

// The convex hull of the points and their mirror images, counter-clockwise (Andrew's monotone
// chain): the peak of |x cos + y sin| over the points is the largest projection of a vertex.
std::vector<point> symmetric_hull(std::vector<point> pts) {
  const std::size_t n = pts.size();
  for (std::size_t k = 0; k < n; ++k) pts.push_back({-pts[k].x, -pts[k].y});
  std::sort(pts.begin(), pts.end(),
            [](const point& a, const point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (pts.size() < 3) return pts;
  auto turn = [](const point& o, const point& a, const point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<point> hull(2 * pts.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && turn(hull[k - 2], hull[k - 1], pts[i]) <= 0.0) --k;
    hull[k++] = pts[i];
  }
  for (std::size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && turn(hull[k - 2], hull[k - 1], pts[i]) <= 0.0) --k;
    hull[k++] = pts[i];
  }
  hull.resize(k - 1);
  return hull;
}

// The peak at each of the 180 angles over a set of points (their hull's vertices).
std::vector<double> peaks_at_angles(const angle_table& t, const std::vector<point>& hull) {
  std::vector<double> out(rotd_angles, 0.0);
  for (std::size_t k = 0; k < rotd_angles; ++k) {
    double m = 0.0;
    for (const point& p : hull) m = std::max(m, std::fabs(t.c[k] * p.x + t.s[k] * p.y));
    out[k] = m;
  }
  return out;
}

// One period's trajectory of the pair: the lane's states in both runs, and what it takes to look
// inside an interval.
struct trajectory {
  const oscillator& o;
  const std::vector<double>& g1;
  const std::vector<double>& g2;
  const double* kept1;
  const double* kept2;
  std::size_t lane;
  // The samples' points, and |w|^2 of the pair there, read from the lanes in one sweep.
  const std::vector<point>* path;
  const std::vector<double>* energy;

  point at_sample(std::size_t j) const {
    return {run::u_at(kept1, j, lane), run::u_at(kept2, j, lane)};
  }
  point at(const run::spot& s) const {
    if (s.t == 0.0) return at_sample(s.sample);
    const inside& look = o.look();
    return {look.at(run::swing_at(o, g1, kept1, lane, s.sample).u, s.t),
            look.at(run::swing_at(o, g2, kept2, lane, s.sample).u, s.t)};
  }
};

// The 180 angles' peaks of one period: see rotd_values.
std::vector<double> pair_peaks(const trajectory& tr, const run::peaks& p1, const run::peaks& p2,
                               const std::vector<double>& moved, const angle_table& table,
                               bool after_end) {
  const oscillator& o = tr.o;
  const std::size_t count = tr.g1.size();
  if (count == 0) return std::vector<double>(rotd_angles, 0.0);
  // A first floor under every angle's peak, from a few points: each component's exact peak and
  // the samples' extremes along eight directions.
  // The samples' points, and |w|^2 of the pair there, read once from the lanes.
  const std::vector<point>& path = *tr.path;
  const std::vector<double>& energy = *tr.energy;
  std::vector<point> seeds = {tr.at(p1.sd_at), tr.at(p2.sd_at)};
  {
    constexpr std::size_t directions = 8;
    double best[directions] = {};
    std::size_t where[directions] = {};
    for (std::size_t j = 0; j < count; ++j) {
      const point q = path[j];
      for (std::size_t d = 0; d < directions; ++d) {
        const double along =
            std::fabs(table.c[d * 180 / directions] * q.x + table.s[d * 180 / directions] * q.y);
        if (along > best[d]) best[d] = along, where[d] = j;
      }
    }
    for (std::size_t j : where) seeds.push_back(path[j]);
  }
  const std::vector<double> seeded = peaks_at_angles(table, seeds);
  double floor = *std::min_element(seeded.begin(), seeded.end());
  double floor_sq = floor * floor;
  std::vector<point> pts = seeds;
  auto keep = [&](point q) {
    if (q.x * q.x + q.y * q.y > floor_sq) pts.push_back(q);
  };
  for (const point& q : path) keep(q);
  // The samples' hull: its vertices stand for all the samples' points, and the least of its
  // peaks over the angles is a far higher floor than the seeds', which spares most intervals
  // the look inside below.
  pts = symmetric_hull(std::move(pts));
  {
    const std::vector<double> sampled = peaks_at_angles(table, pts);
    floor = std::max(floor, *std::min_element(sampled.begin(), sampled.end()));
    floor_sq = floor * floor;
  }

  // Inside the intervals whose points could pass the floor. There each component is a damped
  // sinusoid of amplitude A plus a linear part, so |u''| <= omega^2 A and the pair bends by at
  // most omega^2 hypot(A1, A2): points every h leave chords that stray from the curve by at most
  // h^2 bend / 8, and h is chosen to make that rotd_tolerance of the floor. Parts come in
  // powers of two, so that few steps need making.
  const double w = o.omega(), wd = o.look().omega_d(), dt = o.look().dt();
  constexpr std::size_t most_parts = 4096;
  step made[13];
  bool have[13] = {};
  auto length = [](double x, double y) { return std::sqrt(x * x + y * y); };
  auto amplitude = [&](const form& f) { return length(f.w.p, f.w.q); };
  auto linear = [&](const form& f) {
    return std::max(std::fabs(f.c0), std::fabs(f.c0 + f.c1 * dt));
  };
  for (std::size_t j = 0; j + 1 < count && floor > 0.0; ++j) {
    if (!o.may_exceed(energy[j], moved[j], floor)) continue;
    const double u1 = path[j].x, v1 = run::v_at(tr.kept1, j, tr.lane);
    const double u2 = path[j].y, v2 = run::v_at(tr.kept2, j, tr.lane);
    const form s1 = o.look().swing_of(u1, v1, tr.g1[j], tr.g1[j + 1]).u;
    const form s2 = o.look().swing_of(u2, v2, tr.g2[j], tr.g2[j + 1]).u;
    const double a1 = amplitude(s1), a2 = amplitude(s2);
    const double bend = w * w * length(a1, a2);
    // The curve stays within dt^2 bend / 8 of the chord between the samples.
    const double reach = std::min(
        length(a1 + linear(s1), a2 + linear(s2)),
        std::max(length(u1, u2), length(path[j + 1].x, path[j + 1].y)) + dt * dt * bend / 8.0);
    if (!(reach > floor)) continue;
    const double wanted = std::ceil(dt / std::sqrt(8.0 * rotd_tolerance * floor / bend));
    std::size_t parts = 1, level = 0;
    while (static_cast<double>(parts) < wanted && parts < most_parts) parts *= 2, ++level;
    if (parts == 1) continue;
    if (!have[level]) made[level] = exact_step(w, o.damping(), dt / static_cast<double>(parts));
    have[level] = true;
    const step& f = made[level];
    const double r = 1.0 / static_cast<double>(parts);
    const double a0 = tr.g1[j], da = tr.g1[j + 1] - a0, b0 = tr.g2[j], db = tr.g2[j + 1] - b0;
    double x1 = u1, y1 = v1, x2 = u2, y2 = v2;
    for (std::size_t k = 1; k < parts; ++k) {
      // The input at the part's ends, linear across the interval.
      const double r0 = static_cast<double>(k - 1) * r, r1 = static_cast<double>(k) * r;
      const double e0 = a0 + da * r0, e1 = a0 + da * r1, q0 = b0 + db * r0, q1 = b0 + db * r1;
      const double n1 = (f.uu * x1 + f.uv * y1) + (f.ug0 * e0 + f.ug1 * e1);
      const double m1 = (f.vu * x1 + f.vv * y1) + (f.vg0 * e0 + f.vg1 * e1);
      const double n2 = (f.uu * x2 + f.uv * y2) + (f.ug0 * q0 + f.ug1 * q1);
      const double m2 = (f.vu * x2 + f.vv * y2) + (f.vg0 * q0 + f.vg1 * q1);
      x1 = n1, y1 = m1, x2 = n2, y2 = m2;
      keep({x1, x2});
    }
  }
  // The free motion after the end, for half a damped period and one interval more: every
  // angle's first peak after the end falls inside it. Its curvature is at most omega^2 |w| /
  // omega_d, so points every h of the chord rule below follow it, however small dt is.
  if (after_end && floor > 0.0) {
    const double u1 = run::u_at(tr.kept1, count - 1, tr.lane);
    const double v1 = run::v_at(tr.kept1, count - 1, tr.lane);
    const double u2 = run::u_at(tr.kept2, count - 1, tr.lane);
    const double v2 = run::v_at(tr.kept2, count - 1, tr.lane);
    const double start = o.w_sq(u1, v1) + o.w_sq(u2, v2);
    if (o.may_exceed(start, 0.0, floor)) {
      const double span = pi / wd + o.look().dt();
      const double h = std::sqrt(8.0 * rotd_tolerance * floor / (w * w * std::sqrt(start) / wd));
      const double wanted = std::ceil(span / h);
      const std::size_t points = wanted < 100000.0 ? static_cast<std::size_t>(wanted) : 100000;
      const step f = exact_step(w, o.damping(), span / static_cast<double>(points));
      double x1 = u1, y1 = v1, x2 = u2, y2 = v2;
      for (std::size_t k = 0; k < points; ++k) {
        const double n1 = f.uu * x1 + f.uv * y1, m1 = f.vu * x1 + f.vv * y1;
        const double n2 = f.uu * x2 + f.uv * y2, m2 = f.vu * x2 + f.vv * y2;
        x1 = n1, y1 = m1, x2 = n2, y2 = m2;
        keep({x1, x2});
      }
    }
  }
  return peaks_at_angles(table, symmetric_hull(std::move(pts)));
}

// dt (|g(j)| + |g(j + 1)|) / 2 for each interval j, |g| the length of the pair of inputs.
std::vector<double> pair_moves(const std::vector<double>& g1, const std::vector<double>& g2,
                               double dt) {
  std::vector<double> moved(g1.size() > 1 ? g1.size() - 1 : 0);
  for (std::size_t j = 0; j + 1 < g1.size(); ++j)
    moved[j] = 0.5 * dt *
               (std::sqrt(g1[j] * g1[j] + g2[j] * g2[j]) +
                std::sqrt(g1[j + 1] * g1[j + 1] + g2[j + 1] * g2[j + 1]));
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
                 samples percentiles, bool after_end) {
  require_pair(h1, h2);
  require(check_dt(dt));
  require(check_periods(periods));
  require(check_damping(damping));
  require(check_percentiles(percentiles));
  const std::size_t n = periods.size();
  const angle_table table;
  rotd_values out;
  std::vector<double> asked(n);
  for (std::size_t k = 0; k < n; ++k) asked[k] = periods[k];
  out.periods = asked;
  for (std::size_t i = 0; i < percentiles.size(); ++i) out.percentiles.push_back(percentiles[i]);
  out.psa.assign(percentiles.size(), std::vector<double>(n));
  out.rotd100_angle.assign(n, 0.0);
  for (spectrum_values* s : {&out.spectrum1, &out.spectrum2})
    for (auto* v : {&s->periods, &s->sd, &s->sv, &s->sa, &s->psa, &s->psv}) v->resize(n);
  const std::vector<double> g1 = run::extended(h1, after_end), g2 = run::extended(h2, after_end);
  const std::vector<double> moved1 = run::moves(g1, dt), moved2 = run::moves(g2, dt);
  const std::vector<double> moved = pair_moves(g1, g2, dt);
  std::vector<double> kept1, kept2;
  std::vector<point> paths[chain_width];
  std::vector<double> energies[chain_width];
  for (std::size_t first = 0; first < n; first += chain_width) {
    const std::size_t size = std::min(chain_width, n - first);
    const run::group made(asked.data() + first, size, damping, dt);
    chain_peaks sampled1, sampled2;
    made.chain(g1, &kept1, &sampled1);
    made.chain(g2, &kept2, &sampled2);
    const std::vector<run::peaks> peaks1 =
        run::exact(made, g1, moved1, kept1.data(), sampled1, after_end, true);
    const std::vector<run::peaks> peaks2 =
        run::exact(made, g2, moved2, kept2.data(), sampled2, after_end, true);
    // The samples' points of every lane, and |w|^2 of the pair there, in one sweep of the rows.
    for (std::size_t k = 0; k < size; ++k) {
      paths[k].resize(g1.size());
      energies[k].resize(g1.size());
    }
    for (std::size_t j = 0; j < g1.size(); ++j)
      for (std::size_t k = 0; k < size; ++k) {
        const double u1 = run::u_at(kept1.data(), j, k), u2 = run::u_at(kept2.data(), j, k);
        paths[k][j] = {u1, u2};
        energies[k][j] = made.at(k).w_sq(u1, run::v_at(kept1.data(), j, k)) +
                         made.at(k).w_sq(u2, run::v_at(kept2.data(), j, k));
      }
    for (std::size_t k = 0; k < size; ++k) {
      const std::size_t at = first + k;
      const oscillator& o = made.at(k);
      const run::peaks& p1 = peaks1[k];
      const run::peaks& p2 = peaks2[k];
      run::fill(&out.spectrum1, at, asked[at], o.omega(), p1);
      run::fill(&out.spectrum2, at, asked[at], o.omega(), p2);
      const trajectory tr{o, g1, g2, kept1.data(), kept2.data(), k, &paths[k], &energies[k]};
      const std::vector<double> at_angles = pair_peaks(tr, p1, p2, moved, table, after_end);
      const double w2 = o.omega() * o.omega();
      const auto largest = std::max_element(at_angles.begin(), at_angles.end());
      out.rotd100_angle[at] = static_cast<double>(largest - at_angles.begin());
      for (std::size_t i = 0; i < percentiles.size(); ++i) {
        out.psa[i][at] = w2 * percentile(at_angles, percentiles[i]);
        if (!std::isfinite(out.psa[i][at])) throw input_error(beyond_double(asked[at]));
      }
    }
  }
  out.psa1 = out.spectrum1.psa;
  out.psa2 = out.spectrum2.psa;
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
