// The Fourier amplitude spectrum of a Volume-2 record: each component's raw amplitude in light
// grey under its Konno-Ohmachi smoothing, on log-log axes, one panel per component.
#include <algorithm>
#include <cmath>

#include "viewer/axis.h"
#include "viewer/layout.h"
#include "viewer/pictures.h"
#include "viewer/spectrum_panels.h"
#include "viewer/svg.h"
#include "viewer/text.h"

namespace viewer {

namespace {

constexpr stroke raw_stroke = {"#bdbdbd", 1.0, {}};
constexpr stroke smoothed_stroke = {"#10306e", 2.2, {}};
// The panels run across the picture, one under the other: a spectrum's detail needs its width.
// They are this high where the page leaves room, lower where the lines above them take more.
constexpr double tallest_panel = 160, fas_gap = 8;
// Past the Nyquist frequency the axis runs on a little, so that the greyed end shows.
constexpr double past_nyquist = 1.25;

double nyquist_of(const motion_component& c) { return usable_dt(c.dt) ? 0.5 / c.dt : 0.0; }

// The raw amplitude reduced to what the panel's pixel columns show: in each column its smallest
// and largest value, in the order they come. A 20000-sample record has 10000 frequencies, most
// of them in the top decade of the axis.
struct reduced_curve {
  std::vector<float> x, y;
};

reduced_curve reduced(const std::vector<double>& f, const std::vector<double>& a, const scale& xs,
                      double width) {
  reduced_curve out;
  const std::size_t n = std::min(f.size(), a.size());
  const auto drawn = [&](std::size_t k) {
    return f[k] > 0.0 && a[k] > 0.0 && std::isfinite(a[k]);
  };
  const auto column_of = [&](std::size_t k) { return std::floor(xs.place(f[k], 0.0, width)); };
  std::size_t k = 0;
  while (k < n) {
    if (!drawn(k)) {
      ++k;
      continue;
    }
    // The frequencies rise, so a column's run ends where the column first changes: found by
    // doubling steps and halving, with a place on the axis for a few frequencies of the run
    // rather than every one (most columns of the top decade hold dozens).
    const double column = column_of(k);
    std::size_t inside = k, step = 1;
    while (inside + step < n && column_of(inside + step) == column) inside += step, step *= 2;
    std::size_t past = std::min(inside + step, n);
    while (past - inside > 1) {
      const std::size_t mid = inside + (past - inside) / 2;
      (column_of(mid) == column ? inside : past) = mid;
    }
    // Within the run, an amplitude that is not drawn ends it as before.
    std::size_t lo = k, hi = k, end = k;
    for (; end < past && drawn(end); ++end) {
      if (a[end] < a[lo]) lo = end;
      if (a[end] > a[hi]) hi = end;
    }
    for (std::size_t j : {std::min(lo, hi), std::max(lo, hi)}) {
      if (!out.x.empty() && out.x.back() == static_cast<float>(f[j])) continue;
      out.x.push_back(static_cast<float>(f[j]));
      out.y.push_back(static_cast<float>(a[j]));
    }
    k = end;
  }
  return out;
}

std::vector<float> floats(const std::vector<double>& v) { return {v.begin(), v.end()}; }

std::string hz_text(double f) { return three_figures(f) + " Hz"; }

// What is greyed, in words: below 1.25 times the high-pass corner (as the PSA picture greys
// periods past 0.8 / corner), past the low-pass corner, past the Nyquist frequency.
std::string fas_band_line(const motion::band& band, const std::string& nyquist) {
  std::string lowest, highest;
  if (const std::optional<double> longest = band.longest_period())
    lowest = "below " + hz_text(1.0 / *longest) + " (1.25 \xC3\x97 " +
             value_text(*band.high_pass_hz) + " Hz high-pass)";
  if (band.low_pass_hz) highest = "past " + hz_text(*band.low_pass_hz) + " low-pass";
  std::string line = "Greyed ";
  if (!lowest.empty()) line += lowest + ", ";
  if (!highest.empty()) line += highest + " and ";
  line += "past Nyquist" + nyquist;
  if (band.kind == motion::band_kind::unfiltered)
    line += "; the filtering line says unfiltered";
  else if (lowest.empty() && highest.empty())
    line += "; no filter corner was read";
  return line;
}

std::vector<std::string> fas_lines(const motion_record& r, const motion::band& band) {
  extent nyquist;
  for (const motion_component& c : r.comp)
    if (nyquist_of(c) > 0.0) nyquist.add(nyquist_of(c));
  std::string at;
  if (!nyquist.empty())
    at = " (" + (nyquist.lo == nyquist.hi ? hz_text(nyquist.lo)
                                          : three_figures(nyquist.lo) + " to " + hz_text(nyquist.hi)) +
         ")";
  std::vector<std::string> lines = {
      from_file_name(trimmed(r.file)) + middle_dot + "Volume-2" + middle_dot + "components " +
      component_list(names_of(r))};
  for (std::string& part :
       wrapped(fas_band_line(band, at), picture_width - left_margin - right_margin))
    lines.push_back(std::move(part));
  return lines;
}

const std::vector<legend_entry>& fas_entries() {
  static const std::vector<legend_entry> entries = {
      {"raw: dt |DFT|, no window", raw_stroke},
      {"smoothed: Konno & Ohmachi, b = 40", smoothed_stroke}};
  return entries;
}

double fas_top(const motion_record& r, const motion_record_measures& m) {
  const double y = 28 + text_line * static_cast<double>(fas_lines(r, m.band).size()) + 16;
  return legend(nullptr, y, "Fourier:", fas_entries(), "") + 4;
}

// The panels' height: what a page leaves them, up to the tallest.
double panel_height(const motion_record& r, const motion_record_measures& m) {
  const double fixed = fas_top(r, m) + components * row_title + (components - 1) * fas_gap +
                       x_labels + header_block_height(r.header) + 12;
  return std::clamp(std::floor((most_picture_height - fixed) / components), 80.0, tallest_panel);
}

}  // namespace

picture_size fas_picture_size(const measured_motion& x) {
  const motion_record& r = x.record;
  const motion_record_measures& m = x.measures;
  if (!m.corrected) return {picture_width, 0};
  const double h = fas_top(r, m) + components * (row_title + panel_height(r, m)) +
                   (components - 1) * fas_gap + x_labels + header_block_height(r.header) + 12;
  return {picture_width, static_cast<int>(std::ceil(h))};
}

std::string fas_svg(const measured_motion& x) {
  const motion_record& r = x.record;
  const motion_record_measures& m = x.measures;
  if (!m.corrected) return {};
  const corrected_measures& k = *m.corrected;
  const picture_size size = fas_picture_size(x);
  const std::string title = display_site(r.site) + em_dash + "Fourier amplitude spectrum";
  svg_document doc(size.width, size.height, title);
  legend(&doc, title_block(doc, title, fas_lines(r, m.band)), "Fourier:", fas_entries(), "");
  double y = fas_top(r, m);
  const double fas_panel_h = panel_height(r, m);

  // One frequency axis for all: from the lowest smoothed centre to a little past the highest
  // Nyquist frequency; one value scale, from the smoothed curves, topped by the raw peaks (the raw
  // amplitude's notches fall below it, cut at the frame).
  extent hz, values;
  double raw_top = 0.0;
  for (std::size_t i = 0; i < components; ++i) {
    const motion::fourier_values& f = k.fourier[i];
    for (std::size_t j = 0; j < f.smoothed.size(); ++j)
      if (f.smoothed[j] > 0.0 && std::isfinite(f.smoothed[j])) {
        hz.add(f.smoothed_frequencies[j]);
        values.add(f.smoothed[j]);
      }
    for (double a : f.amplitude)
      if (std::isfinite(a)) raw_top = std::max(raw_top, a);
    if (nyquist_of(r.comp[i]) > 0.0 && !f.smoothed.empty())
      hz.add(nyquist_of(r.comp[i]) * past_nyquist);
  }
  if (!values.empty()) values.add(raw_top);
  const scale xs = hz.empty() ? log_scale(0.1, 100.0) : log_scale(hz.lo, hz.hi, true);
  const scale ys = spectrum_scale(true, values, values, fas_panel_h);
  const double w = picture_width - turned_left_margin - right_margin;
  for (int i = 0; i < components; ++i) {
    const motion_component& c = r.comp[static_cast<std::size_t>(i)];
    const motion::fourier_values& f = k.fourier[static_cast<std::size_t>(i)];
    y += row_title;
    const box b{turned_left_margin, y, w, fas_panel_h};
    turned_title(doc, y + fas_panel_h / 2, display_name(c.name, i + 1), "FAS (mm/s)");
    draw_axes(doc, b, xs, ys, {i == components - 1, true});
    const reduced_curve raw = reduced(f.frequencies, f.amplitude, xs, w);
    const std::vector<float> fc = floats(f.smoothed_frequencies), sm = floats(f.smoothed);
    draw_spectrum_curves(doc, b, xs, ys,
                         {{&raw.x, &raw.y, raw_stroke, false}, {&fc, &sm, smoothed_stroke, false}});
    if (f.smoothed.empty()) {
      panel_note(doc, b, "no Fourier spectrum");
      y += fas_panel_h + (i + 1 < components ? fas_gap : 0.0);
      continue;
    }
    // The high-pass side as the PSA picture greys it; then past the low-pass corner and past
    // Nyquist, whichever comes first.
    grey_outside_band(doc, b, xs, m.band, true);
    const double nyquist = nyquist_of(c);
    double top = nyquist > 0.0 ? nyquist : xs.hi;
    if (m.band.low_pass_hz) top = std::min(top, *m.band.low_pass_hz);
    grey_above(doc, b, xs, top);
    // The smoothed peak within what is not greyed, ringed where it is a maximum inside it, not
    // where the curve leaves at one of its ends.
    const std::optional<double> longest = m.band.longest_period();
    const double bottom = longest ? 1.0 / *longest : 0.0;
    std::size_t first = 0, last = 0, at = 0;
    bool any = false;
    for (std::size_t j = 0; j < sm.size(); ++j) {
      if (fc[j] < bottom || fc[j] > top || !(sm[j] > 0.0f)) continue;
      if (!any) first = at = j;
      any = true;
      last = j;
      if (sm[j] > sm[at]) at = j;
    }
    if (any && at > first && at < last)
      peak_above(doc, b, xs, ys, fc[at], sm[at],
                 "smoothed peak " + three_figures(sm[at]) + " mm/s at " + hz_text(fc[at]));
    y += fas_panel_h + (i + 1 < components ? fas_gap : 0.0);
  }
  doc.text(turned_left_margin + w / 2, y + 44, "Frequency (Hz)", anchor::middle, axis_title_style);
  header_block(doc, y + x_labels, r.header);
  return doc.finish();
}

}  // namespace viewer
