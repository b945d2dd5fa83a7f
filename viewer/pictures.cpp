// The three pictures.
#include "viewer/pictures.h"

#include <algorithm>
#include <cmath>

#include "viewer/axis.h"
#include "viewer/svg.h"
#include "viewer/text.h"

namespace viewer {

namespace {

constexpr std::string_view quantity_colour[] = {"#1f3f8f", "#1b6b3a", "#8a3b12"};
constexpr std::string_view peak_colour = "#c62828";
constexpr std::string_view fourier_colour = "#333333";
// Distinct on white and for the common forms of colour blindness, in order of dampings.
constexpr std::string_view damping_colour[] = {"#1b4f9c", "#d95f02", "#1b9e77", "#7570b3",
                                               "#e7298a", "#66a61e", "#a6761d", "#e6ab02",
                                               "#666666", "#17becf"};
constexpr const char* quantity_name[] = {"Acceleration", "Velocity", "Displacement"};
constexpr const char* unit_name[] = {"mm/s\xC2\xB2", "mm/s", "mm"};

constexpr std::string_view title_style = "font-size=\"17\" font-weight=\"bold\" fill=\"#111\"";
constexpr std::string_view subtitle_style = "font-size=\"12.5\" fill=\"#444\"";
constexpr std::string_view axis_title_style = "font-size=\"12\" fill=\"#222\"";
constexpr std::string_view column_style = "font-size=\"13.5\" font-weight=\"bold\" fill=\"#111\"";
constexpr std::string_view note_style = "font-size=\"12\" fill=\"#888\"";

// Left and right margins and the gap between columns, in pixels.
constexpr double left_margin = 88, right_margin = 22, column_gap = 26;

samples series_of(const motion_component& c, int quantity) {
  return quantity == 0 ? c.acc : quantity == 1 ? c.vel : c.dsp;
}

bool usable_dt(double dt) { return std::isfinite(dt) && dt > 0.0; }

// How the samples of a component are placed along x: by time, or by number
// when a component has no usable sample interval.
struct sampling {
  bool by_time;
  double t0(const motion_component&) const { return by_time ? first_sample_time : 1.0; }
  double dt(const motion_component& c) const { return by_time ? c.dt : 1.0; }
};

sampling sampling_of(const motion_record& r) {
  for (const motion_component& c : r.comp)
    if (c.acc.count > 0 && !usable_dt(c.dt)) return {false};
  return {true};
}

std::string time_text(const sampling& how, std::size_t j, double dt) {
  if (!how.by_time) return "sample " + std::to_string(j + 1);
  return with_minus_sign(fixed_text(sample_time(j, dt), 3)) + " s";
}

std::array<std::string, components> names_of(const motion_record& r) {
  std::array<std::string, components> n;
  for (int i = 0; i < components; ++i)
    n[static_cast<std::size_t>(i)] = r.comp[static_cast<std::size_t>(i)].name;
  return n;
}

std::string samples_summary(const motion_record& r) {
  const motion_component& a = r.comp[0];
  bool same = true;
  for (const motion_component& c : r.comp)
    same = same && c.acc.count == a.acc.count && c.dt == a.dt;
  if (same)
    return std::to_string(a.acc.count) + " samples at " + value_text(a.dt) + " s from " +
           with_minus_sign("-5") + " s";
  std::string counts, steps;
  for (const motion_component& c : r.comp) {
    if (!counts.empty()) {
      counts += ", ";
      steps += ", ";
    }
    counts += std::to_string(c.acc.count);
    steps += value_text(c.dt);
  }
  return "samples " + counts + " at " + steps + " s";
}

// A symmetric scale about zero that holds every finite sample with some room above.
scale symmetric_scale(double top, double length) {
  const double m = top > 0.0 && std::isfinite(top) ? top * 1.12 : 1.0;
  return linear_scale(-m, m, length, 34.0);
}

double magnitude(const extent& e) {
  return e.empty() ? 0.0 : std::max(std::fabs(e.lo), std::fabs(e.hi));
}

// Whether a label in a corner of the plot keeps clear of a trace: no sample
// under its width reaches into the band of its lines.
bool label_clear(const box& b, const scale& xs, const scale& ys, samples s, double t0, double dt,
                 double width, bool right, bool bottom, int rows) {
  const double px_lo = right ? b.right() - 10.0 - width : b.x;
  const double px_hi = right ? b.right() : b.x + 10.0 + width;
  auto time_at = [&](double px) { return xs.lo + (px - b.x) / b.w * (xs.hi - xs.lo); };
  auto value_at = [&](double py) { return ys.lo + (b.bottom() - py) / b.h * (ys.hi - ys.lo); };
  const double band = 24.0 + 14.0 * (rows - 1);  // the lines, and room for the ring
  const double first = std::floor((time_at(px_lo) - t0) / dt) - 1.0;
  const double last = std::ceil((time_at(px_hi) - t0) / dt) + 1.0;
  const double n = static_cast<double>(s.count);
  if (!(last >= 0.0) || !(first < n)) return true;
  const auto from = static_cast<std::size_t>(std::max(first, 0.0));
  const auto to = static_cast<std::size_t>(std::min(last + 1.0, n));
  const series_stats st = stats_of({s.data + from, to - from});
  if (!st.found) return true;
  return bottom ? st.lo > value_at(b.bottom() - band) : st.hi < value_at(b.y + band);
}

// The peak of a trace: a ring on the sample and its value and time in the
// first corner the trace keeps clear of, top corners first, the one away from
// the peak before the other; failing all, the top corner away from the peak.
// `left_rows` lines at the top left are taken already.
void peak_mark(svg_document& doc, const box& b, const scale& xs, const scale& ys,
               const sampling& how, const motion_component& c, samples s, const series_stats& st,
               int quantity, int left_rows) {
  const peak p = st.largest();
  if (!p.found) {
    doc.text(b.x + b.w / 2, b.y + b.h / 2 + 4, "no samples", anchor::middle, note_style);
    return;
  }
  const double t0 = how.t0(c), dt = how.dt(c);
  const double t = t0 + static_cast<double>(p.index) * dt;
  draw_marker(doc, b, xs, ys, t, p.value, peak_colour);
  const std::string label = "peak " + with_minus_sign(value_text(p.value)) + " " +
                            unit_name[quantity] + " at " + time_text(how, p.index, dt);
  const double width = label_width(label);
  const bool away = right_is_clear(b, xs, t);
  const struct {
    bool right, bottom;
  } corners[] = {{away, false}, {!away, false}, {away, true}, {!away, true}};
  for (const auto& corner : corners) {
    const int row = !corner.right && !corner.bottom ? left_rows : 0;
    if (label_clear(b, xs, ys, s, t0, dt, width, corner.right, corner.bottom, row + 1)) {
      corner_label(doc, b, corner.right, label, peak_colour, row, false, corner.bottom);
      return;
    }
  }
  corner_label(doc, b, away, label, peak_colour, away ? 0 : left_rows);
}

scale time_scale(const motion_record& r, const sampling& how, double length) {
  extent span;
  for (const motion_component& c : r.comp) {
    std::size_t n = c.acc.count;
    for (int q = 1; q < 3; ++q) n = std::max(n, series_of(c, q).count);
    if (n == 0) continue;
    span.add(how.t0(c));
    span.add(how.t0(c) + static_cast<double>(n - 1) * how.dt(c));
  }
  if (span.empty()) span.add(how.by_time ? first_sample_time : 1.0);
  return linear_scale(span.lo, span.hi, length, 90.0);
}

void title_block(svg_document& doc, std::string_view title, std::string_view subtitle) {
  doc.text(left_margin, 28, title, anchor::start, title_style);
  doc.text(left_margin, 48, subtitle, anchor::start, subtitle_style);
}

// A grid of panels, a column per component: its geometry, the column heads above the first
// row and a title left of each row.
struct panel_grid {
  double top, panel_h, gap, w;

  panel_grid(int width, double top_, double panel_h_, double gap_)
      : top(top_),
        panel_h(panel_h_),
        gap(gap_),
        w((width - left_margin - right_margin - (components - 1) * column_gap) / components) {}

  box panel(int row, int i) const {
    return {left_margin + i * (w + column_gap), top + row * (panel_h + gap), w, panel_h};
  }
  void column_heads(svg_document& doc, const std::array<std::string, components>& names) const {
    for (int i = 0; i < components; ++i)
      doc.text(panel(0, i).x + w / 2, top - 10,
               display_name(names[static_cast<std::size_t>(i)], i + 1), anchor::middle,
               column_style);
  }
  void row_title(svg_document& doc, int row, std::string_view title) const {
    doc.upright_text(24, panel(row, 0).y + panel_h / 2, title, axis_title_style);
  }
  void x_title(svg_document& doc, int last_row, std::string_view title) const {
    for (int i = 0; i < components; ++i) {
      const box b = panel(last_row, i);
      doc.text(b.x + w / 2, b.bottom() + 38, title, anchor::middle, axis_title_style);
    }
  }
};

std::string motion_title(const motion_record& r) {
  return display_site(r.site) + (r.volume == 1 ? " \xE2\x80\x94 uncorrected accelerations"
                                               : " \xE2\x80\x94 corrected accelerations, "
                                                 "velocities and displacements");
}

std::string motion_subtitle(const motion_record& r) {
  return from_record(trimmed(r.file)) + " \xC2\xB7 Volume-" + std::to_string(r.volume) +
         " \xC2\xB7 components " + component_list(names_of(r)) + " \xC2\xB7 " + samples_summary(r);
}

std::string quantity_axis_title(int quantity) {
  return std::string(quantity_name[quantity]) + " (" + unit_name[quantity] + ")";
}

std::string volume1_svg(const motion_record& r) {
  const picture_size size = motion_picture_size(1);
  svg_document doc(size.width, size.height, motion_title(r));
  title_block(doc, motion_title(r), motion_subtitle(r));
  const double top = 70, panel_h = 150, gap = 12;
  const double w = size.width - left_margin - right_margin;
  const sampling how = sampling_of(r);
  const scale xs = time_scale(r, how, w);
  std::array<series_stats, components> stats;
  extent all;
  for (std::size_t i = 0; i < components; ++i) {
    stats[i] = stats_of(r.comp[i].acc);
    all.add(stats[i]);
  }
  const scale ys = symmetric_scale(magnitude(all), panel_h);
  for (int i = 0; i < components; ++i) {
    const motion_component& c = r.comp[static_cast<std::size_t>(i)];
    const box b{left_margin, top + i * (panel_h + gap), w, panel_h};
    draw_axes(doc, b, xs, ys, {i == components - 1, true});
    draw_trace(doc, b, xs, ys, c.acc, how.t0(c), how.dt(c), quantity_colour[0]);
    doc.upright_text(24, b.y + b.h / 2, quantity_axis_title(0), axis_title_style);
    corner_label(doc, b, false, display_name(c.name, i + 1), "#111", 0, true);
    peak_mark(doc, b, xs, ys, how, c, c.acc, stats[static_cast<std::size_t>(i)], 0, 1);
  }
  const double bottom = top + components * panel_h + (components - 1) * gap;
  doc.text(left_margin + w / 2, bottom + 38, how.by_time ? "Time (s)" : "Sample", anchor::middle,
           axis_title_style);
  return doc.finish();
}

std::string volume2_svg(const motion_record& r) {
  const picture_size size = motion_picture_size(2);
  svg_document doc(size.width, size.height, motion_title(r));
  title_block(doc, motion_title(r), motion_subtitle(r));
  const panel_grid grid(size.width, 94, 150, 12);
  const sampling how = sampling_of(r);
  const scale xs = time_scale(r, how, grid.w);
  grid.column_heads(doc, names_of(r));
  for (int q = 0; q < 3; ++q) {
    std::array<series_stats, components> stats;
    extent all;
    for (std::size_t i = 0; i < components; ++i) {
      stats[i] = stats_of(series_of(r.comp[i], q));
      all.add(stats[i]);
    }
    const scale ys = symmetric_scale(magnitude(all), grid.panel_h);
    grid.row_title(doc, q, quantity_axis_title(q));
    for (int i = 0; i < components; ++i) {
      const motion_component& c = r.comp[static_cast<std::size_t>(i)];
      const box b = grid.panel(q, i);
      draw_axes(doc, b, xs, ys, {q == 2, i == 0});
      const samples s = series_of(c, q);
      draw_trace(doc, b, xs, ys, s, how.t0(c), how.dt(c), quantity_colour[q]);
      peak_mark(doc, b, xs, ys, how, c, s, stats[static_cast<std::size_t>(i)], q, 0);
    }
  }
  grid.x_title(doc, 2, how.by_time ? "Time (s)" : "Sample");
  return doc.finish();
}

// --- Volume-3 -------------------------------------------------------------------------------

const std::vector<std::vector<float>>& table_of(const spectra_component& c, int quantity) {
  return quantity == 0 ? c.sa : quantity == 1 ? c.sv : c.sd;
}

// The values of a row of panels: every curve of every component.
template <class Each>
void for_each_curve(const spectra_record& r, int row, Each each) {
  for (const spectra_component& c : r.comp) {
    if (row == 3) {
      each(c, c.fourier, std::size_t{0});
      continue;
    }
    const auto& table = table_of(c, row);
    for (std::size_t k = 0; k < table.size(); ++k) each(c, table[k], k);
  }
}

// The largest value of a curve at a positive period, with its period.
struct curve_peak {
  bool found = false;
  float period = 0.0f, value = 0.0f;
};

curve_peak peak_of_curve(const std::vector<float>& period, const std::vector<float>& y) {
  curve_peak p;
  const std::size_t n = std::min(period.size(), y.size());
  for (std::size_t k = 0; k < n; ++k)
    if (period[k] > 0.0f && std::isfinite(period[k]) && y[k] > 0.0f && y[k] < INFINITY &&
        (!p.found || y[k] > p.value)) {
      p = {true, period[k], y[k]};
    }
  return p;
}

std::string damping_legend_text(const spectra_record& r, std::size_t k) {
  std::vector<std::string> seen;
  for (const spectra_component& c : r.comp)
    if (k < c.damping.size()) {
      std::string t = percent_text(c.damping[k]);
      if (std::find(seen.begin(), seen.end(), t) == seen.end()) seen.push_back(t);
    }
  std::string out;
  for (const std::string& t : seen) out += (out.empty() ? "" : "/") + t;
  return out;
}

std::string spectra_subtitle(const spectra_record& r) {
  std::array<std::string, components> names;
  for (std::size_t i = 0; i < components; ++i) names[i] = r.comp[i].name;
  const spectra_component& a = r.comp[0];
  std::string s = from_record(trimmed(r.file)) + " \xC2\xB7 Volume-3 \xC2\xB7 components " +
                  component_list(names) + " \xC2\xB7 " + std::to_string(a.damping.size()) +
                  " dampings, " + std::to_string(a.period.size()) + " periods";
  extent periods;
  for (float p : a.period)
    if (p > 0.0f) periods.add(p);
  if (!periods.empty())
    s += " from " + value_text(periods.lo) + " to " + value_text(periods.hi) + " s";
  return s;
}

}  // namespace

double sample_time(std::size_t j, double dt) {
  return static_cast<float>(static_cast<double>(j) * dt + first_sample_time);
}

std::string display_name(std::string_view four, int component) {
  std::string_view t = trimmed(four);
  if (t.find_first_not_of(' ') == std::string_view::npos)
    return "component " + std::to_string(component);
  return from_record(t);
}

std::string display_site(std::string_view four) {
  std::string_view t = trimmed(four);
  if (t.find_first_not_of(' ') == std::string_view::npos) return "Site without code";
  return "Site " + from_record(t);
}

std::string component_list(const std::array<std::string, components>& names) {
  std::string out;
  for (int i = 0; i < components; ++i) {
    if (i > 0) out += ", ";
    out += display_name(names[static_cast<std::size_t>(i)], i + 1);
  }
  return out;
}

std::size_t quoted_damping(const std::vector<float>& damping) {
  std::size_t best = 0;
  for (std::size_t k = 1; k < damping.size(); ++k)
    if (std::fabs(damping[k] - 0.05f) < std::fabs(damping[best] - 0.05f)) best = k;
  return best;
}

std::string percent_text(float damping) {
  return with_minus_sign(value_text(std::round(static_cast<double>(damping) * 1e4) / 100.0)) + " %";
}

picture_size motion_picture_size(int volume) {
  return volume == 1 ? picture_size{960, 596} : picture_size{1260, 618};
}

picture_size spectra_picture_size() { return {1260, 880}; }

std::string motion_svg(const motion_record& r) {
  return r.volume == 1 ? volume1_svg(r) : volume2_svg(r);
}

std::string spectra_svg(const spectra_record& r) {
  const picture_size size = spectra_picture_size();
  const std::string title = display_site(r.comp[0].site) +
                            " \xE2\x80\x94 response spectra and Fourier amplitude spectrum";
  svg_document doc(size.width, size.height, title);
  title_block(doc, title, spectra_subtitle(r));

  // Legend: one entry per damping, in the colours of the curves.
  std::size_t dampings = 0;
  for (const spectra_component& c : r.comp) dampings = std::max(dampings, c.sa.size());
  dampings = std::min(dampings, std::size(damping_colour));
  double x = left_margin;
  doc.text(x, 70, "Damping:", anchor::start, "font-size=\"12\" fill=\"#222\"");
  x += 64;
  for (std::size_t k = 0; k < dampings; ++k) {
    std::string style = "stroke=\"";
    style += damping_colour[k];
    style += "\" stroke-width=\"2.5\"";
    doc.line(x, 66, x + 22, 66, style);
    const std::string label = damping_legend_text(r, k);
    doc.text(x + 28, 70, label, anchor::start, "font-size=\"12\" fill=\"#222\"");
    x += 28 + 8.0 * static_cast<double>(label.size()) + 18;
  }

  const panel_grid grid(size.width, 108, 170, 14);
  std::array<std::string, components> names;
  for (std::size_t i = 0; i < components; ++i) names[i] = r.comp[i].name;
  grid.column_heads(doc, names);
  extent periods;
  for (const spectra_component& c : r.comp)
    for (float p : c.period)
      if (p > 0.0f) periods.add(p);
  const scale xs = periods.empty() ? log_scale(0.01, 10.0) : log_scale(periods.lo, periods.hi);

  static const char* const row_title[] = {"Sa, acceleration (mm/s\xC2\xB2)", "Sv, velocity (mm/s)",
                                          "Sd, displacement (mm)", "Fourier amplitude (mm/s)"};
  static const char* const row_unit[] = {"mm/s\xC2\xB2", "mm/s", "mm", "mm/s"};
  for (int row = 0; row < 4; ++row) {
    extent values;
    for_each_curve(r, row,
                   [&](const spectra_component& c, const std::vector<float>& y, std::size_t) {
                     const std::size_t n = std::min(c.period.size(), y.size());
                     for (std::size_t k = 0; k < n; ++k)
                       if (y[k] > 0.0f && c.period[k] > 0.0f) values.add(y[k]);
                   });
    // Five decades below the top are as deep as a reader looks into a spectrum; a seventh of the
    // height above the top keeps the peak labels clear of the curves.
    scale ys = log_scale(1.0, 10.0);
    if (!values.empty()) {
      const double lo = std::max(values.lo, values.hi * 1e-5);
      ys = log_scale(lo, values.hi * std::pow(values.hi / lo, 0.15));
    }
    grid.row_title(doc, row, row_title[row]);
    for (int i = 0; i < components; ++i) {
      const spectra_component& c = r.comp[static_cast<std::size_t>(i)];
      const box b = grid.panel(row, i);
      draw_axes(doc, b, xs, ys, {row == 3, i == 0});
      if (row == 3) {
        draw_curve(doc, b, xs, ys, c.period, c.fourier, fourier_colour);
        const curve_peak p = peak_of_curve(c.period, c.fourier);
        if (p.found) {
          draw_marker(doc, b, xs, ys, p.period, p.value, peak_colour);
          corner_label(doc, b, right_is_clear(b, xs, p.period),
                       "peak " + value_text(p.value) + " " + row_unit[row] + " at " +
                           value_text(p.period) + " s",
                       peak_colour);
        }
      } else {
        const auto& table = table_of(c, row);
        const std::size_t shown = std::min(table.size(), std::size(damping_colour));
        for (std::size_t k = 0; k < shown; ++k)
          draw_curve(doc, b, xs, ys, c.period, table[k], damping_colour[k]);
        for (std::size_t k = 0; k < shown; ++k) {
          const curve_peak p = peak_of_curve(c.period, table[k]);
          if (p.found) draw_marker(doc, b, xs, ys, p.period, p.value, damping_colour[k]);
        }
        if (!c.damping.empty() && !table.empty()) {
          const std::size_t k = std::min(quoted_damping(c.damping), shown - 1);
          const curve_peak p = peak_of_curve(c.period, table[k]);
          if (p.found)
            corner_label(doc, b, right_is_clear(b, xs, p.period),
                         percent_text(c.damping[k]) + ": peak " + value_text(p.value) + " " +
                             row_unit[row] + " at " + value_text(p.period) + " s",
                         damping_colour[k]);
        }
      }
      if (c.period.empty())
        doc.text(b.x + b.w / 2, b.y + b.h / 2 + 4, "no periods", anchor::middle, note_style);
    }
  }
  grid.x_title(doc, 3, "Period (s)");
  return doc.finish();
}

}  // namespace viewer
