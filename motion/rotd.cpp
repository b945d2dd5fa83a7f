// RotD percentiles of two horizontal components: the responses rotated through 180 angles.
#include "motion/rotd.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "motion/chain.h"
#include "motion/check.h"
#include "motion/elementary.h"
#include "motion/oscillator.h"
#include "motion/run.h"

namespace motion {

namespace {

// percentile() of values already sorted.
double sorted_percentile(const std::vector<double>& values, double p) {
  if (values.empty()) return 0.0;
  const double at = p / 100.0 * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(at));
  if (below + 1 >= values.size()) return values.back();
  const double f = at - static_cast<double>(below);
  return values[below] + f * (values[below + 1] - values[below]);
}

}  // namespace

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return sorted_percentile(values, p);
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

struct point {
  double x, y;
};

// The convex hull of the points and their mirror images, counter-clockwise (Andrew's monotone
// chain): the peak of |x cos + y sin| over the points is the largest projection of a vertex.
// The first `symmetric` points are a hull made here before: its own mirror image, and in the
// order made, its lower chain rising to its last point and its upper chain coming back. So only
// the new points are sorted; their mirror images are the same sequence reversed, and the four
// rising sequences are merged.
std::vector<point> symmetric_hull(std::vector<point> given, std::size_t symmetric = 0) {
  const auto before = [](const point& a, const point& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  };
  const std::size_t n = given.size();
  std::sort(given.begin() + static_cast<std::ptrdiff_t>(symmetric), given.end(), before);
  std::size_t top = 0;
  for (std::size_t k = 1; k < symmetric; ++k)
    if (before(given[top], given[k])) top = k;
  std::vector<point> old_hull, fresh, pts(2 * n - symmetric);
  old_hull.reserve(symmetric), fresh.reserve(2 * (n - symmetric));
  const auto upto = [&](std::size_t k) { return given.begin() + static_cast<std::ptrdiff_t>(k); };
  if (symmetric > 0)
    std::merge(upto(0), upto(top + 1), std::make_reverse_iterator(upto(symmetric)),
               std::make_reverse_iterator(upto(top + 1)), std::back_inserter(old_hull), before);
  std::vector<point> mirrored;
  mirrored.reserve(n - symmetric);
  for (std::size_t k = n; k-- > symmetric;) mirrored.push_back({-given[k].x, -given[k].y});
  std::merge(upto(symmetric), given.end(), mirrored.begin(), mirrored.end(),
             std::back_inserter(fresh), before);
  std::merge(old_hull.begin(), old_hull.end(), fresh.begin(), fresh.end(), pts.begin(), before);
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

// A symmetric convex polygon about the origin (a symmetric hull's vertices), for telling at
// little cost that a point lies inside it: the point's direction picks the one edge it faces (from
// a table of sectors of direction), and one cross product tells which side of that edge it is
// on. Most of a trajectory lies inside the hull of its extremes, so nearly every point is set
// aside here rather than sorted into a hull again.
class polygon {
 public:
  // Made again for another hull, in place (its tables are kept from one fold to the next).
  void assign(const std::vector<point>& hull) {
    v_.clear(), turns_.clear();
    sectors_ = 8;
    inner_sq_ = 0.0, inv_inner_ = 0.0;
    // A hull flat along a line (or a point) holds no point strictly: nothing is set aside.
    if (hull.size() < 3) return;
    std::size_t first = 0;
    for (std::size_t k = 1; k < hull.size(); ++k)
      if (turn_of(hull[k]) < turn_of(hull[first])) first = k;
    for (std::size_t k = 0; k < hull.size(); ++k) {
      v_.push_back(hull[(first + k) % hull.size()]);
      turns_.push_back(turn_of(v_.back()));
    }
    for (std::size_t k = 1; k < turns_.size(); ++k)
      if (!(turns_[k] > turns_[k - 1])) {
        v_.clear(), turns_.clear();  // the origin not strictly inside: no test
        return;
      }
    // Where to start looking for a direction's edge: the first vertex past each sector's start.
    // About two sectors a vertex: each then holds a vertex or two, and the table costs little
    // to make for the small hulls of most periods.
    while (sectors_ < max_sectors && sectors_ < 2 * v_.size()) sectors_ *= 2;
    for (std::size_t s = 0, b = 0; s < sectors_; ++s) {
      const double from = 4.0 * static_cast<double>(s) / static_cast<double>(sectors_);
      while (b < turns_.size() && turns_[b] <= from) ++b;
      first_[s] = b;
    }
    // The circle inside every edge's line (a little inside, for rounding): a point within it is
    // inside at the cost of its length.
    double least = INFINITY;
    for (std::size_t k = 0; k < v_.size(); ++k) {
      const point& p0 = v_[k];
      const point& p1 = v_[k + 1 == v_.size() ? 0 : k + 1];
      const double cross = p0.x * p1.y - p0.y * p1.x;
      const double dx = p1.x - p0.x, dy = p1.y - p0.y;
      least = std::min(least, cross * cross / (dx * dx + dy * dy));
    }
    inner_sq_ = (1.0 - 1e-9) * least;
    inv_inner_ = 1.0 / std::sqrt(inner_sq_);
  }
  // The square of a radius within which every point is inside (0 where there is no test).
  double inner_sq() const { return inner_sq_; }
  // True only where every point within `by` of q is inside: q inside the polygon shrunk by the
  // share `by` is of the inner radius (the polygon holds that circle, and is convex).
  bool holds_deep(point q, double by) const {
    if (!(inner_sq_ > 0.0)) return false;
    const double shrink = 1.0 - (by * inv_inner_ + 1e-12);
    if (!(shrink > 0.0)) return false;
    return holds(q, shrink);
  }
  // True only where q is inside the polygon or on its edge; with `shrink` (0 to 1), inside the
  // polygon shrunk by that factor about the origin (q / shrink inside the polygon, as tested here
  // without the divisions).
  bool holds(point q, double shrink = 1.0) const {
    if (v_.empty()) return false;
    if (q.x * q.x + q.y * q.y <= shrink * shrink * inner_sq_) return true;
    const double t = turn_of(q);
    const std::size_t n = v_.size();
    const double at = t * (static_cast<double>(sectors_) / 4.0);
    std::size_t b =
        first_[at < static_cast<double>(sectors_) ? static_cast<std::size_t>(at) : sectors_ - 1];
    while (b < n && turns_[b] <= t) ++b;
    const point& p0 = v_[b == 0 ? n - 1 : b - 1];
    const point& p1 = v_[b == n ? 0 : b];
    return (p1.x - p0.x) * (q.y - shrink * p0.y) - (p1.y - p0.y) * (q.x - shrink * p0.x) >= 0.0;
  }

 private:
  // A number that grows with the direction's angle from 0 to a full turn (0 to 4), without the
  // cost of atan2.
  static double turn_of(point p) {
    const double ax = std::fabs(p.x), ay = std::fabs(p.y), sum = ax + ay;
    if (!(sum > 0.0)) return 0.0;
    if (p.y >= 0.0) return p.x >= 0.0 ? p.y / sum : 2.0 - p.y / sum;
    return p.x < 0.0 ? 2.0 + ay / sum : 4.0 - ay / sum;
  }

  static constexpr std::size_t max_sectors = 256;
  std::size_t sectors_ = 8;
  std::vector<point> v_;
  std::vector<double> turns_;
  std::size_t first_[max_sectors] = {};
  double inner_sq_ = 0.0, inv_inner_ = 0.0;
};

// The peak at each of the 180 angles over a set of points: the vertices of a symmetric hull,
// counter-clockwise. The vertex furthest along a direction moves forward round the hull as the
// direction turns, so one walk round it serves every angle; where the hull is flat (two
// vertices or fewer) each angle takes every vertex.
std::vector<double> peaks_at_angles(const angle_table& t, const std::vector<point>& hull) {
  std::vector<double> out(rotd_angles, 0.0);
  const std::size_t n = hull.size();
  if (n >= 3) {
    auto along = [&](std::size_t k, std::size_t i) {
      return t.c[k] * hull[i].x + t.s[k] * hull[i].y;
    };
    std::size_t at = 0;
    for (std::size_t i = 1; i < n; ++i)
      if (along(0, i) > along(0, at)) at = i;
    for (std::size_t k = 0; k < rotd_angles; ++k) {
      for (std::size_t steps = 0; steps < n; ++steps) {
        const std::size_t next = at + 1 == n ? 0 : at + 1;
        if (!(along(k, next) > along(k, at))) break;
        at = next;
      }
      // The hull holds each vertex's mirror image: the largest projection is the largest |.|.
      out[k] = std::fabs(along(k, at));
    }
    return out;
  }
  for (std::size_t k = 0; k < rotd_angles; ++k) {
    double m = 0.0;
    for (const point& p : hull) m = std::max(m, std::fabs(t.c[k] * p.x + t.s[k] * p.y));
    out[k] = m;
  }
  return out;
}

// The most parts an interval of the pair is cut into (pair_hull::interval()).
constexpr std::size_t most_parts = 4096;

// A growing set of points kept as the symmetric hull of those seen so far and the points since:
// a point inside the hull as last folded, or no longer than the floor, cannot be a vertex and is
// set aside. The points gathered are folded into the hull whenever they pile up, so that they
// stay bounded by a block's.
class kept_hull {
 public:
  void keep(point q) {
    if (!(q.x * q.x + q.y * q.y > floor_sq_)) return;
    if (inside_.holds(q)) return;
    pts_.push_back(q);
    if (pts_.size() >= fold_at_) fold();
  }
  // Kept whatever it is (the hull holds it at the next fold).
  void add(point q) { pts_.push_back(q); }
  // Folded often while the hull is small (the trajectory grows with the shaking), so that the
  // polygon soon sets most points aside; then each time the points pending reach twice the hull,
  // and no more than a block's and a look's worth.
  void fold() {
    pts_ = symmetric_hull(std::move(pts_), hull_size_);
    hull_size_ = pts_.size();
    inside_.assign(pts_);
    fold_at_ = hull_size_ + std::min(most_pending, std::max(first_fold, 2 * hull_size_));
  }
  // The vertices, after fold().
  const std::vector<point>& vertices() const { return pts_; }
  const polygon& inside() const { return inside_; }
  void set_floor(double floor) { floor_sq_ = floor * floor; }
  // A point no longer than this is set aside by keep() whatever its direction.
  double reject_sq() const { return std::max(floor_sq_, inside_.inner_sq()); }
  // The 180 angles' peaks over every point kept.
  std::vector<double> peaks(const angle_table& table) const {
    return peaks_at_angles(table, symmetric_hull(pts_, hull_size_));
  }

 private:
  static constexpr std::size_t first_fold = 64, most_pending = 2 * run::block_samples + most_parts;
  std::vector<point> pts_;
  std::size_t hull_size_ = 0;  // pts_ begins with the hull as last folded
  polygon inside_;             // the hull as last folded
  std::size_t fold_at_ = first_fold;
  double floor_sq_ = 0.0;
};

// The states of both inputs at one sample.
struct pair_state {
  double u1 = 0.0, v1 = 0.0, u2 = 0.0, v2 = 0.0;
};

pair_state state_at(const run::series& c1, const run::series& c2, std::size_t row,
                    std::size_t lane) {
  return {run::u_at(c1.kept(), row, lane), run::v_at(c1.kept(), row, lane),
          run::u_at(c2.kept(), row, lane), run::v_at(c2.kept(), row, lane)};
}

// One period's trajectory of the pair and the convex hull of the points that may bear on its
// peaks (see rotd_values). It is built in sweeps of the chain over the series, the hull's
// vertices standing for every point already seen, so that it holds no more than a block's points
// at a time. The hull of the record's extremes gives the floor under every angle's peak that the
// intervals are held to; the samples outside it, the points inside intervals, each component's
// exact peak and the free motion after the end join it after.
class pair_hull {
 public:
  pair_hull(const oscillator& o, const angle_table& table) : o_(o), table_(table) {}

  // A point of the trajectory; a point kept whatever it is (each component's exact peak, a point
  // between samples as often as not).
  void sample(point q) { hull_.keep(q); }
  void add(point q) { hull_.add(q); }
  double floor() const { return floor_; }
  // How far a chord may stray from the curve.
  double tolerated() const { return rotd_tolerance * precision(); }
  // A point no longer than this is set aside by sample() whatever its direction.
  double reject_sq() const { return hull_.reject_sq(); }
  // The hull of the record's extremes: the least of its peaks over the angles is a floor under
  // the samples' (which the hull of them all holds), and spares most intervals the look inside
  // below.
  void sampled() {
    hull_.fold();
    const std::vector<double> sampled = peaks_at_angles(table_, hull_.vertices());
    floor_ = std::max(floor_, *std::min_element(sampled.begin(), sampled.end()));
    hull_.set_floor(floor_);
    largest_ = std::max(largest_, *std::max_element(sampled.begin(), sampled.end()));
  }

  // The second sweep: inside interval j, from state s at sample j to the point `next` at j + 1,
  // where its points could pass the floor. There each component is a damped sinusoid of
  // amplitude A plus a linear part, so |u''| <= omega^2 A and the pair bends by at most
  // omega^2 hypot(A1, A2): points every h leave chords that stray from the curve by at most
  // h^2 bend / 8, and h is chosen to make that rotd_tolerance of the floor. Parts come in powers
  // of two, so that few steps need making.
  void interval(const pair_state& s, point next, double a0, double a1, double b0, double b1,
                double moved) {
    if (!(floor_ > 0.0)) return;
    const oscillator& o = o_;
    const double energy = o.w_sq(s.u1, s.v1) + o.w_sq(s.u2, s.v2);
    if (!o.may_exceed(energy, moved, floor_)) return;
    const double w = o.omega(), dt = o.look().dt();
    // The pair's curve bends by at most |g| + omega^2 W / omega_d (oscillator::bends_of, with
    // the pair's lengths): a curve near its chord and under the floor is passed over before its
    // closed forms are made.
    const double g_most = std::max(std::sqrt(a0 * a0 + b0 * b0), std::sqrt(a1 * a1 + b1 * b1));
    const double near = o.bends_of((std::sqrt(energy) + moved) / o.look().omega_d(), g_most, 0.0).u;
    if (!(run::chord_reach(std::sqrt(s.u1 * s.u1 + s.u2 * s.u2),
                           std::sqrt(next.x * next.x + next.y * next.y), near, dt) > floor_))
      return;
    // Nor is one whose chord strays from it by no more than the tolerance: its ends, samples, are
    // in the hull already.
    const double strays = 0.125 * dt * dt * near;
    if (!(strays > tolerated())) return;
    // Nor one whose chord lies that far inside the hull, ends and all.
    if (hull_.inside().holds_deep({s.u1, s.u2}, strays) && hull_.inside().holds_deep(next, strays))
      return;
    auto length = [](double x, double y) { return std::sqrt(x * x + y * y); };
    auto amplitude = [&](const form& f) { return length(f.w.p, f.w.q); };
    auto linear = [&](const form& f) {
      return std::max(std::fabs(f.c0), std::fabs(f.c0 + f.c1 * dt));
    };
    const form s1 = o.look().swing_of(s.u1, s.v1, a0, a1).u;
    const form s2 = o.look().swing_of(s.u2, s.v2, b0, b1).u;
    const double l1 = amplitude(s1), l2 = amplitude(s2);
    const double bend = w * w * length(l1, l2);
    // The curve stays within dt^2 bend / 8 of the chord between the samples.
    const double reach =
        std::min(length(l1 + linear(s1), l2 + linear(s2)),
                 std::max(length(s.u1, s.u2), length(next.x, next.y)) + dt * dt * bend / 8.0);
    if (!(reach > floor_)) return;
    const double wanted = std::ceil(dt / std::sqrt(8.0 * rotd_tolerance * precision() / bend));
    std::size_t parts = 1, level = 0;
    while (static_cast<double>(parts) < wanted && parts < most_parts) parts *= 2, ++level;
    if (parts == 1) return;
    if (!have_[level]) made_[level] = exact_step(w, o.damping(), dt / static_cast<double>(parts));
    have_[level] = true;
    const step& f = made_[level];
    const double r = 1.0 / static_cast<double>(parts);
    const double da = a1 - a0, db = b1 - b0;
    double x1 = s.u1, y1 = s.v1, x2 = s.u2, y2 = s.v2;
    for (std::size_t k = 1; k < parts; ++k) {
      // The input at the part's ends, linear across the interval.
      const double r0 = static_cast<double>(k - 1) * r, r1 = static_cast<double>(k) * r;
      const double e0 = a0 + da * r0, e1 = a0 + da * r1, q0 = b0 + db * r0, q1 = b0 + db * r1;
      const double n1 = (f.uu * x1 + f.uv * y1) + (f.ug0 * e0 + f.ug1 * e1);
      const double m1 = (f.vu * x1 + f.vv * y1) + (f.vg0 * e0 + f.vg1 * e1);
      const double n2 = (f.uu * x2 + f.uv * y2) + (f.ug0 * q0 + f.ug1 * q1);
      const double m2 = (f.vu * x2 + f.vv * y2) + (f.vg0 * q0 + f.vg1 * q1);
      x1 = n1, y1 = m1, x2 = n2, y2 = m2;
      hull_.keep({x1, x2});
    }
  }

  // The free motion after the end from state s, for half a damped period and one interval more:
  // every angle's first peak after the end falls inside it. Its curvature is at most
  // omega^2 |w| / omega_d, so points every h of the chord rule above follow it, however small dt
  // is.
  void free_motion(const pair_state& s) {
    if (!(floor_ > 0.0)) return;
    const oscillator& o = o_;
    const double w = o.omega(), wd = o.look().omega_d();
    const double start = o.w_sq(s.u1, s.v1) + o.w_sq(s.u2, s.v2);
    if (!o.may_exceed(start, 0.0, floor_)) return;
    const double span = pi / wd + o.look().dt();
    const double h =
        std::sqrt(8.0 * rotd_tolerance * precision() / (w * w * std::sqrt(start) / wd));
    const double wanted = std::ceil(span / h);
    const std::size_t points = wanted < 100000.0 ? static_cast<std::size_t>(wanted) : 100000;
    const step f = exact_step(w, o.damping(), span / static_cast<double>(points));
    double x1 = s.u1, y1 = s.v1, x2 = s.u2, y2 = s.v2;
    for (std::size_t k = 0; k < points; ++k) {
      const double n1 = f.uu * x1 + f.uv * y1, m1 = f.vu * x1 + f.vv * y1;
      const double n2 = f.uu * x2 + f.uv * y2, m2 = f.vu * x2 + f.vv * y2;
      x1 = n1, y1 = m1, x2 = n2, y2 = m2;
      hull_.keep({x1, x2});
    }
  }

  // The 180 angles' peaks.
  std::vector<double> peaks() const { return hull_.peaks(table_); }

 private:
  // What the chords are held to: the smallest peak, or a share of the largest where the smallest
  // is far below it. A pair moving nearly along one line has a smallest peak near 0, and holding
  // chords to that cut every interval into thousands of parts (minutes for a 400-sample pair).
  double precision() const { return std::max(floor_, rotd_least_share * largest_); }

  const oscillator& o_;
  const angle_table& table_;
  kept_hull hull_;
  double floor_ = 0.0;
  double largest_ = 0.0;  // the largest peak over the angles so far
  step made_[13];
  bool have_[13] = {};
};

// Each lane's points furthest along x, y, x + y and x - y (in size, the hull being its own mirror
// image) in each window of `window` samples, among the samples whose index is a multiple of
// `stride`: points near the extremes, which start the hull, at a fraction of the cost. The windows
// are fixed on the record, not on the blocks the chain runs in, so the points are the same
// whatever the blocks.
class extremes {
 public:
  static constexpr std::size_t stride = 8, window = 256;
  // The rows from .. rows - 1 of a block whose row 0 is sample `first`: f(lane, point) for each
  // point of each window that ends among them.
  template <class F>
  void see(const double* kept1, const double* kept2, std::size_t first, std::size_t from,
           std::size_t rows, F&& f) {
    for (std::size_t r = from; r < rows;) {
      const std::size_t j = first + r, next = (j / window + 1) * window;
      const std::size_t stop = std::min(rows, r + (next - j));
      take(kept1, kept2, r + (stride - j % stride) % stride, stop);
      if (first + stop == next) give(f);
      r = stop;
    }
  }
  // The window that the record's last sample leaves open.
  template <class F>
  void end(F&& f) {
    give(f);
  }

 private:
  // Rows from, from + stride, ... below stop: a lane at a time, its extremes held in registers.
  void take(const double* kept1, const double* kept2, std::size_t from, std::size_t stop) {
    if (from >= stop) return;
    for (std::size_t k = 0; k < chain_width; ++k) {
      double best[4], xs[4], ys[4];
      for (std::size_t d = 0; d < 4; ++d)
        best[d] = best_[d][k], xs[d] = xs_[d][k], ys[d] = ys_[d][k];
      for (std::size_t q = from; q < stop; q += stride) {
        const double x = kept1[2 * q * chain_width + k], y = kept2[2 * q * chain_width + k];
        const double along[4] = {std::fabs(x), std::fabs(y), std::fabs(x + y), std::fabs(x - y)};
        for (std::size_t d = 0; d < 4; ++d) {
          const bool further = along[d] > best[d];
          best[d] = further ? along[d] : best[d];
          xs[d] = further ? x : xs[d];
          ys[d] = further ? y : ys[d];
        }
      }
      for (std::size_t d = 0; d < 4; ++d)
        best_[d][k] = best[d], xs_[d][k] = xs[d], ys_[d][k] = ys[d];
    }
  }
  template <class F>
  void give(F&& f) {
    for (std::size_t k = 0; k < chain_width; ++k)
      for (std::size_t d = 0; d < 4; ++d)
        if (best_[d][k] > 0.0) f(k, point{xs_[d][k], ys_[d][k]}), best_[d][k] = 0.0;
  }
  double best_[4][chain_width] = {}, xs_[4][chain_width] = {}, ys_[4][chain_width] = {};
};

// The lanes of kept row r whose point (u of each input) is longer than reject[lane] in square.
unsigned outside(const double* kept1, const double* kept2, std::size_t r, const double* reject) {
  const double* u1 = kept1 + 2 * r * chain_width;
  const double* u2 = kept2 + 2 * r * chain_width;
  unsigned lanes = 0;
#if defined(__SSE2__)
  for (std::size_t k = 0; k < chain_width; k += 2) {
    const __m128d x = _mm_loadu_pd(u1 + k), y = _mm_loadu_pd(u2 + k);
    const __m128d len = _mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y));
    lanes |= static_cast<unsigned>(_mm_movemask_pd(_mm_cmpgt_pd(len, _mm_loadu_pd(reject + k))))
             << k;
  }
#else
  for (std::size_t k = 0; k < chain_width; ++k)
    if (u1[k] * u1[k] + u2[k] * u2[k] > reject[k]) lanes |= 1u << k;
#endif
  return lanes;
}

// The lanes of kept row r whose pair's amplitude bound may pass the floor over the interval that
// follows (moving |w| by at most `moved`): interval()'s first test, the same operations on a row
// of lanes at once.
unsigned swinging(const chain_lanes& l, const double* kept1, const double* kept2, std::size_t r,
                  double moved, const double* floors) {
  const double* u1 = kept1 + 2 * r * chain_width;
  const double* u2 = kept2 + 2 * r * chain_width;
  unsigned lanes = 0;
#if defined(__SSE2__)
  const __m128d zero = _mm_setzero_pd(), by = _mm_set1_pd(moved);
  auto w_sq = [](__m128d d, __m128d z, __m128d u, __m128d v) {
    const __m128d a = _mm_mul_pd(d, u), b = _mm_add_pd(v, _mm_mul_pd(z, u));
    return _mm_add_pd(_mm_mul_pd(a, a), _mm_mul_pd(b, b));
  };
  for (std::size_t k = 0; k < chain_width; k += 2) {
    const __m128d d = _mm_loadu_pd(l.wd + k), z = _mm_loadu_pd(l.zw + k);
    const __m128d energy =
        _mm_add_pd(w_sq(d, z, _mm_loadu_pd(u1 + k), _mm_loadu_pd(u1 + chain_width + k)),
                   w_sq(d, z, _mm_loadu_pd(u2 + k), _mm_loadu_pd(u2 + chain_width + k)));
    const __m128d room = _mm_sub_pd(_mm_mul_pd(_mm_loadu_pd(floors + k), d), by);
    const __m128d held =
        _mm_and_pd(_mm_cmpgt_pd(room, zero), _mm_cmplt_pd(energy, _mm_mul_pd(room, room)));
    lanes |= static_cast<unsigned>(_mm_movemask_pd(held) ^ 3) << k;
  }
#else
  for (std::size_t k = 0; k < chain_width; ++k) {
    auto w_sq = [&](double u, double v) {
      const double a = l.wd[k] * u, b = v + l.zw[k] * u;
      return a * a + b * b;
    };
    const double energy = w_sq(u1[k], u1[chain_width + k]) + w_sq(u2[k], u2[chain_width + k]);
    const double room = floors[k] * l.wd[k] - moved;
    if (!(room > 0.0 && energy < room * room)) lanes |= 1u << k;
  }
#endif
  return lanes;
}

// The lanes of kept row r whose pair may pass the floor inside the interval that follows, by the
// closed form: each component is the particular solution of its input, linear in t, plus a free
// swing of amplitude R from the difference at the start, so the pair's point is never further out
// than the longer end of its linear part plus hypot(R1, R2). Where the oscillator follows its
// input (the short periods), that is close, where the bounds of the chord are not. (A hair is
// given to rounding: a lane set aside here holds no point beyond the floor.)
unsigned transient_lanes(const chain_lanes& l, const double* kept1, const double* kept2,
                         std::size_t r, double a0, double a1, double b0, double b1,
                         const double* floors) {
  const double* u1 = kept1 + 2 * r * chain_width;
  const double* u2 = kept2 + 2 * r * chain_width;
  const double inv_dt = 1.0 / l.dt;
  const double sa = (a1 - a0) * inv_dt, sb = (b1 - b0) * inv_dt;
  constexpr double slack = 1.0 - 1e-9;
  unsigned lanes = 0;
#if defined(__SSE2__)
  auto length_sq = [](__m128d x, __m128d y) {
    return _mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y));
  };
  for (std::size_t k = 0; k < chain_width; k += 2) {
    __m128d x0, x1, r1, y0, y1, r2;
    run::swing_bound(l, u1, k, a0, sa, &x0, &x1, &r1);
    run::swing_bound(l, u2, k, b0, sb, &y0, &y1, &r2);
    const __m128d ends = _mm_sqrt_pd(_mm_max_pd(length_sq(x0, y0), length_sq(x1, y1)));
    const __m128d most = _mm_add_pd(ends, _mm_sqrt_pd(_mm_add_pd(r1, r2)));
    const __m128d floor = _mm_mul_pd(_mm_set1_pd(slack), _mm_loadu_pd(floors + k));
    lanes |= static_cast<unsigned>(_mm_movemask_pd(_mm_cmpgt_pd(most, floor))) << k;
  }
#else
  for (std::size_t k = 0; k < chain_width; ++k) {
    double x0, x1, r1, y0, y1, r2;
    run::swing_bound(l, u1, k, a0, sa, &x0, &x1, &r1);
    run::swing_bound(l, u2, k, b0, sb, &y0, &y1, &r2);
    const double ends = std::sqrt(std::max(x0 * x0 + y0 * y0, x1 * x1 + y1 * y1));
    if (ends + std::sqrt(r1 + r2) > slack * floors[k]) lanes |= 1u << k;
  }
#endif
  return lanes;
}

// A point of the pair at a spot, from the states at its sample.
point at_spot(const oscillator& o, const std::vector<double>& g1, const std::vector<double>& g2,
              const run::spot& s, const pair_state& there) {
  if (s.t == 0.0) return {there.u1, there.u2};
  const inside& look = o.look();
  return {look.at(run::swing_at(o, g1, there.u1, there.v1, s.sample).u, s.t),
          look.at(run::swing_at(o, g2, there.u2, there.v2, s.sample).u, s.t)};
}

// The length of the pair of inputs at each sample.
std::vector<double> lengths_of(const std::vector<double>& g1, const std::vector<double>& g2) {
  std::vector<double> out(g1.size());
  for (std::size_t j = 0; j < g1.size(); ++j) out[j] = std::sqrt(g1[j] * g1[j] + g2[j] * g2[j]);
  return out;
}

// The pair's input over each block, as the second sweep takes it: the largest length of the pair
// of inputs and the largest dt (|g(j)| + |g(j + 1)|) / 2 over its intervals, |g| that length.
std::vector<run::input_note> pair_notes(const std::vector<double>& lengths, std::size_t block,
                                        double dt) {
  std::vector<run::input_note> out;
  run::blocks(lengths.size(), block, [&](std::size_t first, std::size_t rows) {
    run::input_note n;
    for (std::size_t j = first; j + 1 < first + rows; ++j) {
      n.g_most = std::max(n.g_most, std::max(lengths[j], lengths[j + 1]));
      n.moved_most = std::max(n.moved_most, 0.5 * dt * (lengths[j] + lengths[j + 1]));
    }
    out.push_back(n);
  });
  return out;
}

// Where the pair may need points inside the intervals of a block: interval()'s chord and
// tolerance tests from the block's largest values (the square root of the pair's w_sq is at most
// the sum of the components' omega_d |u| + |u' + zeta omega u|), with room to spare for rounding.
// Sets reach[k] to a square length that one end of such an interval must pass (infinity for a
// lane that needs none), and gives the lanes that may need any.
unsigned pair_reach(const run::group& made, const run::block_note& b1, const run::block_note& b2,
                    const run::input_note& in, const std::vector<pair_hull>& hulls, double* reach) {
  const chain_lanes& l = made.lanes();
  constexpr double spare = 1.0 + 1e-9;
  unsigned lanes = 0;
  for (std::size_t k = 0; k < chain_width; ++k) {
    reach[k] = INFINITY;
    if (k >= hulls.size()) continue;
    const double root = l.wd[k] * (b1.most_u[k] + b2.most_u[k]) + b1.most_b[k] + b2.most_b[k];
    const double near = in.g_most + l.w2[k] * ((root + in.moved_most) * l.inv_wd[k]);
    const double strays = spare * l.eighth_dt_sq * near;
    if (!(strays > hulls[k].tolerated())) continue;
    const double left = (hulls[k].floor() - strays) / spare;
    reach[k] = left > 0.0 ? (1.0 - 1e-9) * left * left : -1.0;
    const double ends = b1.most_u[k] * b1.most_u[k] + b2.most_u[k] * b2.most_u[k];
    if (ends > reach[k]) lanes |= 1u << k;
  }
  return lanes;
}

// The 180 angles' peaks of each period of a group: see rotd_values. Two sweeps of the chain over
// the pair, each block's states dropped before the next block's: the first finds the samples'
// peaks, the points near the record's extremes and the state at the end, and notes each block;
// the second, in the blocks where its notes let a peak rise, leave a sample outside the hull or
// let the pair's curve stray from it by more than the tolerance, each component's exact peaks,
// the samples outside the hull and the points inside the intervals.
struct group_peaks {
  std::vector<run::peaks> p1, p2;
  std::vector<std::vector<double>> at_angles;
};
group_peaks pair_peaks(const run::group& made, const std::vector<double>& g1,
                       const std::vector<double>& g2, const std::vector<run::input_note>& in1,
                       const std::vector<run::input_note>& in2, const std::vector<double>& lengths,
                       const std::vector<run::input_note>& in_pair, const angle_table& table,
                       double dt, bool after_end, std::size_t block, bool displacement_only) {
  const std::size_t size = made.size(), count = g1.size();
  run::series c1(made, g1, block), c2(made, g2, block);
  run::exact e1(made, true, displacement_only), e2(made, true, displacement_only);
  std::vector<pair_hull> hulls;
  hulls.reserve(size);
  for (std::size_t k = 0; k < size; ++k) hulls.emplace_back(made.at(k), table);
  const unsigned all = (1u << size) - 1u;
  alignas(32) double reject[chain_width] = {};
  // The states of both inputs where each has its peak of |u|.
  pair_state there1[chain_width], there2[chain_width];
  auto locate = [&](std::size_t first, std::size_t rows) {
    for (std::size_t k = 0; k < size; ++k) {
      const std::size_t at1 = e1.values()[k].sd_at.sample, at2 = e2.values()[k].sd_at.sample;
      if (at1 >= first && at1 < first + rows) there1[k] = state_at(c1, c2, at1 - first, k);
      if (at2 >= first && at2 < first + rows) there2[k] = state_at(c1, c2, at2 - first, k);
    }
  };
  constexpr std::size_t short_record = 4 * extremes::window;
  std::vector<run::block_note> notes1, notes2;
  // Each lane's points near the extremes of each window of the record along four directions
  // (Akl & Toussaint).
  std::vector<std::vector<point>> seeds(size);
  extremes near_extremes;
  const auto seed = [&](std::size_t k, point q) {
    if (k < size) seeds[k].push_back(q);
  };
  run::blocks(count, block, [&](std::size_t first, std::size_t rows) {
    notes1.push_back(run::noted_run(&c1, first, rows));
    notes2.push_back(run::noted_run(&c2, first, rows));
    e1.sampled(first, rows, c1.kept(), notes1.back().most_u);
    e2.sampled(first, rows, c2.kept(), notes2.back().most_u);
    locate(first, rows);
    // A short record's samples are few and all seed the hull: its floor is then the samples'
    // own, not that of a handful of points along a line.
    if (count <= short_record) {
      for (std::size_t r = first == 0 ? 0 : 1; r < rows; ++r)
        for (std::size_t k = 0; k < size; ++k)
          seed(k, {run::u_at(c1.kept(), r, k), run::u_at(c2.kept(), r, k)});
      return;
    }
    near_extremes.see(c1.kept(), c2.kept(), first, first == 0 ? 0 : 1, rows, seed);
  });
  near_extremes.end(seed);
  const chain_state end1 = c1.state(), end2 = c2.state();
  e1.ended(end1, count, after_end);
  e2.ended(end2, count, after_end);
  // The hull of the whole record's extremes holds nearly every sample before any is looked at,
  // and its smallest peak over the angles is a floor under the samples' (their hull holds it):
  // the intervals are held to that floor, and the samples outside the hull join it in the second
  // sweep, block by block.
  for (std::size_t k = 0; k < size; ++k) {
    for (const point& q : seeds[k]) hulls[k].sample(q);
    hulls[k].sampled();
    reject[k] = hulls[k].reject_sq();
  }
  alignas(32) double floors[chain_width] = {};
  for (std::size_t k = 0; k < size; ++k) floors[k] = hulls[k].floor();
  // Each component's exact peaks and the pair's points inside the intervals, in the blocks that
  // may hold any.
  std::size_t at = 0;
  run::blocks(count, block, [&](std::size_t first, std::size_t rows) {
    const run::block_note &b1 = notes1[at], &b2 = notes2[at];
    alignas(32) double reach[chain_width];
    const unsigned pair = pair_reach(made, b1, b2, in_pair[at], hulls, reach) & all;
    const unsigned sd1 = e1.may_rise(b1, in1[at]), sd2 = e2.may_rise(b2, in2[at]);
    ++at;
    // Lanes whose block lies within the circle that their hull sets aside give it no sample.
    unsigned open = 0;
    for (std::size_t k = 0; k < size; ++k) {
      const double u1 = b1.most_u[k], u2 = b2.most_u[k];
      if ((1.0 - 1e-9) * (u1 * u1 + u2 * u2) > reject[k]) open |= 1u << k;
    }
    if ((pair | sd1 | sd2 | open) == 0) return;
    // A component whose peak cannot rise in the block runs without the watch, for the pair.
    const auto again = [&](run::series& c, const run::block_note& b, run::exact& e, unsigned sd,
                           const std::vector<double>& g) {
      c.resume(b.start);
      if (sd == 0) {
        c.run(first, rows);
        return;
      }
      c.run(first, rows, e.watch());
      e.inside_rows(first, rows, c.kept(), c.looks(), g);
    };
    again(c1, b1, e1, sd1, g1);
    again(c2, b2, e2, sd2, g2);
    locate(first, rows);
    // The block's samples outside the hull, a row's lanes measured against it at once. Its first
    // sample is its predecessor's last: seen there, or inside the circle set aside.
    for (std::size_t r = first == 0 ? 0 : 1; open != 0 && r < rows; ++r) {
      for (unsigned lanes = outside(c1.kept(), c2.kept(), r, reject) & open; lanes != 0;
           lanes &= lanes - 1) {
        const auto k = static_cast<std::size_t>(__builtin_ctz(lanes));
        hulls[k].sample({run::u_at(c1.kept(), r, k), run::u_at(c2.kept(), r, k)});
        reject[k] = hulls[k].reject_sq();
      }
    }
    if (pair == 0) return;
    // An interval is looked into where one of its ends passes the lane's reach.
    unsigned ahead = outside(c1.kept(), c2.kept(), 0, reach) & pair;
    for (std::size_t r = 0; r + 1 < rows; ++r) {
      const unsigned next = outside(c1.kept(), c2.kept(), r + 1, reach) & pair;
      unsigned lanes = ahead | next;
      ahead = next;
      if (lanes == 0) continue;
      const std::size_t j = first + r;
      const double moved = 0.5 * dt * (lengths[j] + lengths[j + 1]);
      lanes &= swinging(made.lanes(), c1.kept(), c2.kept(), r, moved, floors);
      if (lanes != 0)
        lanes &= transient_lanes(made.lanes(), c1.kept(), c2.kept(), r, g1[j], g1[j + 1], g2[j],
                                 g2[j + 1], floors);
      for (; lanes != 0; lanes &= lanes - 1) {
        const auto k = static_cast<std::size_t>(__builtin_ctz(lanes));
        hulls[k].interval(state_at(c1, c2, r, k),
                          {run::u_at(c1.kept(), r + 1, k), run::u_at(c2.kept(), r + 1, k)}, g1[j],
                          g1[j + 1], g2[j], g2[j + 1], moved);
      }
    }
  });
  group_peaks out{e1.values(), e2.values(), {}};
  if (count == 0) {
    out.at_angles.assign(size, std::vector<double>(rotd_angles, 0.0));
    return out;
  }
  // Each component's exact peak, a point between samples as often as not.
  for (std::size_t k = 0; k < size; ++k) {
    const oscillator& o = made.at(k);
    hulls[k].add(at_spot(o, g1, g2, out.p1[k].sd_at, there1[k]));
    hulls[k].add(at_spot(o, g1, g2, out.p2[k].sd_at, there2[k]));
  }
  for (std::size_t k = 0; k < size; ++k) {
    if (after_end) hulls[k].free_motion({end1.u[k], end1.v[k], end2.u[k], end2.v[k]});
    out.at_angles.push_back(hulls[k].peaks());
  }
  return out;
}

// The 180 angles' peaks over the points of a pair of series: read off their symmetric hull. Series
// of an extreme size are scaled by a power of two first (exactly), so that the squares and cross
// products of the hull neither overflow nor vanish; the peaks are scaled back.
template <class T>
std::vector<double> series_peaks(const T* h1, const T* h2, std::size_t count,
                                 const angle_table& table) {
  const auto x = [&](std::size_t j) { return finite_or_zero(static_cast<double>(h1[j])); };
  const auto y = [&](std::size_t j) { return finite_or_zero(static_cast<double>(h2[j])); };
  double most = 0.0;
  for (std::size_t j = 0; j < count; ++j)
    most = std::max(most, std::max(std::fabs(x(j)), std::fabs(y(j))));
  const int shift = most > 0.0 && (most > 0x1p400 || most < 0x1p-400) ? -std::ilogb(most) : 0;
  const double scale = std::ldexp(1.0, shift);
  kept_hull hull;
  double reject = 0.0;
  for (std::size_t j = 0; j < count; ++j) {
    const point q{scale * x(j), scale * y(j)};
    if (q.x * q.x + q.y * q.y > reject) {
      hull.keep(q);
      reject = hull.reject_sq();
    }
  }
  std::vector<double> peaks = hull.peaks(table);
  for (double& p : peaks) p = std::ldexp(p, -shift);
  return peaks;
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

struct run::rotd_run::state {
  angle_table table;
  std::vector<double> asked, g1, g2, lengths;
  std::vector<input_note> in1, in2, in_pair;
  double damping, dt;
  bool after_end, displacement_only;
  std::size_t block;
  rotd_values out;
};

run::rotd_run::rotd_run(samples h1, samples h2, double dt, samples periods, double damping,
                        samples percentiles, bool after_end, std::size_t block,
                        bool displacement_only) {
  require_pair(h1, h2);
  require(check_dt(dt));
  require(check_periods(periods));
  require(check_damping(damping));
  require(check_percentiles(percentiles));
  s_ = std::make_unique<state>();
  state& s = *s_;
  const std::size_t n = periods.size();
  rotd_values& out = s.out;
  for (std::size_t k = 0; k < n; ++k) s.asked.push_back(periods[k]);
  out.periods = s.asked;
  for (std::size_t i = 0; i < percentiles.size(); ++i) out.percentiles.push_back(percentiles[i]);
  out.psa.assign(percentiles.size(), std::vector<double>(n));
  out.rotd100_angle.assign(n, 0.0);
  for (spectrum_values* v : {&out.spectrum1, &out.spectrum2})
    for (auto* c : {&v->periods, &v->sd, &v->sv, &v->sa, &v->psa, &v->psv}) c->resize(n);
  s.g1 = extended(h1, after_end), s.g2 = extended(h2, after_end);
  s.lengths = lengths_of(s.g1, s.g2);
  s.in1 = input_notes(s.g1, block, dt), s.in2 = input_notes(s.g2, block, dt);
  s.in_pair = pair_notes(s.lengths, block, dt);
  s.damping = damping, s.dt = dt, s.after_end = after_end;
  s.displacement_only = displacement_only, s.block = block;
}

run::rotd_run::~rotd_run() = default;

std::size_t run::rotd_run::groups() const {
  return (s_->asked.size() + chain_width - 1) / chain_width;
}

void run::rotd_run::group(std::size_t i) {
  state& s = *s_;
  rotd_values& out = s.out;
  const std::size_t first = i * chain_width;
  const std::size_t size = std::min(chain_width, s.asked.size() - first);
  const run::group made(s.asked.data() + first, size, s.damping, s.dt, s.displacement_only);
  const group_peaks found = pair_peaks(made, s.g1, s.g2, s.in1, s.in2, s.lengths, s.in_pair,
                                       s.table, s.dt, s.after_end, s.block, s.displacement_only);
  for (std::size_t k = 0; k < size; ++k) {
    const std::size_t at = first + k;
    const oscillator& o = made.at(k);
    fill(&out.spectrum1, at, s.asked[at], o.omega(), found.p1[k]);
    fill(&out.spectrum2, at, s.asked[at], o.omega(), found.p2[k]);
    const std::vector<double>& at_angles = found.at_angles[k];
    const double w2 = o.omega() * o.omega();
    const auto largest = std::max_element(at_angles.begin(), at_angles.end());
    out.rotd100_angle[at] = static_cast<double>(largest - at_angles.begin());
    std::vector<double> sorted = at_angles;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t p = 0; p < out.percentiles.size(); ++p) {
      out.psa[p][at] = w2 * sorted_percentile(sorted, out.percentiles[p]);
      if (!std::isfinite(out.psa[p][at])) throw input_error(beyond_double(s.asked[at]));
    }
  }
}

rotd_values run::rotd_run::values() {
  rotd_values& out = s_->out;
  out.psa1 = out.spectrum1.psa;
  out.psa2 = out.spectrum2.psa;
  if (s_->displacement_only)
    for (spectrum_values* v : {&out.spectrum1, &out.spectrum2}) v->sv.clear(), v->sa.clear();
  return std::move(out);
}

rotd_values run::rotd_in_blocks(samples h1, samples h2, double dt, samples periods, double damping,
                                samples percentiles, bool after_end, std::size_t block,
                                bool displacement_only) {
  rotd_run r(h1, h2, dt, periods, damping, percentiles, after_end, block, displacement_only);
  for (std::size_t i = 0; i < r.groups(); ++i) r.group(i);
  return r.values();
}

rotd_values rotd(samples h1, samples h2, double dt, samples periods, double damping,
                 samples percentiles, bool after_end) {
  return run::rotd_in_blocks(h1, h2, dt, periods, damping, percentiles, after_end,
                             run::block_samples);
}
std::vector<double> rotd_peak(samples h1, samples h2, samples percentiles) {
  require_pair(h1, h2);
  require(check_percentiles(percentiles));
  const angle_table table;
  std::vector<double> at_angles;
  const pair same(h1, h2);
  same.visit(
      [&](const auto* a, const auto* b) { at_angles = series_peaks(a, b, h1.size(), table); });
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
