// The pictures of Volume-1 and Volume-2 records: traces against time, their strong motion shaded.
#include <algorithm>
#include <cmath>

#include "viewer/axis.h"
#include "viewer/layout.h"
#include "viewer/pictures.h"
#include "viewer/svg.h"
#include "viewer/text.h"

namespace viewer {

namespace {

constexpr std::string_view quantity_colour[] = {"#1f3f8f", "#1b6b3a", "#8a3b12"};
// The 5-95 % Arias window pale, the 5-75 % window within it (the strongest shaking) deeper.
constexpr std::string_view window_fill = "#fbefcb";
constexpr std::string_view strongest_fill = "#f2d78c";
// The Husid curve dark, its window times as dots on it; the durations in the windows' own dark gold.
constexpr std::string_view husid_colour = "#3b2f0b";
constexpr std::string_view durations_style = "font-size=\"16\" fill=\"#7a5300\"";
constexpr const char* quantity_name[] = {"Acceleration", "Velocity", "Displacement"};
constexpr const char* unit_name[] = {"mm/s\xC2\xB2", "mm/s", "mm"};

// Volume-2 turns its row titles on two lines.
constexpr double v2_left_margin = turned_left_margin;
// A Volume-1 panel has a second axis in g on its right: its labels, then its turned unit, clear
// of the picture's edge (the descender of "g" reaches right of its baseline).
constexpr double g_axis_margin = 90, g_unit_x = picture_width - 20;

// A raw record is drawn as its accelerations alone; a corrected one with its integrals.
bool raw(const motion_record& r) { return r.kind.how == processing::raw; }

samples series_of(const motion_component& c, int quantity) {
  return quantity == 0 ? c.acc : quantity == 1 ? c.vel : c.dsp;
}

// How the samples of a component are placed along x: by time, or by number
// when a component has no usable sample interval.
struct sampling {
  bool by_time;
  double t0(const motion_component&) const { return by_time ? first_sample_time : 1.0; }
  double dt(const motion_component& c) const { return by_time ? c.dt : 1.0; }
  // Where sample j stands: its time by the one formula, or its number from 1.
  double at(const motion_component& c, std::size_t j) const {
    return by_time ? frame::time_of(static_cast<long long>(j), c.dt) : 1.0 + static_cast<double>(j);
  }
};

// Times to the sample interval's decimals: 0.01 s gives "12.35 s".
int time_decimals(double dt) {
  if (!usable_dt(dt)) return 3;
  // 0.01 s held in single precision is 0.0099999998 s: still two decimals.
  return std::clamp(static_cast<int>(std::ceil(-std::log10(dt) - 1e-5)), 0, 4);
}

std::string time_text(const sampling& how, std::size_t j, double dt) {
  if (!how.by_time) return "sample " + std::to_string(j + 1);
  return with_minus_sign(fixed_text(sample_time(j, dt), time_decimals(dt))) + " s";
}

std::string seconds_text(double t, double dt) {
  return with_minus_sign(fixed_text(t, time_decimals(dt))) + " s";
}

std::string samples_summary(const motion_record& r) {
  const motion_component& a = r.comp[0];
  bool same = true;
  for (const motion_component& c : r.comp)
    same = same && c.acc.count == a.acc.count && c.dt == a.dt;
  if (same) return std::to_string(a.acc.count) + " samples at " + value_text(a.dt) + " s";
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

// A symmetric scale about zero that holds every finite sample with some room above and below.
scale symmetric_scale(double top, double length) {
  const double m = top > 0.0 && std::isfinite(top) ? top * 1.15 : 1.0;
  // About a labelled tick every 28 px; on a low panel (beside a zoomed row and the Husid row)
  // closer, so that it keeps more than the one at zero: draw_axes labels every other one where
  // they would touch.
  return linear_scale(-m, m, length, length < 90 ? 22.0 : 28.0);
}

double magnitude(const extent& e) {
  return e.empty() ? 0.0 : std::max(std::fabs(e.lo), std::fabs(e.hi));
}

// The peak of a trace, ringed and labelled above its panel (on two lines where `upper` is given).
void peak_mark(svg_document& doc, const box& b, const scale& xs, const scale& ys,
               const sampling& how, const motion_component& c, const series_stats& st,
               const std::string& label, const std::string& upper = {}) {
  const peak p = st.largest();
  if (!p.found) {
    panel_note(doc, b, "no samples");
    return;
  }
  // Samples all zero: nothing moved, and a ring at the first sample would claim a peak there.
  if (p.value == 0.0f) {
    panel_note(doc, b, "no motion: every sample is 0");
    return;
  }
  peak_above(doc, b, xs, ys, how.at(c, p.index), p.value, label, upper);
}

// The strong-motion windows of component i shaded in its acceleration panel.
void shade_windows(svg_document& doc, const box& b, const scale& xs, const strong_motion& sm,
                   std::size_t i) {
  const extent& all = sm.window[i];
  if (!all.empty()) shade(doc, b, xs, all.lo, all.hi, window_fill);
  const extent& strongest = sm.strongest[i];
  if (!strongest.empty()) shade(doc, b, xs, strongest.lo, strongest.hi, strongest_fill);
}

// The time axis of the samples, a little wider than they run, so that a spike at the first or
// the last sample is drawn inside the frame, not on it.
scale time_scale(const motion_record& r, const sampling& how, double length) {
  extent span;
  for (const motion_component& c : r.comp) {
    std::size_t n = c.acc.count;
    for (int q = 1; q < 3; ++q) n = std::max(n, series_of(c, q).count);
    if (n == 0) continue;
    span.add(how.t0(c));
    span.add(how.at(c, n - 1));
  }
  if (span.empty()) span.add(how.by_time ? first_sample_time : 1.0);
  // Eight pixels each side: room for the ring of a peak at either end.
  const double pad = (span.hi - span.lo) * 8.0 / std::max(length - 16.0, 1.0);
  return linear_scale(span.lo - pad, span.hi + pad, length, 90.0);
}

std::string motion_title(const motion_record& r) {
  return display_site(r.site) + em_dash +
         (raw(r) ? "uncorrected acceleration" : "acceleration, velocity, displacement");
}

std::vector<std::string> motion_lines(const motion_record& r, const strong_motion& sm) {
  std::string shaded;
  for (const extent& w : sm.window)
    if (!w.empty())
      shaded = middle_dot + std::string(
                                "shaded: 5\xE2\x80\x93"
                                "75 % (darker) and 5\xE2\x80\x93"
                                "95 % of Arias intensity");
  std::vector<std::string> lines = {from_file_name(trimmed(r.file)) + middle_dot +
                                        std::string(r.kind.title) + middle_dot + "components " +
                                        component_list(names_of(r)),
                                    samples_summary(r) + shaded};
  if (raw(r))
    lines.push_back(
        "Raw samples, the instrument's offset kept; Arias windows after removing the "
        "mean");
  return lines;
}

std::string time_axis_title(const sampling& how) {
  return how.by_time ? "Time (s); time 0 is 5 s after the first sample" : "Sample";
}

std::string g_text(double mm_s2) { return three_figures(mm_s2 / standard_gravity) + " g"; }

// The heights of a motion picture's parts, so the picture and its size agree. With a zoomed row
// the panels are lower, so that the picture and its header lines still fit a page.
struct motion_layout {
  double top, panel_h, husid_h, panels, zoom_h, zoom, header, height;
};

constexpr double v2_gap = 8;
// A Volume-2 acceleration's peak label takes two lines above its panel.
constexpr double v2_acc_title = row_title + label_line;
// So do the Husid panel's two durations.
constexpr double husid_title = row_title + label_line;

motion_layout layout_of(const motion_record& r, const strong_motion& sm) {
  motion_layout l;
  const bool zoomed = !sm.zoom.empty();
  // A raw record's title block has a third line, which says what its windows are of.
  l.top = below_title + (raw(r) ? text_line : 0.0);
  if (raw(r)) {
    l.panel_h = zoomed ? 110 : 130;
    l.panels = l.top + 3 * (row_title + l.panel_h) + x_labels;
    l.husid_h = 0;
  } else {
    // A corrected record has its Husid row under the displacements, on their time axis.
    l.panel_h = zoomed ? 74 : 120;
    l.husid_h = zoomed ? 62 : 100;
    l.panels = l.top + text_line + v2_acc_title + 2 * row_title + husid_title + 3 * l.panel_h +
               l.husid_h + 3 * v2_gap + x_labels;
  }
  l.zoom_h = l.panel_h;
  l.zoom = l.panels + (zoomed ? 10 + text_line + row_title + l.zoom_h + x_labels : 0.0);
  l.header = l.zoom;
  l.height = std::ceil(l.header + header_block_height(r.header) + 12);
  return l;
}

// A row of acceleration panels over the strongest shaking, one per component, on the scale `ys`
// of the panels above.
void zoom_row(svg_document& doc, const motion_record& r, const strong_motion& sm,
              const sampling& how, const scale& ys, double y, double h) {
  const panel_grid grid(raw(r) ? left_margin : v2_left_margin);
  const motion_component& first = r.comp[0];
  doc.text(grid.left, y + 16,
           "Zoomed to the strongest shaking, " + seconds_text(sm.zoom.lo, first.dt) + " to " +
               seconds_text(sm.zoom.hi, first.dt) +
               ": 5\xE2\x80\x93"
               "75 % of Arias and the PGA",
           anchor::start, line_style);
  y += text_line;
  grid.column_heads(doc, y + 16, names_of(r));
  y += row_title;
  const scale xs = linear_scale(sm.zoom.lo, sm.zoom.hi, grid.w, 70.0);
  // The row's quantity and unit, as the rows above give theirs.
  if (raw(r))
    doc.upright_text(20, y + h / 2, std::string(quantity_name[0]) + " (" + unit_name[0] + ")",
                     bold_style);
  else {
    doc.upright_text(18, y + h / 2, quantity_name[0], bold_style);
    doc.upright_text(38, y + h / 2, std::string("(") + unit_name[0] + ")", bold_style);
  }
  for (int i = 0; i < components; ++i) {
    const motion_component& c = r.comp[static_cast<std::size_t>(i)];
    const box b = grid.panel(i, y, h);
    draw_axes(doc, b, xs, ys, {true, i == 0});
    shade_windows(doc, b, xs, sm, static_cast<std::size_t>(i));
    draw_trace(doc, b, xs, ys, c.acc, how.t0(c), how.dt(c), quantity_colour[0]);
  }
  doc.text(picture_width / 2.0, y + h + 44, "Time (s)", anchor::middle, axis_title_style);
}

// A corrected record's Husid row: each component's Arias intensity run up to each time over its
// whole, 0 to 1, on the time axis of the panels above, its 5-75 % and 5-95 % windows shaded as
// in the acceleration panels, where the curve crosses 5, 75 and 95 % dotted, and the two
// durations on two lines above the panel (one would be wider than it).
void husid_row(svg_document& doc, const motion_record& r, const motion_record_measures& measured,
               const sampling& how, const scale& xs, double y, double h) {
  const panel_grid grid(v2_left_margin);
  const scale ys = linear_scale(0.0, 1.0, h, 28.0);
  y += husid_title;
  doc.upright_text(18, y + h / 2, "Husid", bold_style);
  doc.upright_text(38, y + h / 2, "(share)", bold_style);
  for (int i = 0; i < components; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    const motion_component& c = r.comp[at];
    const motion_measures& m = measured.comp[at];
    const box b = grid.panel(i, y, h);
    draw_axes(doc, b, xs, ys, {true, i == 0});
    shade_windows(doc, b, xs, measured.strong, at);
    const std::vector<float> curve = how.by_time ? husid(c.acc) : std::vector<float>();
    if (curve.empty()) {
      panel_note(doc, b, "no Arias intensity");
      continue;
    }
    draw_trace(doc, b, xs, ys, {curve.data(), curve.size()}, how.t0(c), how.dt(c), husid_colour);
    const std::optional<double> times[] = {m.t5, m.t75, m.t95};
    const double shares[] = {0.05, 0.75, 0.95};
    for (std::size_t k = 0; k < 3; ++k)
      if (times[k]) draw_dot(doc, b, xs, ys, *times[k], shares[k], husid_colour);
    const std::optional<double> d75 = m.d5_75(), d95 = m.d5_95();
    if (d75 && d95) {
      doc.text(b.right(), b.y - 6 - label_line,
               "D5\xE2\x80\x93" "75 " + seconds_text(*d75, c.dt), anchor::end,
               durations_style);
      doc.text(b.right(), b.y - 6, "D5\xE2\x80\x93" "95 " + seconds_text(*d95, c.dt),
               anchor::end, durations_style);
    }
  }
}

std::string volume1_svg(const motion_record& r, const motion_record_measures& measured) {
  const strong_motion& sm = measured.strong;
  const motion_layout layout = layout_of(r, sm);
  const std::string title = motion_title(r);
  svg_document doc(picture_width, static_cast<int>(layout.height), title);
  title_block(doc, title, motion_lines(r, sm));
  const double w = picture_width - left_margin - g_axis_margin;
  const sampling how{timed(r)};
  const scale xs = time_scale(r, how, w);
  std::array<series_stats, components> stats;
  extent all;
  for (std::size_t i = 0; i < components; ++i) {
    stats[i] = measured.comp[i].series[0];
    all.add(stats[i]);
  }
  const double panel_h = layout.panel_h;
  const scale ys = symmetric_scale(magnitude(all), panel_h);
  const scale gs = linear_scale(ys.lo / standard_gravity, ys.hi / standard_gravity, panel_h, 34.0);
  for (int i = 0; i < components; ++i) {
    const motion_component& c = r.comp[static_cast<std::size_t>(i)];
    const box b{left_margin, layout.top + row_title + i * (row_title + panel_h), w, panel_h};
    draw_axes(doc, b, xs, ys, {i == components - 1, true});
    shade_windows(doc, b, xs, sm, static_cast<std::size_t>(i));
    draw_trace(doc, b, xs, ys, c.acc, how.t0(c), how.dt(c), quantity_colour[0]);
    draw_right_axis(doc, b, gs);
    // The component's name stands outside the panel, where it can cover nothing.
    doc.upright_text(20, b.y + b.h / 2, display_name(c.name, i + 1) + " (mm/s\xC2\xB2)",
                     bold_style);
    doc.upright_text(g_unit_x, b.y + b.h / 2, "g", axis_title_style);
    const peak p = stats[static_cast<std::size_t>(i)].largest();
    const std::string label = p.found ? "peak " + three_figures(p.value) +
                                            " mm/s\xC2\xB2 = " + g_text(p.value) + " at " +
                                            time_text(how, p.index, how.dt(c))
                                      : std::string();
    peak_mark(doc, b, xs, ys, how, c, stats[static_cast<std::size_t>(i)], label);
  }
  const double bottom = layout.top + components * (row_title + panel_h);
  doc.text(left_margin + w / 2, bottom + 44, time_axis_title(how), anchor::middle,
           axis_title_style);
  if (!sm.zoom.empty()) zoom_row(doc, r, sm, how, ys, layout.panels + 10, layout.zoom_h);
  header_block(doc, layout.header, r.header);
  return doc.finish();
}

std::string volume2_svg(const motion_record& r, const motion_record_measures& measured) {
  const strong_motion& sm = measured.strong;
  const motion_layout layout = layout_of(r, sm);
  const std::string title = motion_title(r);
  svg_document doc(picture_width, static_cast<int>(layout.height), title);
  title_block(doc, title, motion_lines(r, sm));
  const panel_grid grid(v2_left_margin);
  const sampling how{timed(r)};
  const scale xs = time_scale(r, how, grid.w);
  double y = layout.top;
  grid.column_heads(doc, y + 16, names_of(r));
  y += text_line;
  scale acc_scale;
  for (int q = 0; q < 3; ++q) {
    std::array<series_stats, components> stats;
    extent all;
    for (std::size_t i = 0; i < components; ++i) {
      stats[i] = measured.comp[i].series[static_cast<std::size_t>(q)];
      all.add(stats[i]);
    }
    const double panel_h = layout.panel_h;
    const scale ys = symmetric_scale(magnitude(all), panel_h);
    if (q == 0) acc_scale = ys;
    y += q == 0 ? v2_acc_title : row_title;
    // The row's quantity and unit, turned, on two lines: one would be longer than the panel.
    doc.upright_text(18, y + panel_h / 2, quantity_name[q], bold_style);
    doc.upright_text(38, y + panel_h / 2, std::string("(") + unit_name[q] + ")", bold_style);
    for (int i = 0; i < components; ++i) {
      const motion_component& c = r.comp[static_cast<std::size_t>(i)];
      const box b = grid.panel(i, y, panel_h);
      draw_axes(doc, b, xs, ys, {false, i == 0});
      if (q == 0) shade_windows(doc, b, xs, sm, static_cast<std::size_t>(i));
      const samples s = series_of(c, q);
      draw_trace(doc, b, xs, ys, s, how.t0(c), how.dt(c), quantity_colour[q]);
      // Every peak with its unit and time; an acceleration's in g as well, on a line above.
      const peak p = stats[static_cast<std::size_t>(i)].largest();
      std::string label, upper;
      if (p.found) {
        const std::string when = " at " + time_text(how, p.index, how.dt(c));
        if (q == 0) {
          upper = three_figures(p.value) + " " + unit_name[q] + " = " + g_text(p.value);
          label = when.substr(1);
        } else {
          label = three_figures(p.value) + " " + unit_name[q] + when;
        }
      }
      peak_mark(doc, b, xs, ys, how, c, stats[static_cast<std::size_t>(i)], label, upper);
    }
    y += panel_h + v2_gap;
  }
  husid_row(doc, r, measured, how, xs, y, layout.husid_h);
  y += husid_title + layout.husid_h;
  doc.text(grid.left + (picture_width - right_margin - grid.left) / 2, y + 44, time_axis_title(how),
           anchor::middle, axis_title_style);
  if (!sm.zoom.empty()) zoom_row(doc, r, sm, how, acc_scale, layout.panels + 10, layout.zoom_h);
  header_block(doc, layout.header, r.header);
  return doc.finish();
}

}  // namespace

std::string motion_svg(const measured_motion& x) {
  switch (x.record.kind.how) {
    case processing::raw: return volume1_svg(x.record, x.measures);
    case processing::corrected: return volume2_svg(x.record, x.measures);
  }
  return {};  // every processing has its drawing above
}

picture_size motion_picture_size(const measured_motion& x) {
  return {picture_width, static_cast<int>(layout_of(x.record, x.measures.strong).height)};
}

}  // namespace viewer
