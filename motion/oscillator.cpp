// The oscillator, its response at the samples, and the response spectrum with exact peaks.
#include "motion/oscillator.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "motion/check.h"
#include "motion/run.h"

namespace motion {

// omega_ is declared before omega_d_ and inv_omega_d_, so it is set by the time they read it;
// full_ and inside_ come last and take the finished omega_. The damping's own range is not checked
// here: callers check it first.
oscillator::oscillator(double period, double damping, double dt)
    : omega_(2.0 * pi / period),
      damping_(damping),
      omega_d_(omega_ * std::sqrt(one_less_square(damping))),
      inv_omega_d_(1.0 / omega_d_),
      full_(exact_step(omega_, damping, dt)),
      inside_(omega_, damping, dt) {}

namespace run {

std::vector<double> extended(samples acceleration, bool after_end) {
  // With after_end one extra zero sample is appended, so the last real interval ramps the input
  // linearly down to ground at rest: 3 samples give g = {a0, a1, a2, 0}.
  std::vector<double> g(acceleration.size() + (after_end ? 1 : 0), 0.0);
  acceleration.visit([&](const auto* a) {
    for (std::size_t j = 0; j < acceleration.size(); ++j)
      g[j] = finite_or_zero(static_cast<double>(a[j]));
  });
  return g;
}

group::group(const double* periods, std::size_t count, double damping, double dt,
             bool displacement_only) {
  made_.reserve(count);
  for (std::size_t k = 0; k < count; ++k) made_.emplace_back(periods[k], damping, dt);
  for (std::size_t k = 0; k < chain_width; ++k) {
    // Lanes past count repeat the last oscillator, so every lane holds finite constants; count
    // must be at least 1, or count - 1 wraps around.
    const oscillator& o = made_[std::min(k, count - 1)];
    const step& f = o.full();
    lanes_.uu[k] = f.uu, lanes_.uv[k] = f.uv, lanes_.ug0[k] = f.ug0, lanes_.ug1[k] = f.ug1;
    lanes_.vu[k] = f.vu, lanes_.vv[k] = f.vv, lanes_.vg0[k] = f.vg0, lanes_.vg1[k] = f.vg1;
    lanes_.w2[k] = o.omega() * o.omega();
    lanes_.c[k] = 2.0 * o.damping() * o.omega();
    lanes_.w[k] = o.omega();
    lanes_.wd[k] = o.omega_d();
    lanes_.zw[k] = o.damping() * o.omega();
    lanes_.inv_wd[k] = o.inv_omega_d();
    lanes_.inv_w2[k] = 1.0 / (o.omega() * o.omega());
    // The dt terms are shared by every lane: eighth_dt_sq is the dt^2 / 8 of the chord bound.
    lanes_.lag[k] = 2.0 * o.damping() / (o.omega() * o.omega() * o.omega());
  }
  lanes_.half_dt = 0.5 * dt;
  lanes_.eighth_dt_sq = 0.125 * dt * dt;
  lanes_.dt = dt;
  lanes_.displacement_only = displacement_only;
}

inside::swing swing_at(const oscillator& o, const std::vector<double>& g, double u, double v,
                       std::size_t sample) {
  // Past the last sample there is no input, so both ends are 0 and the swing is the free motion.
  const bool last = sample + 1 >= g.size();
  return o.look().swing_of(u, v, last ? 0.0 : g[sample], last ? 0.0 : g[sample + 1]);
}

std::vector<input_note> input_notes(const std::vector<double>& g, std::size_t block, double dt) {
  std::vector<input_note> out;
  blocks(g.size(), block, [&](std::size_t first, std::size_t rows) {
    input_note n;
    // Per block: the largest |g| at any interval end and the largest moved(), which may_rise adds
    // to each lane's bounds without looking at single intervals.
    for (std::size_t j = first; j + 1 < first + rows; ++j) {
      n.g_most = std::max(n.g_most, std::max(std::fabs(g[j]), std::fabs(g[j + 1])));
      n.moved_most = std::max(n.moved_most, moved(g, j, dt));
    }
    out.push_back(n);
  });
  return out;
}

block_note noted_run(series* c, std::size_t first, std::size_t rows) {
  block_note b;
  // The state at the block's start is kept so that exact_peaks can resume the chain there on its
  // second pass.
  b.start = c->state();
  c->run(first, rows);
  // |u' + zeta omega u| <= |u'| + zeta omega |u|, each operation rounding upward or exactly.
  const chain_state& s = c->state();
  const chain_lanes& l = c->lanes();
  for (std::size_t k = 0; k < chain_width; ++k) {
    b.most_u[k] = s.most_u[k];
    // most_b bounds |u' + zeta omega u| over the block from the block's largest |u'| and |u|.
    b.most_b[k] = s.most_v[k] + l.zw[k] * s.most_u[k];
  }
  return b;
}

exact::exact(const group& made, bool locate, bool displacement_only)
    : made_(made), locate_(locate), displacement_only_(displacement_only), p_(made.size()) {
  watch_.displacement_only = displacement_only;
  // Below any |u|, so that the first sample is where a peak of zero is.
  for (double& b : best_) b = -1.0;
}

void exact::sampled(std::size_t first, std::size_t rows, const double* kept, const double* most_u) {
  if (!locate_) return;
  // The first sample that reaches the samples' peak of |u|: after the first strong shaking few
  // blocks hold one, and few rows of those, so a row's lanes are compared at once.
  unsigned all = 0;
  // Only lanes whose block maximum beats their best so far can change, so blocks with none return
  // before any row is read.
  for (std::size_t k = 0; k < p_.size(); ++k)
    if (most_u[k] > best_[k]) all |= 1u << k;
  if (all == 0) return;
  for (std::size_t r = 0; r < rows; ++r) {
    const double* u = kept + 2 * r * chain_width;
    unsigned higher = 0;
#if defined(__SSE2__)
    // Clearing the sign bit with andnot(-0.0, x) gives |x|; cmpgt sets one mask bit per lane, two
    // lanes per register, shifted into place by k.
    const __m128d sign = _mm_set1_pd(-0.0);
    for (std::size_t k = 0; k < chain_width; k += 2)
      higher |= static_cast<unsigned>(_mm_movemask_pd(_mm_cmpgt_pd(
                    _mm_andnot_pd(sign, _mm_loadu_pd(u + k)), _mm_loadu_pd(best_ + k))))
                << k;
#else
    for (std::size_t k = 0; k < chain_width; ++k)
      if (std::fabs(u[k]) > best_[k]) higher |= 1u << k;
#endif
    // Strictly greater, so on a tie the earliest sample keeps the peak; each set bit is visited
    // once, lowest lane first.
    for (higher &= all; higher != 0; higher &= higher - 1) {
      const auto k = static_cast<std::size_t>(__builtin_ctz(higher));
      best_[k] = std::fabs(u[k]), p_[k].sd_at = {first + r, 0.0};
    }
  }
}

namespace {

bool raise(double* peak, const inside::extreme& e) {
  // Only a strictly larger value replaces the peak, so an equal later extremum keeps the earlier
  // place, and a NaN value never raises it.
  if (e.value > *peak) {
    *peak = e.value;
    return true;
  }
  return false;
}

}  // namespace

void exact::lower(std::size_t k) {
  const double w = made_.at(k).omega();
  // Sv and Sa are turned into |u| amplitudes, since |u'| <= omega W / omega_d and |a| <= omega^2 W
  // / omega_d: Sv = 62.8 at omega 6.28 needs W / omega_d above 10.
  sv_limit_[k] = p_[k].sv / w, sa_limit_[k] = p_[k].sa / (w * w);
  watch_.sd[k] = p_[k].sd, watch_.sv[k] = p_[k].sv, watch_.sa[k] = p_[k].sa;
  // The smallest of the three is the amplitude past which some peak could still grow.
  watch_.least[k] =
      displacement_only_ ? p_[k].sd : std::min(p_[k].sd, std::min(sv_limit_[k], sa_limit_[k]));
}

unsigned exact::may_rise(const block_note& b, const input_note& in) const {
  // Lanes past the group's size are masked off; without displacement_only every lane is kept,
  // since only Sd has a block bound.
  const unsigned all = (1u << p_.size()) - 1u;
  if (!displacement_only_) return all;
  // The watch's chord bound for Sd, from the block's largest values: each operation, as the chain
  // does it, grows with its operands, so this is at least the bound of each of its intervals (the
  // hair below the peak only guards that).
  const chain_lanes& l = made_.lanes();
  unsigned lanes = 0;
  for (std::size_t k = 0; k < p_.size(); ++k) {
    // most_u is the oscillator's W / omega_d from the block's maxima, bu the u'' bound, and the
    // chord bound is the block's |u| plus dt^2 / 8 times that.
    const double most_u = b.most_u[k] + (b.most_b[k] + in.moved_most) * l.inv_wd[k];
    const double bu = in.g_most + l.w2[k] * most_u;
    if (b.most_u[k] + l.eighth_dt_sq * bu > (1.0 - 1e-12) * watch_.sd[k]) lanes |= 1u << k;
  }
  return lanes & all;
}

// An interval can raise a peak only where both bounds let it: the amplitude bound
// (oscillator::may_exceed) and the chord bound (oscillator::bends_of, chord_reach).
exact::looks exact::lane_looks(std::size_t k, std::size_t r, const double* kept,
                               const std::vector<double>& g, std::size_t j) const {
  const oscillator& o = made_.at(k);
  const double dt = o.look().dt();
  const double u = u_at(kept, r, k), v = v_at(kept, r, k);
  const double u1 = u_at(kept, r + 1, k), v1 = v_at(kept, r + 1, k);
  // moves is how far the input can move |w| in this interval, start is |w(0)|^2; both feed each
  // amplitude test.
  const double moves = moved(g, j, dt), start = o.w_sq(u, v);
  const oscillator::bends b =
      o.bends_of(o.most_u(u, v, moves), std::max(std::fabs(g[j]), std::fabs(g[j + 1])),
                 std::fabs(g[j + 1] - g[j]) / dt);
  const double w2 = made_.lanes().w2[k], c = made_.lanes().c[k];
  const peaks& p = p_[k];
  if (displacement_only_)
    return {o.may_exceed(start, moves, p.sd) && chord_reach(u, u1, b.u, dt) > p.sd, false, false};
  return {o.may_exceed(start, moves, p.sd) && chord_reach(u, u1, b.u, dt) > p.sd,
          o.may_exceed(start, moves, sv_limit_[k]) && chord_reach(v, v1, b.v, dt) > p.sv,
          o.may_exceed(start, moves, sa_limit_[k]) &&
              chord_reach(w2 * u + c * v, w2 * u1 + c * v1, b.a, dt) > p.sa};
}

void exact::ended(const chain_state& end, std::size_t count, bool after_end) {
  for (std::size_t k = 0; k < p_.size(); ++k) {
    peaks& p = p_[k];
    p.sd = end.peaks.sd[k], p.sv = end.peaks.sv[k], p.sa = end.peaks.sa[k];
    // The chain ran over the padded g, so its end state is the ground at rest; the free swing from
    // it adds its first extremum, with sd_at placed after the last sample.
    if (after_end && count > 0) {
      const oscillator& o = made_.at(k);
      const inside::swing s = o.look().swing_of(end.u[k], end.v[k], 0.0, 0.0);
      const inside::extreme e = o.look().first_free(s.u);
      if (raise(&p.sd, e)) p.sd_at = {count - 1, e.where};
      raise(&p.sv, o.look().first_free(s.v));
      raise(&p.sa, o.look().first_free(s.a));
    }
    // Every lane's watch and limits are set here before the second pass reads them.
    lower(k);
  }
}

unsigned exact::swinging_past(const double* kept, std::size_t r, double g0, double g1) const {
  const chain_lanes& l = made_.lanes();
  const double* u = kept + 2 * r * chain_width;
  // s is the input's slope in per second, as the closed form takes it.
  const double s = (g1 - g0) * (1.0 / l.dt);
  // A bound within a billionth of the peak still counts as passing, so rounding in the bound
  // cannot set aside an interval that holds the peak.
  constexpr double slack = 1.0 - 1e-9;
  unsigned lanes = 0;
#if defined(__SSE2__)
  const __m128d sign = _mm_set1_pd(-0.0);
  for (std::size_t k = 0; k < chain_width; k += 2) {
    __m128d c0, c1, swing;
    swing_bound(l, u, k, g0, s, &c0, &c1, &swing);
    const __m128d most = _mm_add_pd(_mm_max_pd(_mm_andnot_pd(sign, c0), _mm_andnot_pd(sign, c1)),
                                    _mm_sqrt_pd(swing));
    const __m128d sd = _mm_mul_pd(_mm_set1_pd(slack), _mm_loadu_pd(watch_.sd + k));
    lanes |= static_cast<unsigned>(_mm_movemask_pd(_mm_cmpgt_pd(most, sd))) << k;
  }
#else
  for (std::size_t k = 0; k < chain_width; ++k) {
    double c0, c1, swing;
    swing_bound(l, u, k, g0, s, &c0, &c1, &swing);
    // The test has inside::bound's shape: the larger linear end plus the free part's amplitude.
    if (std::max(std::fabs(c0), std::fabs(c1)) + std::sqrt(swing) > slack * watch_.sd[k])
      lanes |= 1u << k;
  }
#endif
  return lanes;
}

void exact::inside_rows(std::size_t first, std::size_t rows, const double* kept,
                        const std::uint8_t* marked, const std::vector<double>& g) {
  // A row of lanes at a time, each interval looked into only where the bounds let a peak grow.
  for (std::size_t r = 0; r + 1 < rows; ++r) {
    const std::size_t j = first + r;
    // The lanes past the group's periods repeat its last one: theirs are not looked into.
    unsigned marks = marked[r] & ((1u << p_.size()) - 1u);
    // Where only Sd is sought, the closed form's bound first sets aside, a row of lanes at once,
    // the intervals whose |u| cannot pass the peaks so far.
    if (marks != 0 && displacement_only_) marks &= swinging_past(kept, r, g[j], g[j + 1]);
    for (unsigned lanes = marks; lanes != 0; lanes &= lanes - 1) {
      const auto k = static_cast<std::size_t>(__builtin_ctz(lanes));
      const oscillator& o = made_.at(k);
      peaks& p = p_[k];
      const double u = u_at(kept, r, k), v = v_at(kept, r, k);
      const auto [sd, sv, sa] = lane_looks(k, r, kept, g, j);
      if (!(sd || sv || sa)) continue;
      const inside& look = o.look();
      const inside::swing s = look.swing_of(u, v, g[j], g[j + 1]);
      // bound() is cheap; within(), the root search, runs only where it can pass the peak.
      if (sd && look.bound(s.u) > p.sd) {
        const inside::extreme e = look.within(s.u);
        if (raise(&p.sd, e)) p.sd_at = {j, e.where};
      }
      if (!displacement_only_) {
        if (sv && look.bound(s.v) > p.sv) raise(&p.sv, look.within(s.v));
        if (sa && look.bound(s.a) > p.sa) raise(&p.sa, look.within(s.a));
      }
      // The lane's watch is lowered at once, so later rows of this block are judged against the
      // raised peaks.
      lower(k);
    }
  }
}

std::vector<peaks> exact_peaks(const group& made, const std::vector<double>& g,
                               const std::vector<input_note>& in, bool after_end, std::size_t block,
                               bool displacement_only) {
  // Two passes: the first runs every block, keeping each one's start state and maxima.
  series chain(made, g, block);
  exact found(made, false, displacement_only);
  std::vector<block_note> notes;
  blocks(g.size(), block, [&](std::size_t first, std::size_t rows) {
    notes.push_back(noted_run(&chain, first, rows));
  });
  // ended sets the sampled and after-end peaks before the second pass, so the watch starts high
  // and many blocks are skipped whole.
  found.ended(chain.state(), g.size(), after_end);
  std::size_t at = 0;
  blocks(g.size(), block, [&](std::size_t first, std::size_t rows) {
    const block_note& b = notes[at];
    // notes and in are both indexed by block, so input_notes must have used the same block size.
    if (found.may_rise(b, in[at++]) == 0) return;
    // Each block rerun starts from its kept state, so it reproduces the first pass's samples.
    chain.resume(b.start);
    chain.run(first, rows, found.watch());
    found.inside_rows(first, rows, chain.kept(), chain.looks(), g);
  });
  return found.values();
}

void fill(spectrum_values* s, std::size_t at, double period, double omega, const peaks& p) {
  s->periods[at] = period;
  s->sd[at] = p.sd;
  s->sv[at] = p.sv;
  s->sa[at] = p.sa;
  // Period 1 s gives omega about 6.283; sd 10 mm gives psv about 62.8 mm/s and psa about 394.8
  // mm/s².
  s->psa[at] = omega * omega * p.sd;
  s->psv[at] = omega * p.sd;
  // Any value that is not finite means the response went past double precision, and the whole
  // spectrum fails.
  for (const std::vector<double>* v : {&s->sd, &s->sv, &s->sa, &s->psa, &s->psv})
    if (!std::isfinite((*v)[at])) throw input_error(beyond_double(period));
}

}  // namespace run

response_values response(samples acceleration, double dt, double period, double damping) {
  require(check_dt(dt));
  if (!(std::isfinite(period) && period > 0.0))
    throw input_error("period must be a finite number of seconds above 0, not " + shown(period));
  require(check_damping(damping));
  const oscillator o(period, damping, dt);
  const step f = o.full();
  const double w2 = o.omega() * o.omega(), c = 2.0 * damping * o.omega();
  response_values r;
  const std::size_t n = acceleration.size();
  // resize fills with zeros, so the first sample holds the oscillator at rest.
  r.u.resize(n);
  r.v.resize(n);
  r.a.resize(n);
  acceleration.visit([&](const auto* g) {
    double u = 0.0, v = 0.0;
    double g0 = n > 0 ? finite_or_zero(static_cast<double>(g[0])) : 0.0;
    for (std::size_t j = 1; j < n; ++j) {
      const double g1 = finite_or_zero(static_cast<double>(g[j]));
      // u's new value waits in un because v's update still needs the old u.
      const double un = (f.uu * u + f.uv * v) + (f.ug0 * g0 + f.ug1 * g1);
      v = (f.vu * u + f.vv * v) + (f.vg0 * g0 + f.vg1 * g1);
      u = un;
      r.u[j] = u;
      r.v[j] = v;
      // a is the absolute acceleration, minus omega^2 u plus 2 zeta omega u'.
      r.a[j] = -(w2 * u + c * v);
      g0 = g1;
    }
  });
  return r;
}

struct run::spectrum_run::state {
  std::vector<double> asked, g;
  std::vector<input_note> in;
  double damping, dt;
  bool after_end, displacement_only;
  std::size_t block;
  spectrum_values out;
};

run::spectrum_run::spectrum_run(samples acceleration, double dt, samples periods, double damping,
                                bool after_end, std::size_t block, bool displacement_only) {
  require(check_dt(dt));
  require(check_periods(periods));
  require(check_damping(damping));
  s_ = std::make_unique<state>();
  const std::size_t n = periods.size();
  // The outputs are sized up front, and each group writes only its own slots, so groups never
  // touch each other's entries.
  for (auto* v :
       {&s_->out.periods, &s_->out.sd, &s_->out.sv, &s_->out.sa, &s_->out.psa, &s_->out.psv})
    v->resize(n);
  for (std::size_t k = 0; k < n; ++k) s_->asked.push_back(periods[k]);
  // The input and its block notes are made once here and shared by every group.
  s_->g = extended(acceleration, after_end);
  s_->in = input_notes(s_->g, block, dt);
  s_->damping = damping, s_->dt = dt, s_->after_end = after_end;
  s_->displacement_only = displacement_only, s_->block = block;
}

run::spectrum_run::~spectrum_run() = default;

std::size_t run::spectrum_run::groups() const {
  // Rounds up: 10 periods with a width of 4 would give 3 groups, the last holding 2.
  return (s_->asked.size() + chain_width - 1) / chain_width;
}

void run::spectrum_run::group(std::size_t i) {
  state& s = *s_;
  const std::size_t first = i * chain_width;
  // The last group may be partial; group() lanes past it repeat its last period.
  const std::size_t size = std::min(chain_width, s.asked.size() - first);
  const run::group made(s.asked.data() + first, size, s.damping, s.dt, s.displacement_only);
  const std::vector<peaks> p =
      exact_peaks(made, s.g, s.in, s.after_end, s.block, s.displacement_only);
  for (std::size_t k = 0; k < size; ++k)
    fill(&s.out, first + k, s.asked[first + k], made.at(k).omega(), p[k]);
}

spectrum_values run::spectrum_run::values() {
  // Where only Sd was sought, sv and sa were never filled in full, so they are emptied.
  if (s_->displacement_only) s_->out.sv.clear(), s_->out.sa.clear();
  // The values are moved out, so this is called once, after every group has run.
  return std::move(s_->out);
}

spectrum_values run::spectrum_in_blocks(samples acceleration, double dt, samples periods,
                                        double damping, bool after_end, std::size_t block,
                                        bool displacement_only) {
  spectrum_run r(acceleration, dt, periods, damping, after_end, block, displacement_only);
  // Every group in order on the calling thread: the same results measure() gets from its runner.
  for (std::size_t i = 0; i < r.groups(); ++i) r.group(i);
  return r.values();
}

spectrum_values spectrum(samples acceleration, double dt, samples periods, double damping,
                         bool after_end) {
  // The default block size, and the full spectrum, with sv and sa.
  return run::spectrum_in_blocks(acceleration, dt, periods, damping, after_end, run::block_samples);
}

}  // namespace motion
