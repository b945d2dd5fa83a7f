// Writes synthetic, well-formed Volume-1, -2 and -3 record files for examples, tests and timing.
//
//   generate_records KIND SAMPLES OUT_PATH [--seed N] [--dt S]   one file; KIND: v1a, v2a, v3a
//   generate_records --preset batch DIR [--seed N] [--dt S]      100 of each kind, 20000 samples
//   generate_records --preset long DIR [--seed N] [--dt S]       a .v1a and a .v2a, 240000 samples
//   generate_records --sizes DIR [--seed N] [--dt S]             DIR/n2000, n20000 and n240000
//
// Every directory that a corpus mode fills gets an flist.txt naming its files, so the programs run
// there as they are. The same seed always gives the same bytes: random numbers come from the raw
// output of a fixed engine, never from a library's distributions.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int components = 3;

class rng {
 public:
  explicit rng(std::uint64_t seed) : engine_(seed) {}
  double uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  int pick(int n) { return std::min(n - 1, static_cast<int>(uniform() * n)); }
  double normal() {
    if (has_spare_) {
      has_spare_ = false;
      return spare_;
    }
    double u1 = 0.0;
    while (u1 <= 0.0) u1 = uniform();
    double u2 = uniform();
    double r = std::sqrt(-2.0 * std::log(u1));
    spare_ = r * std::sin(2.0 * pi * u2);
    has_spare_ = true;
    return r * std::cos(2.0 * pi * u2);
  }

 private:
  std::mt19937_64 engine_;
  bool has_spare_ = false;
  double spare_ = 0.0;
};

// ---------------------------------------------------------------------------------------------
// Fixed-column text. Every numeric field keeps at least one leading blank, so neighbouring
// fields never touch even when read by eye.

std::string format(const char* layout, double value) {
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, layout, value);
  return std::string(buf, static_cast<std::size_t>(std::max(n, 0)));
}

// Rounds at `decimals` places and drops the sign of a value that rounds to zero.
double rounded(double v, int decimals) {
  double scale = std::pow(10.0, decimals);
  double r = std::nearbyint(v * scale) / scale;
  return r == 0.0 ? 0.0 : r;
}

std::string real_field(double v, int width, int decimals) {
  std::string layout = "%" + std::to_string(width) + "." + std::to_string(decimals) + "f";
  std::string s = format(layout.c_str(), rounded(v, decimals));
  if (s.size() > static_cast<std::size_t>(width) || s[0] != ' ')
    throw std::runtime_error("value " + s + " does not fit " + std::to_string(width) + " columns");
  return s;
}

// The most decimals (up to `wanted`) with which every value of magnitude up to `peak` fits F8.
int decimals_for(double peak, int wanted) {
  for (int d = wanted; d > 0; --d)
    if (format(("%." + std::to_string(d) + "f").c_str(), -std::fabs(rounded(peak, d))).size() <= 7)
      return d;
  return 0;
}

std::string real8(double v, int wanted) { return real_field(v, 8, decimals_for(v, wanted)); }

std::string int8(long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%8ld", v);
  std::string s = buf;
  if (s.size() != 8 || s[0] != ' ') throw std::runtime_error("integer " + s + " does not fit I8");
  return s;
}

std::string e10(double v) {
  std::string s = format("%10.3E", v);
  if (s.size() != 10 || s[0] != ' ') throw std::runtime_error("value " + s + " does not fit E10");
  return s;
}

class text_out {
 public:
  void line(std::string_view s) {
    buf_.append(s);
    buf_.append("\r\n");
  }
  // Text header lines are always exactly 80 columns.
  void header(std::string s) {
    if (s.size() > 80) throw std::runtime_error("header line longer than 80 columns: " + s);
    s.resize(80, ' ');
    line(s);
  }
  // Ready-made fields, `per_line` to a line; an empty list still takes one (empty) line,
  // as a reader passes over one line for a count of zero.
  void fields(const std::vector<std::string>& f, std::size_t per_line) {
    if (f.empty()) line("");
    for (std::size_t i = 0; i < f.size(); i += per_line) {
      std::string s;
      for (std::size_t k = i; k < std::min(f.size(), i + per_line); ++k) s += f[k];
      line(s);
    }
  }
  void series(const std::vector<double>& v, int decimals) {
    std::vector<std::string> f;
    f.reserve(v.size());
    for (double x : v) f.push_back(real_field(x, 8, decimals));
    fields(f, 10);
  }
  void save(const std::filesystem::path& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }

 private:
  std::string buf_;
};

// ---------------------------------------------------------------------------------------------
// One synthetic record: where, when, and the three components' ground motion.

struct site_entry {
  const char* code;
  const char* name;
  const char* setting;
};

// Invented places.
constexpr site_entry sites[] = {
    {"MRWB", "Marrowby", "river terrace, gravels"},
    {"CNDX", "Cindle Cross", "valley floor, deep silts"},
    {"OTWN", "Otterwyn", "ridge crest, weathered rock"},
    {"PLKV", "Pellick Vale", "school basement"},
    {"HSKM", "Haskemoor", "bridge pier footing"},
    {"DRNL", "Dornel Lea", "dam abutment, rock"},
    {"TWYB", "Twybrook", "hospital ground floor"},
    {"QSTN", "Quillstone", "hill top, hard rock"},
};

struct record_info {
  std::uint64_t seed = 1;
  int samples = 0;
  double dt = 0.005;
  site_entry site{};
  int site_number = 0, serial = 0, event = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  double second = 0.0;
  double magnitude = 0.0, depth = 0.0, distance = 0.0, back_azimuth = 0.0;
  int azimuth = 0;  // of the first horizontal component
  double highpass = 0.1, lowpass = 25.0;
  std::string comp[components];
  int comp_azimuth[components] = {};
};

std::string compass_name(int azimuth) {
  char buf[16];
  if (azimuth <= 90)
    std::snprintf(buf, sizeof buf, "N%02dE", azimuth);
  else
    std::snprintf(buf, sizeof buf, "S%02dE", 180 - azimuth);
  return buf;
}

record_info describe(std::uint64_t seed, int samples, double dt) {
  rng g(seed * std::uint64_t{0x9E3779B97F4A7C15} + std::uint64_t{17});
  record_info r;
  r.seed = seed;
  r.samples = samples;
  r.dt = dt;
  int s = g.pick(static_cast<int>(std::size(sites)));
  r.site = sites[s];
  r.site_number = 100 + 7 * s;
  r.serial = 10000 + g.pick(9000);
  r.event = 1 + g.pick(9000);
  r.year = 2001 + g.pick(24);
  r.month = 1 + g.pick(12);
  r.day = 1 + g.pick(28);
  r.hour = g.pick(24);
  r.minute = g.pick(60);
  r.second = rounded(g.uniform(0.0, 59.9), 1);
  r.magnitude = rounded(g.uniform(4.8, 7.2), 1);
  r.depth = rounded(g.uniform(5.0, 40.0), 1);
  r.distance = rounded(g.uniform(4.0, 90.0), 1);
  r.back_azimuth = rounded(g.uniform(0.0, 359.9), 1);
  r.azimuth = 15 * g.pick(6);
  // A short record cannot hold long waves, so it is filtered from a higher frequency.
  r.highpass = std::max(0.1, rounded(2.0 / (samples * dt), 2));
  r.lowpass = std::min(25.0, 0.4 / dt);
  r.comp[0] = compass_name(r.azimuth);
  r.comp[1] = compass_name(r.azimuth + 90);
  r.comp[2] = "UP";
  r.comp_azimuth[0] = r.azimuth;
  r.comp_azimuth[1] = r.azimuth + 90;
  r.comp_azimuth[2] = 0;
  return r;
}

// A main shock and, in long records, later aftershocks, each scaled so its own peak is a drawn
// value, over white instrument noise and, when raw, a constant offset.
std::vector<double> ground_acceleration(const record_info& r, int component, bool raw) {
  const std::uint64_t stream = static_cast<std::uint64_t>(component) + 1;
  rng g(r.seed * std::uint64_t{1000003} + stream * std::uint64_t{7919});
  const std::size_t n = static_cast<std::size_t>(r.samples);
  const double duration = r.samples * r.dt;
  const bool vertical = component == 2;
  std::vector<double> a(n, 0.0);

  const double main_peak = g.uniform(1500.0, 4500.0) * (vertical ? g.uniform(0.4, 0.7) : 1.0);
  double onset =
      std::min(5.0, 0.1 * duration) + g.uniform(0.0, 0.5) * std::min(1.0, duration / 20.0);
  double peak = main_peak;
  const double fmax = std::min(20.0, 0.35 / r.dt);
  const double fmin = std::max(0.15, 20.0 / duration);  // the longest packets still fit
  std::vector<double> shift(n), event(n, 0.0);

  while (onset < duration) {
    // Short records squeeze the event into their length; smaller shocks are also shorter.
    const double size = std::min(1.0, duration / 60.0) * (0.4 + 0.6 * peak / main_peak);
    const double rise = std::max(0.05, 3.0 * size);
    const double decay = std::max(0.1, 12.0 * size);
    const double corner = vertical ? g.uniform(0.8, 2.0) : g.uniform(0.25, 0.8);
    // The shaking is many short wave packets (a few cycles of a sine under a bell curve) at
    // random frequencies, arriving more densely early and thinning out as the event dies away;
    // short packets keep undamped oscillators from ringing up as they would under long pure
    // tones. They are summed as displacement and differentiated twice: each packet has no net
    // displacement, so velocity and displacement come back to rest as real ground motion does.
    std::fill(shift.begin(), shift.end(), 0.0);
    const int packets = static_cast<int>(std::ceil(40.0 * (rise + 3.0 * decay)));
    for (int k = 0; k < packets; ++k) {
      const double f = fmin * std::pow(fmax / fmin, g.uniform());
      const double x = f / corner, w = 2.0 * pi * f;
      // Source corner and high-frequency fall-off; the extra factor x makes up for packets
      // being spread evenly over log frequency and lasting longer at low frequency.
      const double amp =
          x * x / (1.0 + x * x) * x * std::exp(-pi * 0.05 * f) * g.uniform(0.5, 1.5) / (w * w);
      const double phase = g.uniform(0.0, 2.0 * pi);
      // Long waves come later, and last longer.
      const double lag =
          rise * (1.0 - std::log(f / fmin) / std::log(fmax / fmin)) * g.uniform(0.3, 0.9);
      const double fall = decay * (0.5 + 1.0 / (1.0 + f / 2.0));
      const double sigma = g.uniform(1.0, 2.5) / f;
      // A packet cut by either end of the record would leave a net displacement behind: one
      // that would start before the record waits until it fits, one that would run past the
      // end is left out.
      const double centre = std::max(4.0 * sigma, onset + lag + rise * std::sqrt(g.uniform()) -
                                                      fall * std::log(1.0 - g.uniform()));
      if (centre + 4.0 * sigma > duration) continue;
      auto first =
          static_cast<std::size_t>(std::max(0.0, std::ceil((centre - 4.0 * sigma) / r.dt)));
      auto last = static_cast<std::size_t>(
          std::min(static_cast<double>(n), std::ceil((centre + 4.0 * sigma) / r.dt)));
      if (first >= last) continue;
      // The bell curve and the phase advance by recurrences; no calls inside the loop.
      const double h = r.dt, x0 = static_cast<double>(first) * h - centre, s2 = 2.0 * sigma * sigma;
      double bell = amp * std::exp(-x0 * x0 / s2), ratio = std::exp(-(2.0 * x0 * h + h * h) / s2);
      const double squeeze = std::exp(-2.0 * h * h / s2), cs = std::cos(w * h),
                   sn = std::sin(w * h);
      double re = std::cos(w * x0 + phase), im = std::sin(w * x0 + phase);
      for (std::size_t j = first; j < last; ++j) {
        shift[j] += bell * im;
        bell *= ratio;
        ratio *= squeeze;
        const double nr = re * cs - im * sn;
        im = re * sn + im * cs;
        re = nr;
      }
    }
    for (std::size_t j = 1; j + 1 < n; ++j)
      event[j] = (shift[j + 1] - 2.0 * shift[j] + shift[j - 1]) / (r.dt * r.dt);
    double top = 0.0;
    for (double v : event) top = std::max(top, std::fabs(v));
    if (top > 0.0)
      for (std::size_t j = 0; j < n; ++j) a[j] += event[j] * peak / top;
    onset += g.uniform(60.0, 240.0);
    peak = main_peak * g.uniform(0.03, 0.3);
  }

  const double noise = g.uniform(1.0, 3.0);
  const double offset = raw ? g.uniform(-25.0, 25.0) : 0.0;
  for (double& v : a) v += offset + noise * g.normal();
  return a;
}

// ---------------------------------------------------------------------------------------------
// Processing for Volume-2: offset removal, end tapers, zero-phase band-pass, integration.

struct biquad {
  double b0, b1, b2, a1, a2;
};

biquad highpass(double fc, double dt) {
  double w = 2.0 * pi * fc * dt, alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w);
  double a0 = 1.0 + alpha;
  return {(1.0 + c) / 2.0 / a0, -(1.0 + c) / a0, (1.0 + c) / 2.0 / a0, -2.0 * c / a0,
          (1.0 - alpha) / a0};
}

biquad lowpass(double fc, double dt) {
  double w = 2.0 * pi * fc * dt, alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w);
  double a0 = 1.0 + alpha;
  return {(1.0 - c) / 2.0 / a0, (1.0 - c) / a0, (1.0 - c) / 2.0 / a0, -2.0 * c / a0,
          (1.0 - alpha) / a0};
}

template <class It>
void run_filter(const biquad& q, It begin, It end) {
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (It i = begin; i != end; ++i) {
    double x = *i;
    double y = q.b0 * x + q.b1 * x1 + q.b2 * x2 - q.a1 * y1 - q.a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    *i = y;
  }
}

// Forward then backward, so the filter shifts no phase.
void zero_phase(const biquad& q, std::vector<double>& v) {
  run_filter(q, v.begin(), v.end());
  run_filter(q, v.rbegin(), v.rend());
}

std::vector<double> integrate(const std::vector<double>& v, double dt) {
  std::vector<double> out(v.size(), 0.0);
  for (std::size_t j = 1; j < v.size(); ++j) out[j] = out[j - 1] + 0.5 * dt * (v[j - 1] + v[j]);
  return out;
}

struct corrected {
  std::vector<double> acc, vel, dsp;
};

corrected correct(const record_info& r, std::vector<double> a) {
  const std::size_t n = a.size();
  // Baseline: the instrument offset, judged on the quiet start before the first arrival.
  std::size_t quiet =
      std::max<std::size_t>(1, std::min(n / 10, static_cast<std::size_t>(4.0 / r.dt)));
  double mean = 0.0;
  for (std::size_t j = 0; j < quiet; ++j) mean += a[j];
  mean /= static_cast<double>(quiet);
  // Ends tapered over a second at most, which stays clear of the first arrival.
  std::size_t taper =
      std::max<std::size_t>(1, std::min(n / 50, static_cast<std::size_t>(1.0 / r.dt)));
  for (std::size_t j = 0; j < n; ++j) {
    a[j] -= mean;
    std::size_t edge = std::min(j, n - 1 - j);
    if (edge < taper)
      a[j] *= 0.5 * (1.0 - std::cos(pi * static_cast<double>(edge) / static_cast<double>(taper)));
  }
  // The filters run over the record with a quiet lead-in and tail longer than their response,
  // and the integrals start at the beginning of the lead-in: the backward pass spreads a strong
  // start into the time before the record, and cutting that off first would leave the velocity
  // with an offset ever after. So the record starts with the small motion the lead-in gathered.
  const auto pad = static_cast<std::size_t>(3.0 / (r.highpass * r.dt));
  std::vector<double> padded(n + 2 * pad, 0.0);
  std::copy(a.begin(), a.end(), padded.begin() + static_cast<std::ptrdiff_t>(pad));
  zero_phase(highpass(r.highpass, r.dt), padded);
  zero_phase(lowpass(r.lowpass, r.dt), padded);
  std::vector<double> vel = integrate(padded, r.dt), dsp = integrate(vel, r.dt);
  auto cut = [&](const std::vector<double>& v) {
    auto from = v.begin() + static_cast<std::ptrdiff_t>(pad);
    return std::vector<double>(from, from + static_cast<std::ptrdiff_t>(n));
  };
  return {cut(padded), cut(vel), cut(dsp)};
}

// ---------------------------------------------------------------------------------------------
// Spectra for Volume-3, from the corrected accelerations.

const double damping_values[] = {0.0, 0.02, 0.05, 0.1, 0.2};
constexpr int period_count = 100;

std::vector<double> periods() {
  std::vector<double> p;
  for (int k = 0; k < period_count; ++k)
    p.push_back(
        rounded(0.04 * std::pow(10.0 / 0.04, k / static_cast<double>(period_count - 1)), 4));
  return p;
}

struct peaks {
  double sa, sv, sd;
};

constexpr std::size_t damping_count = std::size(damping_values);

// Exact response of linear oscillators of one period, one for each damping value, to ground
// acceleration taken as linear between samples. The oscillators run side by side in one pass,
// which lets their independent updates overlap.
std::vector<peaks> oscillators(const std::vector<double>& acc, double dt, double period) {
  const double w = 2.0 * pi / period, k = w * w;
  double A[damping_count], B[damping_count], C[damping_count], D[damping_count];
  double Ap[damping_count], Bp[damping_count], Cp[damping_count], Dp[damping_count],
      Ka[damping_count];
  for (std::size_t i = 0; i < damping_count; ++i) {
    const double zeta = damping_values[i], q = std::sqrt(1.0 - zeta * zeta), wd = w * q;
    const double e = std::exp(-zeta * w * dt), s = std::sin(wd * dt), c = std::cos(wd * dt);
    const double zq = zeta / q, z2 = 2.0 * zeta / (w * dt);
    A[i] = e * (zq * s + c);
    B[i] = e * s / wd;
    C[i] = (z2 + e * (((1.0 - 2.0 * zeta * zeta) / (wd * dt) - zq) * s - (1.0 + z2) * c)) / k;
    D[i] = (1.0 - z2 + e * ((2.0 * zeta * zeta - 1.0) / (wd * dt) * s + z2 * c)) / k;
    Ap[i] = -e * w / q * s;
    Bp[i] = e * (c - zq * s);
    Cp[i] = (-1.0 / dt + e * ((w / q + zq / dt) * s + c / dt)) / k;
    Dp[i] = (1.0 - e * (zq * s + c)) / (k * dt);
    Ka[i] = 2.0 * zeta * w;
  }
  double u[damping_count] = {}, v[damping_count] = {};
  double sd[damping_count] = {}, sv[damping_count] = {}, sa[damping_count] = {};
  for (std::size_t j = 1; j < acc.size(); ++j) {
    const double p0 = -acc[j - 1], p1 = -acc[j];
    for (std::size_t i = 0; i < damping_count; ++i) {
      const double un = A[i] * u[i] + B[i] * v[i] + C[i] * p0 + D[i] * p1;
      const double vn = Ap[i] * u[i] + Bp[i] * v[i] + Cp[i] * p0 + Dp[i] * p1;
      u[i] = un;
      v[i] = vn;
      sd[i] = std::max(sd[i], std::fabs(un));
      sv[i] = std::max(sv[i], std::fabs(vn));
      sa[i] = std::max(sa[i], std::fabs(k * un + Ka[i] * vn));  // absolute acceleration
    }
  }
  std::vector<peaks> out;
  for (std::size_t i = 0; i < damping_count; ++i) out.push_back({sa[i], sv[i], sd[i]});
  return out;
}

// Fourier amplitude of the acceleration at one frequency, averaged over a narrow band to take
// the edge off the raw spectrum's scatter. The phase of each band frequency turns by a fixed
// step per sample, renormalised now and then so rounding cannot make it grow.
double fourier(const std::vector<double>& acc, double dt, double f) {
  constexpr int band = 5;
  double cs[band], sn[band], zr[band], zi[band], re[band] = {}, im[band] = {};
  for (int b = 0; b < band; ++b) {
    const double step = 2.0 * pi * f * (1.0 + 0.01 * (b - band / 2)) * dt;
    cs[b] = std::cos(step);
    sn[b] = -std::sin(step);
    zr[b] = 1.0;
    zi[b] = 0.0;
  }
  for (std::size_t j = 0; j < acc.size(); ++j) {
    for (int b = 0; b < band; ++b) {
      re[b] += acc[j] * zr[b];
      im[b] += acc[j] * zi[b];
      const double nr = zr[b] * cs[b] - zi[b] * sn[b];
      zi[b] = zr[b] * sn[b] + zi[b] * cs[b];
      zr[b] = nr;
    }
    if ((j & 1023) == 1023)
      for (int b = 0; b < band; ++b) {
        const double m = std::hypot(zr[b], zi[b]);
        zr[b] /= m;
        zi[b] /= m;
      }
  }
  double sum = 0.0;
  for (int b = 0; b < band; ++b) sum += std::hypot(re[b], im[b]) * dt;
  return sum / band;
}

// ---------------------------------------------------------------------------------------------
// The three file kinds.

struct component_data {
  std::vector<double> acc, vel, dsp;  // vel and dsp are empty for Volume-1
};

double peak_of(const std::vector<double>& v, std::size_t* where = nullptr) {
  double top = 0.0;
  for (std::size_t j = 0; j < v.size(); ++j)
    if (std::fabs(v[j]) > top) {
      top = std::fabs(v[j]);
      if (where) *where = j;
    }
  return top;
}

std::string stamp(const record_info& r) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%04.1f", r.year, r.month, r.day, r.hour,
                r.minute, r.second);
  return buf;
}

std::string printed(const char* layout, double a, double b = 0.0, double c = 0.0) {
  char buf[128];
  std::snprintf(buf, sizeof buf, layout, a, b, c);
  return buf;
}

// Text header lines 1 to 16 of component i. Line 2 holds the site code in columns 6 to 9,
// line 12 the filtering, line 13 the component name in columns 11 to 14.
void text_header(text_out& out, const record_info& r, int volume, int i, const component_data& d) {
  static const char* titles[] = {"", "Volume-1 uncorrected accelerations",
                                 "Volume-2 corrected accelerations, velocities and displacements",
                                 "Volume-3 response spectra and Fourier spectrum"};
  out.header(std::string(titles[volume]) + ", synthetic");
  out.header("Site " + std::string(r.site.code) + "  " + r.site.name + ", " + r.site.setting);
  out.header("Event " + std::to_string(r.event) + "  synthetic earthquake" +
             printed("  M %.1f  depth %.1f km", r.magnitude, r.depth));
  out.header("Origin time " + stamp(r) + " UTC");
  out.header(
      printed("Epicentral distance %.1f km, back azimuth %.1f deg", r.distance, r.back_azimuth));
  out.header("Instrument triaxial force-balance accelerometer, serial " + std::to_string(r.serial));
  out.header(printed("Recorder 24-bit, %.0f samples/s, full scale 2 g", 1.0 / r.dt));
  out.header("Sensor natural frequency 50.0 Hz, damping 0.70 of critical");
  out.header("Times from -5.0 s at the first sample, " + std::to_string(r.samples) +
             printed(" samples at %.3f s", r.dt));
  out.header(volume == 3 ? "Units: periods s, Sa mm/s/s, Sv mm/s, Sd mm, Fourier mm/s"
                         : "Units: accelerations mm/s/s, velocities mm/s, displacements mm");
  out.header(volume == 1
                 ? "Processing: none, raw digitised values with the instrument offset"
                 : "Processing: offset removed, ends tapered, band-pass, trapezoid integration");
  out.header(
      volume == 1
          ? "Filtering: none"
          : printed("Filtered %.2f Hz high-pass to %.2f Hz low-pass, 2 poles each, zero phase",
                    r.highpass, r.lowpass));
  int az = r.comp_azimuth[i];
  out.header("Component " + r.comp[i] +
             (i == 2 ? std::string("  vertical, up positive")
                     : "  horizontal, azimuth " + std::to_string(az) + " deg"));
  std::size_t at = 0;
  double pa = peak_of(d.acc, &at);
  out.header(
      printed("Peak acceleration %.1f mm/s/s at %.3f s", pa, static_cast<double>(at) * r.dt - 5.0));
  if (volume == 2)
    out.header(printed("Peak velocity %.1f mm/s, peak displacement %.1f mm", peak_of(d.vel),
                       peak_of(d.dsp)));
  else if (volume == 3)
    out.header("Spectra at 5 damping values for 100 periods from 0.04 s to 10 s");
  else
    out.header("Accelerations ten to a line, 8 columns each");
  out.header("Made by generate_records, seed " + std::to_string(r.seed));
}

void integer_header(text_out& out, const record_info& r, int volume, int i,
                    const component_data& d) {
  std::vector<long> h(volume == 3 ? 44 : 40, 0);
  std::size_t at = 0;
  peak_of(d.acc, &at);
  long n = r.samples;
  h[0] = volume;
  h[1] = i + 1;
  h[2] = r.year;
  h[3] = r.month;
  h[4] = r.day;
  h[5] = r.hour;
  h[6] = r.minute;
  h[7] = static_cast<long>(r.second);
  h[8] = r.event;
  h[9] = r.site_number;
  h[10] = r.serial;
  h[11] = r.comp_azimuth[i];
  h[12] = i == 2 ? 2 : 1;  // 1 horizontal, 2 vertical
  h[13] = std::lround(1.0 / r.dt);
  h[14] = 24;
  h[33] = n;                          // accelerations
  h[34] = volume == 1 ? 0 : n;        // velocities
  h[35] = volume == 1 ? 0 : n;        // displacements
  h[36] = static_cast<long>(at) + 1;  // sample of the peak acceleration
  if (volume == 3) {
    h[40] = static_cast<long>(std::size(damping_values));
    h[41] = period_count;
    h[42] = period_count;  // Fourier values
  }
  std::vector<std::string> f;
  for (long v : h) f.push_back(int8(v));
  out.fields(f, 10);
}

void real_header(text_out& out, const record_info& r, int volume, const component_data& d) {
  std::vector<std::string> f(60, real_field(0.0, 8, 1));
  std::size_t at = 0;
  double pa = peak_of(d.acc, &at);
  f[0] = real8(r.magnitude, 1);
  f[1] = real8(r.depth, 1);
  f[2] = real8(r.distance, 1);
  f[3] = real8(r.back_azimuth, 1);
  f[4] = real8(50.0, 1);  // sensor natural frequency, Hz
  f[5] = real8(0.7, 2);   // sensor damping
  f[6] = real8(2.0, 1);   // full scale, g
  f[20] = real8(pa, 1);
  f[21] = real8(static_cast<double>(at) * r.dt - 5.0, 3);
  if (volume != 1) {
    f[22] = real8(peak_of(d.vel), 2);
    f[23] = real8(peak_of(d.dsp), 2);
    f[27] = real8(r.highpass, 3);
    f[28] = real8(r.lowpass, 3);
  }
  f[25] = real8(r.dt, 4);
  f[26] = real8(r.samples * r.dt, 3);  // duration, s
  f[29] = real8(5.0, 2);               // pre-trigger time, s
  out.fields(f, 10);
}

void write_series_block(text_out& out, const std::vector<double>& v, int wanted) {
  out.series(v, decimals_for(peak_of(v), wanted));
}

void write_volume1(const std::filesystem::path& path, const record_info& r,
                   const std::vector<component_data>& raw) {
  text_out out;
  for (int i = 0; i < components; ++i) {
    const component_data& d = raw[static_cast<std::size_t>(i)];
    text_header(out, r, 1, i, d);
    integer_header(out, r, 1, i, d);
    real_header(out, r, 1, d);
    write_series_block(out, d.acc, 1);
  }
  out.save(path);
}

void write_volume2(const std::filesystem::path& path, const record_info& r,
                   const std::vector<component_data>& cor) {
  text_out out;
  for (int i = 0; i < components; ++i) {
    const component_data& d = cor[static_cast<std::size_t>(i)];
    text_header(out, r, 2, i, d);
    integer_header(out, r, 2, i, d);
    real_header(out, r, 2, d);
    write_series_block(out, d.acc, 2);
    write_series_block(out, d.vel, 3);
    write_series_block(out, d.dsp, 3);
  }
  out.save(path);
}

void write_volume3(const std::filesystem::path& path, const record_info& r,
                   const std::vector<component_data>& cor) {
  const std::vector<double> period = periods();
  const std::size_t nd = damping_count;
  text_out out;
  for (int i = 0; i < components; ++i) {
    const component_data& d = cor[static_cast<std::size_t>(i)];
    text_header(out, r, 3, i, d);
    integer_header(out, r, 3, i, d);
    real_header(out, r, 3, d);
    std::vector<std::string> f;
    for (double z : damping_values) f.push_back(real_field(z, 8, 3));
    out.fields(f, 10);
    f.clear();
    for (double p : period) f.push_back(real_field(p, 8, 4));
    out.fields(f, 10);

    std::vector<std::vector<peaks>> resp(nd);
    for (double p : period) {
      std::vector<peaks> at = oscillators(d.acc, r.dt, p);
      for (std::size_t j = 0; j < nd; ++j) resp[j].push_back(at[j]);
    }
    const char* titles[] = {"Acceleration response spectra, mm/s/s, one block per damping value",
                            "Velocity response spectra, mm/s, one block per damping value",
                            "Displacement response spectra, mm, one block per damping value"};
    for (int part = 0; part < 3; ++part) {
      out.line(titles[part]);
      for (std::size_t j = 0; j < nd; ++j) {
        f.clear();
        for (const peaks& p : resp[j]) f.push_back(e10(part == 0 ? p.sa : part == 1 ? p.sv : p.sd));
        out.fields(f, 8);
      }
    }
    out.line("Fourier amplitude spectrum of the acceleration, mm/s, at the same periods");
    f.clear();
    for (double p : period) f.push_back(e10(fourier(d.acc, r.dt, 1.0 / p)));
    out.fields(f, 8);
  }
  out.save(path);
}

// ---------------------------------------------------------------------------------------------

struct record_set {
  record_info info;
  std::vector<component_data> raw, cor;
};

record_set make_record(std::uint64_t seed, int samples, double dt, bool need_corrected) {
  record_set s;
  s.info = describe(seed, samples, dt);
  for (int i = 0; i < components; ++i) {
    component_data d;
    d.acc = ground_acceleration(s.info, i, true);
    if (need_corrected) {
      corrected c = correct(s.info, d.acc);
      s.cor.push_back({std::move(c.acc), std::move(c.vel), std::move(c.dsp)});
    }
    s.raw.push_back(std::move(d));
  }
  return s;
}

void write_kind(const std::string& kind, const std::filesystem::path& path, const record_set& s) {
  if (kind == "v1a")
    write_volume1(path, s.info, s.raw);
  else if (kind == "v2a")
    write_volume2(path, s.info, s.cor);
  else
    write_volume3(path, s.info, s.cor);
}

void write_list(const std::filesystem::path& dir, const std::vector<std::string>& names) {
  text_out out;
  for (const std::string& n : names) out.line(n);
  out.save(dir / "flist.txt");
}

// Writes one record of `samples` in each of `kinds` into dir as stem.kind, adding the names to
// `listed`.
void write_set(const std::filesystem::path& dir, const std::string& stem, std::uint64_t seed,
               int samples, double dt, const std::vector<std::string>& kinds,
               std::vector<std::string>& listed) {
  bool need_corrected =
      std::any_of(kinds.begin(), kinds.end(), [](const std::string& k) { return k != "v1a"; });
  record_set s = make_record(seed, samples, dt, need_corrected);
  for (const std::string& k : kinds) {
    write_kind(k, dir / (stem + "." + k), s);
    listed.push_back(stem + "." + k);
  }
}

[[noreturn]] void usage(const std::string& why) {
  std::cerr << "generate_records: " << why << "\n"
            << "usage: generate_records v1a|v2a|v3a SAMPLES OUT_PATH [--seed N] [--dt S]\n"
            << "       generate_records --preset batch|long DIR [--seed N] [--dt S]\n"
            << "       generate_records --sizes DIR [--seed N] [--dt S]\n";
  std::exit(2);
}

long number(const std::string& text, const char* what) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0') usage(std::string("bad ") + what + ": " + text);
  return v;
}

int run(int argc, char** argv) {
  std::vector<std::string> args;
  std::uint64_t seed = 1;
  double dt = 0.005;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--seed" || a == "--dt") && i + 1 < argc) {
      std::string v = argv[++i];
      if (a == "--seed") {
        long s = number(v, "seed");
        if (s < 0) usage("the seed must not be negative");
        seed = static_cast<std::uint64_t>(s);
      } else {
        char* end = nullptr;
        dt = std::strtod(v.c_str(), &end);
        if (*end != '\0' || !(dt >= 0.001 && dt <= 0.1))
          usage("the sample interval must be 0.001 to 0.1 s");
      }
    } else {
      args.push_back(a);
    }
  }
  if (args.size() == 3 && args[0] == "--preset") {
    std::filesystem::path dir = args[2];
    std::filesystem::create_directories(dir);
    std::vector<std::string> listed;
    if (args[1] == "batch") {
      for (int k = 1; k <= 100; ++k) {
        char stem[16];
        std::snprintf(stem, sizeof stem, "rec%03d", k);
        write_set(dir, stem, seed + static_cast<std::uint64_t>(k) - 1, 20000, dt,
                  {"v1a", "v2a", "v3a"}, listed);
      }
    } else if (args[1] == "long") {
      write_set(dir, "long", seed, 240000, dt, {"v1a", "v2a"}, listed);
    } else {
      usage("unknown preset " + args[1]);
    }
    write_list(dir, listed);
    return 0;
  }
  if (args.size() == 2 && args[0] == "--sizes") {
    for (int n : {2000, 20000, 240000}) {
      std::filesystem::path dir = std::filesystem::path(args[1]) / ("n" + std::to_string(n));
      std::filesystem::create_directories(dir);
      std::vector<std::string> listed;
      write_set(dir, "record", seed, n, dt, {"v1a", "v2a", "v3a"}, listed);
      write_list(dir, listed);
    }
    return 0;
  }
  if (args.size() == 3 && (args[0] == "v1a" || args[0] == "v2a" || args[0] == "v3a")) {
    long n = number(args[1], "sample count");
    if (n < 10 || n > 9999999) usage("the sample count must be 10 to 9999999");
    record_set s = make_record(seed, static_cast<int>(n), dt, args[0] != "v1a");
    write_kind(args[0], args[2], s);
    return 0;
  }
  usage("unexpected arguments");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "generate_records: " << e.what() << "\n";
    return 1;
  }
}
