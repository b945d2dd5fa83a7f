// The three pictures, made to be printed 16 cm wide.
#include "viewer/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "viewer/axis.h"
#include "viewer/measures.h"
#include "viewer/svg.h"
#include "viewer/text.h"

namespace viewer {

namespace {

// Indexed by quantity in the order series_of uses (0 acceleration, 1 velocity, 2 displacement).
// volume1_svg and the zoom row use only entry 0; volume2_svg uses the row's own quantity.
constexpr std::string_view quantity_colour[] = {"#1f3f8f", "#1b6b3a", "#8a3b12"};
constexpr std::string_view peak_colour = "#c62828";
constexpr std::string_view fourier_colour = "#333333";
constexpr std::string_view window_fill = "#f9e9b8";
// The quoted damping (5 %) is drawn strong in a dark colour; the others thin, each in its own
// colour and dashes, so they stay apart in black and white. The colours are distinct on white
// and for the common forms of colour blindness.
constexpr std::string_view strong_colour = "#10306e";
// Paired index by index with damping_dashes. damping_stroke picks an entry by index modulo this
// array's size, so damping_dashes must have at least as many entries. A tenth non-quoted damping
// reuses the first colour and dashes.
constexpr std::string_view damping_colour[] = {"#d95f02", "#1b9e77", "#7570b3", "#e7298a",
                                               "#66a61e", "#a6761d", "#666666", "#17becf",
                                               "#b8860b"};
constexpr std::string_view damping_dashes[] = {"8 4",   "2 3", "10 3 2 3", "4 2", "1 3",
                                               "12 4", "6 2 2 2", "3 5",      "8 2"};
// Row titles of volume2_svg, indexed by quantity like quantity_colour and series_of; unit_name
// gives the matching unit on the second turned line.
constexpr const char* quantity_name[] = {"Acceleration", "Velocity", "Displacement"};
constexpr const char* unit_name[] = {"mm/s\xC2\xB2", "mm/s", "mm"};
constexpr const char* dash = " \xE2\x80\x94 ";
constexpr const char* dot = " \xC2\xB7 ";

constexpr std::string_view title_style = "font-size=\"20\" font-weight=\"bold\" fill=\"#111\"";
constexpr std::string_view line_style = "font-size=\"16\" fill=\"#333\"";
constexpr std::string_view axis_title_style = "font-size=\"16\" fill=\"#222\"";
constexpr std::string_view bold_style = "font-size=\"16\" font-weight=\"bold\" fill=\"#111\"";
constexpr std::string_view note_style = "font-size=\"16\" fill=\"#777\"";
constexpr std::string_view peak_style = "font-size=\"16\" fill=\"#c62828\"";
// Header lines are fixed-column text: shown in a fixed-width face with their inner blanks kept.
// 80 characters of DejaVu Sans Mono at 16 px take 770 px.
constexpr std::string_view header_style =
    "font-family=\"DejaVu Sans Mono, Consolas, Courier New, monospace\" font-size=\"16\" "
    "fill=\"#333\" xml:space=\"preserve\"";
constexpr std::string_view header_bold_style =
    "font-family=\"DejaVu Sans Mono, Consolas, Courier New, monospace\" font-size=\"16\" "
    "font-weight=\"bold\" fill=\"#111\" xml:space=\"preserve\"";

// Margins and gaps, in pixels. The left margin holds the value labels and a turned title.
constexpr double left_margin = 84, right_margin = 14, column_gap = 22;
// Volume-2 turns its row titles on two lines.
constexpr double v2_left_margin = 100;
// A Volume-1 panel has a second axis in g on its right.
constexpr double g_axis_margin = 70;
// layout_of, header_block_height and the spectra height functions add up these same steps. A
// change here must move the drawing and the sizes together, or the content runs past the picture's
// bottom.
constexpr double text_line = 22;  // from one line of a text block to the next
constexpr double row_title = 24;  // a title line above a row of panels, or a peak's label
constexpr double x_labels = 54;   // below a panel: its tick labels and the axis title

// Quantity 0 is acceleration and 1 velocity; any other value gives displacement.
samples series_of(const motion_component& c, int quantity) {
  return quantity == 0 ? c.acc : quantity == 1 ? c.vel : c.dsp;
}

// Rejects NaN, both infinities, zero and negative intervals.
bool usable_dt(double dt) { return std::isfinite(dt) && dt > 0.0; }

// How the samples of a component are placed along x: by time, or by number
// when a component has no usable sample interval.
struct sampling {
  // When false, x is the sample number: the first sample sits at 1 and each step is 1, whatever
  // the component's dt.
  bool by_time;
  double t0(const motion_component&) const { return by_time ? first_sample_time : 1.0; }
  double dt(const motion_component& c) const { return by_time ? c.dt : 1.0; }
};

// A single component that has acceleration samples but no usable dt turns the whole record to
// sample numbers, so every panel shares one kind of x axis. A component with no acceleration
// samples does not count.
sampling sampling_of(const motion_record& r) {
  for (const motion_component& c : r.comp)
    if (c.acc.count > 0 && !usable_dt(c.dt)) return {false};
  return {true};
}

// Times to the sample interval's decimals: 0.01 s gives "12.35 s".
int time_decimals(double dt) {
  // Decimals run from 0 to 4. For example, 0.005 s gives ceil(2.301) = 3, 10 s gives -1 and is
  // clamped to 0, and 1e-6 s is clamped to 4. An unusable dt gets 3.
  if (!usable_dt(dt)) return 3;
  // 0.01 s held in single precision is 0.0099999998 s: still two decimals.
  return std::clamp(static_cast<int>(std::ceil(-std::log10(dt) - 1e-5)), 0, 4);
}

// j is the zero-based sample index. In sample mode the text counts from 1; otherwise the time
// comes from sample_time with the interval's decimals.
std::string time_text(const sampling& how, std::size_t j, double dt) {
  if (!how.by_time) return "sample " + std::to_string(j + 1);
  return with_minus_sign(fixed_text(sample_time(j, dt), time_decimals(dt))) + " s";
}

std::string seconds_text(double t, double dt) {
  return with_minus_sign(fixed_text(t, time_decimals(dt))) + " s";
}

std::array<std::string, components> names_of(const motion_record& r) {
  std::array<std::string, components> n;
  for (std::size_t i = 0; i < components; ++i) n[i] = r.comp[i].name;
  return n;
}

// Counts and intervals are compared exactly. When all components agree, one count and one interval
// are given. Otherwise each list runs in component order, for example "samples 2000, 2000, 1999 at
// …".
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
  // The margin is 15 %: a top of 400 gives -460 to 460. A zero, negative, NaN or infinite top, as
  // from an empty extent through magnitude, falls back to -1 to 1.
  const double m = top > 0.0 && std::isfinite(top) ? top * 1.15 : 1.0;
  return linear_scale(-m, m, length, 34.0);
}

// Returns the larger absolute end, so an extent of -300 to 120 gives 300. An empty extent gives 0,
// which symmetric_scale turns into its default range.
double magnitude(const extent& e) {
  return e.empty() ? 0.0 : std::max(std::fabs(e.lo), std::fabs(e.hi));
}

// The peak of a trace: a ring on the sample, and its label on the line above the panel, right
// aligned, where it can cover neither the trace nor the ring however busy the record is.
void peak_mark(svg_document& doc, const box& b, const scale& xs, const scale& ys,
               const sampling& how, const motion_component& c, const series_stats& st,
               const std::string& label) {
  // With no peak found, the panel says "no samples" at its centre and no label or ring is drawn.
  const peak p = st.largest();
  if (!p.found) {
    doc.text(b.x + b.w / 2, b.y + b.h / 2 + 6, "no samples", anchor::middle, note_style);
    return;
  }
  // The ring's x uses the same t0 + index × dt placement as draw_trace, so it sits on the drawn
  // sample in both time and sample modes.
  draw_marker(doc, b, xs, ys, how.t0(c) + static_cast<double>(p.index) * how.dt(c), p.value,
              peak_colour);
  // The baseline is 6 px above the panel, inside the row_title band that each panel reserves above
  // itself.
  doc.text(b.right(), b.y - 6, label, anchor::end, peak_style);
}

// The time axis of the samples, a little wider than they run, so that a spike at the first or
// the last sample is drawn inside the frame, not on it.
scale time_scale(const motion_record& r, const sampling& how, double length) {
  // Each component contributes its longest series, so a longer velocity or displacement still
  // fits. Components with no samples at all are skipped. If none has samples, the span is a single
  // point.
  extent span;
  for (const motion_component& c : r.comp) {
    std::size_t n = c.acc.count;
    for (int q = 1; q < 3; ++q) n = std::max(n, series_of(c, q).count);
    if (n == 0) continue;
    span.add(how.t0(c));
    span.add(how.t0(c) + static_cast<double>(n - 1) * how.dt(c));
  }
  if (span.empty()) span.add(how.by_time ? first_sample_time : 1.0);
  // Eight pixels each side: room for the ring of a peak at either end.
  const double pad = (span.hi - span.lo) * 8.0 / std::max(length - 16.0, 1.0);
  // pad is 8 px in data units. For a span of 0 to 100 s on 600 px, pad = 100 × 8 / 584 ≈ 1.37 s,
  // so the samples fill the middle 584 px.
  return linear_scale(span.lo - pad, span.hi + pad, length, 90.0);
}

// The title and the lines under it; returns where the next block may start.
double title_block(svg_document& doc, std::string_view title,
                   const std::vector<std::string>& lines) {
  // The title baseline is at 28 and each further line is 22 lower. The return value is the last
  // baseline + 16. With the two lines of motion_lines or spectra_lines that gives 88, the top that
  // layout_of and spectra_top assume.
  doc.text(left_margin, 28, title, anchor::start, title_style);
  double y = 28;
  for (const std::string& l : lines) {
    y += text_line;
    doc.text(left_margin, y, l, anchor::start, line_style);
  }
  return y + 16;
}

// Headers longer than shown_header_lines are cut to that many lines.
std::size_t header_lines_shown(const std::vector<std::string>& header) {
  return std::min(header.size(), shown_header_lines);
}

// The height is 16 for the intro line, 22 per header line and 8 below. A record with no header
// lines adds nothing, and header_block then draws nothing.
double header_block_height(const std::vector<std::string>& header) {
  const std::size_t n = header_lines_shown(header);
  return n == 0 ? 0.0 : 16.0 + text_line * static_cast<double>(n) + 8.0;
}

// The record's own identification under the panels: its header lines as written, escaped but
// otherwise untouched; the filtering line (line 12) in bold.
void header_block(svg_document& doc, double y, const std::vector<std::string>& header) {
  // Drawn from x = 15 rather than left_margin, so the fixed-width lines get the full width. k ==
  // 11 is the twelfth line, counted from zero.
  const std::size_t n = header_lines_shown(header);
  if (n == 0) return;
  y += 16;
  doc.text(15, y,
           "Record header, lines 1\xE2\x80\x93" + std::to_string(n) +
               " as in the file (line 12, the filtering line, in bold):",
           anchor::start, line_style);
  for (std::size_t k = 0; k < n; ++k) {
    y += text_line;
    doc.text(15, y, from_record(trimmed(header[k])), anchor::start,
             k == 11 ? header_bold_style : header_style);
  }
}

// A grid of panels, a column per component.
struct panel_grid {
  // The panel width is the space between the left and right margins, less one column_gap between
  // each pair of columns, split evenly among the components.
  double left, w;
  explicit panel_grid(double left_ = left_margin)
      : left(left_), w((picture_width - left_ - right_margin - (components - 1) * column_gap) /
                       components) {}
  // Column i starts at left + i × (w + column_gap). The caller gives y as the panel's top edge.
  box panel(int i, double y, double h) const { return {left + i * (w + column_gap), y, w, h}; }
  void column_heads(svg_document& doc, double y,
                    const std::array<std::string, components>& names) const {
    // Each name is centred over its column at baseline y. A blank name becomes "component N"
    // through display_name.
    for (int i = 0; i < components; ++i)
      doc.text(panel(i, y, 0).x + w / 2, y, display_name(names[static_cast<std::size_t>(i)], i + 1),
               anchor::middle, bold_style);
  }
};

std::string motion_title(const motion_record& r) {
  return display_site(r.site) + dash +
         (r.volume == 1 ? "uncorrected acceleration" : "acceleration, velocity, displacement");
}

// The shaded note is added when any component has a non-empty Arias window. The vector always
// holds exactly two lines, which layout_of's top relies on.
std::vector<std::string> motion_lines(const motion_record& r, const strong_motion& sm) {
  std::string shaded;
  for (const extent& w : sm.window)
    if (!w.empty()) shaded = dot + std::string("shaded: 5\xE2\x80\x93" "95 % Arias intensity");
  return {from_record(trimmed(r.file)) + dot + "Volume-" + std::to_string(r.volume) + dot +
              "components " + component_list(names_of(r)),
          samples_summary(r) + shaded};
}

std::string time_axis_title(const sampling& how) {
  return how.by_time ? "Time (s); time 0 is 5 s after the first sample" : "Sample";
}

// The value is divided by standard_gravity, which must be in the same millimetre unit as the value
// for the result to be in g.
std::string g_text(double mm_s2) {
  return three_figures(mm_s2 / standard_gravity) + " g";
}

// The heights of a motion picture's parts, so the picture and its size agree.
struct motion_layout {
  // top is where the panel rows begin; panels is the bottom of the main panels with their x
  // labels; zoom is the bottom of the zoom row, or equal to panels when there is none; header is
  // where the header block starts; height is the whole picture rounded up.
  double top, panels, zoom, header, height;
};

constexpr double v1_panel_h = 130, v2_panel_h = 120, v2_gap = 8, zoom_h = 120;

// For Volume-1 the panels end at 88 + 3 × (24 + 130) + 54 = 604. For Volume-2 they end at 88 + 22
// + 3 × (24 + 120) + 16 + 54 = 612. A zoom row adds 10 + 22 + 24 + 120 + 54 = 230.
motion_layout layout_of(const motion_record& r, const strong_motion& sm) {
  motion_layout l;
  l.top = 28 + 2 * text_line + 16;
  if (r.volume == 1)
    l.panels = l.top + 3 * (row_title + v1_panel_h) + x_labels;
  else
    l.panels = l.top + text_line + 3 * (row_title + v2_panel_h) + 2 * v2_gap + x_labels;
  l.zoom = l.panels + (sm.zoom.empty() ? 0.0 : 10 + text_line + row_title + zoom_h + x_labels);
  l.header = l.zoom;
  // 12 px are left below the header block, and the total is rounded up to whole pixels for the
  // integer picture size.
  l.height = std::ceil(l.header + header_block_height(r.header) + 12);
  return l;
}

// A row of acceleration panels over the strong-motion window, one per component, on the scale
// `ys` of the panels above.
void zoom_row(svg_document& doc, const motion_record& r, const strong_motion& sm,
              const sampling& how, const scale& ys, double y) {
  // The grid uses the same left margin as the panels above it. The zoom bounds are written with
  // the first component's interval decimals.
  const panel_grid grid(r.volume == 1 ? left_margin : v2_left_margin);
  const motion_component& first = r.comp[0];
  doc.text(grid.left, y + 16,
           "Zoomed to the strong motion: " + seconds_text(sm.zoom.lo, first.dt) + " to " +
               seconds_text(sm.zoom.hi, first.dt) +
               " (5\xE2\x80\x93" "95 % Arias intensity shaded)",
           anchor::start, line_style);
  y += text_line;
  grid.column_heads(doc, y + 16, names_of(r));
  y += row_title;
  // The x scale covers only the zoom window, while each component's whole acceleration series is
  // passed to draw_trace.
  const scale xs = linear_scale(sm.zoom.lo, sm.zoom.hi, grid.w, 70.0);
  for (int i = 0; i < components; ++i) {
    const motion_component& c = r.comp[static_cast<std::size_t>(i)];
    const box b = grid.panel(i, y, zoom_h);
    // Every zoom panel gets the first flag, but only the first column gets the second. The
    // full-record rows set the first flag only on their lowest row.
    draw_axes(doc, b, xs, ys, {true, i == 0});
    const extent& w = sm.window[static_cast<std::size_t>(i)];
    if (!w.empty()) shade(doc, b, xs, w.lo, w.hi, window_fill);
    draw_trace(doc, b, xs, ys, c.acc, how.t0(c), how.dt(c), quantity_colour[0]);
  }
  // 44 px below the panels, within the 54 px x_labels band that layout_of reserves.
  doc.text(picture_width / 2.0, y + zoom_h + 44, "Time (s)", anchor::middle, axis_title_style);
}

// All three components share one acceleration scale, set by the largest magnitude among them, so
// their amplitudes compare directly. The g axis on the right is that scale divided by
// standard_gravity, so both axes mark the same heights.
std::string volume1_svg(const motion_record& r) {
  const strong_motion sm = strong_motion_of(r);
  const motion_layout layout = layout_of(r, sm);
  const std::string title = motion_title(r);
  svg_document doc(picture_width, static_cast<int>(layout.height), title);
  title_block(doc, title, motion_lines(r, sm));
  // A single column of stacked panels: the full width less the left margin and the g axis's margin
  // on the right.
  const double w = picture_width - left_margin - g_axis_margin;
  const sampling how = sampling_of(r);
  const scale xs = time_scale(r, how, w);
  std::array<series_stats, components> stats;
  extent all;
  for (std::size_t i = 0; i < components; ++i) {
    stats[i] = stats_of(r.comp[i].acc);
    all.add(stats[i]);
  }
  const scale ys = symmetric_scale(magnitude(all), v1_panel_h);
  const scale gs = linear_scale(ys.lo / standard_gravity, ys.hi / standard_gravity, v1_panel_h,
                                34.0);
  for (int i = 0; i < components; ++i) {
    const motion_component& c = r.comp[static_cast<std::size_t>(i)];
    // Panel i starts row_title below the previous row's bottom. That free band holds the peak
    // label drawn by peak_mark.
    const box b{left_margin, layout.top + row_title + i * (row_title + v1_panel_h), w, v1_panel_h};
    draw_axes(doc, b, xs, ys, {i == components - 1, true});
    const extent& win = sm.window[static_cast<std::size_t>(i)];
    if (!win.empty()) shade(doc, b, xs, win.lo, win.hi, window_fill);
    draw_trace(doc, b, xs, ys, c.acc, how.t0(c), how.dt(c), quantity_colour[0]);
    draw_right_axis(doc, b, gs);
    // The component's name stands outside the panel, where it can cover nothing.
    doc.upright_text(20, b.y + b.h / 2, display_name(c.name, i + 1) + " (mm/s\xC2\xB2)",
                     bold_style);
    doc.upright_text(picture_width - 12, b.y + b.h / 2, "g", axis_title_style);
    const peak p = stats[static_cast<std::size_t>(i)].largest();
    // When no peak is found the label stays empty, and peak_mark writes "no samples" instead.
    const std::string label =
        p.found ? "peak " + three_figures(p.value) + " mm/s\xC2\xB2 = " + g_text(p.value) +
                      " at " + time_text(how, p.index, how.dt(c))
                : std::string();
    peak_mark(doc, b, xs, ys, how, c, stats[static_cast<std::size_t>(i)], label);
  }
  // The bottom edge of the last panel. The axis title sits 44 px lower, as in the zoom row.
  const double bottom = layout.top + components * (row_title + v1_panel_h);
  doc.text(left_margin + w / 2, bottom + 44, time_axis_title(how), anchor::middle,
           axis_title_style);
  // The extra 10 px matches the gap layout_of counts before the zoom row.
  if (!sm.zoom.empty()) zoom_row(doc, r, sm, how, ys, layout.panels + 10);
  header_block(doc, layout.header, r.header);
  return doc.finish();
}

// The panels form a grid of components (columns) by quantity (rows). Each quantity row has its own
// symmetric scale shared by its components. The acceleration scale is kept for the zoom row.
std::string volume2_svg(const motion_record& r) {
  const strong_motion sm = strong_motion_of(r);
  const motion_layout layout = layout_of(r, sm);
  const std::string title = motion_title(r);
  svg_document doc(picture_width, static_cast<int>(layout.height), title);
  title_block(doc, title, motion_lines(r, sm));
  const panel_grid grid(v2_left_margin);
  const sampling how = sampling_of(r);
  const scale xs = time_scale(r, how, grid.w);
  double y = layout.top;
  grid.column_heads(doc, y + 16, names_of(r));
  y += text_line;
  scale acc_scale;
  for (int q = 0; q < 3; ++q) {
    std::array<series_stats, components> stats;
    extent all;
    for (std::size_t i = 0; i < components; ++i) {
      stats[i] = stats_of(series_of(r.comp[i], q));
      all.add(stats[i]);
    }
    const scale ys = symmetric_scale(magnitude(all), v2_panel_h);
    // Only row 0's scale is kept; the zoom row draws acceleration on it so zoomed and full traces
    // have the same heights.
    if (q == 0) acc_scale = ys;
    y += row_title;
    // The row's quantity and unit, turned, on two lines: one would be longer than the panel.
    doc.upright_text(18, y + v2_panel_h / 2, quantity_name[q], bold_style);
    doc.upright_text(38, y + v2_panel_h / 2, std::string("(") + unit_name[q] + ")", bold_style);
    for (int i = 0; i < components; ++i) {
      const motion_component& c = r.comp[static_cast<std::size_t>(i)];
      const box b = grid.panel(i, y, v2_panel_h);
      draw_axes(doc, b, xs, ys, {q == 2, i == 0});
      const extent& win = sm.window[static_cast<std::size_t>(i)];
      // Only the acceleration row is shaded with the Arias window.
      if (q == 0 && !win.empty()) shade(doc, b, xs, win.lo, win.hi, window_fill);
      const samples s = series_of(c, q);
      draw_trace(doc, b, xs, ys, s, how.t0(c), how.dt(c), quantity_colour[q]);
      // Units stand in the row's title; an acceleration's peak is given in g beside it.
      const peak p = stats[static_cast<std::size_t>(i)].largest();
      std::string label;
      // Acceleration peaks give the value and its g equivalent with no time. Velocity and
      // displacement peaks give the value with its time. Units come from the row title.
      if (p.found)
        label = q == 0 ? three_figures(p.value) + " = " + g_text(p.value)
                       : three_figures(p.value) + " at " + time_text(how, p.index, how.dt(c));
      peak_mark(doc, b, xs, ys, how, c, stats[static_cast<std::size_t>(i)], label);
    }
    // The gap follows the first two rows only, matching the 2 × v2_gap in layout_of.
    y += v2_panel_h + (q < 2 ? v2_gap : 0);
  }
  // Centred over the span from the grid's left edge to the right margin, so across the panels
  // rather than the whole picture.
  doc.text(grid.left + (picture_width - right_margin - grid.left) / 2, y + 44,
           time_axis_title(how), anchor::middle, axis_title_style);
  if (!sm.zoom.empty()) zoom_row(doc, r, sm, how, acc_scale, layout.panels + 10);
  header_block(doc, layout.header, r.header);
  return doc.finish();
}

// --- Volume-3 -------------------------------------------------------------------------------

const std::vector<std::vector<float>>& table_of(const spectra_component& c, int quantity) {
  // Each table holds one curve per damping, indexed like the component's damping vector, as
  // damping_legend and spectra_row read it.
  return quantity == 0 ? c.sa : quantity == 1 ? c.sv : c.sd;
}

// The largest value of a curve at a positive period, with its period.
struct curve_peak {
  bool found = false;
  float period = 0.0f, value = 0.0f;
};

// Only points with a positive finite period and a positive value below infinity count; NaN fails
// every comparison. On ties the first point wins. For periods {0, 0.1, 0.2} and values {5, 3, 3},
// the first point is skipped and the peak is 3 at 0.1 s.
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

// Damping k of every component that has it, as percent text, with repeats dropped in first-seen
// order and the rest joined by '/'. Components that all quote 0.05 give a single entry; differing
// values give two or more.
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

// The counts and period range come from the first component only, and the range uses only its
// positive periods.
std::vector<std::string> spectra_lines(const spectra_record& r) {
  std::array<std::string, components> names;
  for (std::size_t i = 0; i < components; ++i) names[i] = r.comp[i].name;
  const spectra_component& a = r.comp[0];
  std::string counts = std::to_string(a.damping.size()) + " dampings, " +
                       std::to_string(a.period.size()) + " periods";
  extent periods;
  for (float p : a.period)
    if (p > 0.0f) periods.add(p);
  if (!periods.empty())
    counts += " from " + three_figures(periods.lo) + " to " + three_figures(periods.hi) + " s";
  return {from_record(trimmed(r.file)) + dot + "Volume-3" + dot + "components " +
              component_list(names),
          counts};
}

// The stroke of damping k of a component whose quoted damping is `quoted`.
stroke damping_stroke(std::size_t k, std::size_t quoted) {
  // The quoted damping is solid and 2.6 px wide. The others skip its slot, so with quoted = 2 the
  // indices 0, 1, 3, 4 take colours 0, 1, 2, 3 and no colour is spent on the quoted curve.
  if (k == quoted) return {strong_colour, 2.6, {}};
  const std::size_t other = (k < quoted ? k : k - 1) % std::size(damping_colour);
  return {damping_colour[other], 1.3, damping_dashes[other]};
}

// Room above the highest value for one line of label, on a linear axis from zero.
scale spectrum_linear_scale(double top, double length) {
  // The top is stretched so the highest value sits label_line + 10 px below the panel's top,
  // leaving the band free for the peak label. A top that is zero, negative, NaN or infinite
  // becomes 1.
  if (!(top > 0.0) || !std::isfinite(top)) top = 1.0;
  return linear_scale(0.0, top * length / (length - label_line - 10.0), length, 34.0);
}

// The same on a log axis, over `decades` below the top.
scale spectrum_log_scale(const extent& values, double length, double decades) {
  // An empty set of values gives 1 to 10. Otherwise the low end is held within `decades` of the
  // top: values 1e-8 to 10 with 5 decades start at 1e-4.
  if (values.empty()) return log_scale(1.0, 10.0);
  const double lo = std::max(values.lo, values.hi * std::pow(10.0, -decades));
  const double room = (label_line + 10.0) / (length - label_line - 10.0);
  // In log space the top is raised by room times the drawn span, which leaves the same label band
  // free as the linear scale does.
  return log_scale(lo, values.hi * std::pow(values.hi / lo, room));
}

extent period_extent(const spectra_record& r) {
  extent periods;
  for (const spectra_component& c : r.comp)
    for (float p : c.period)
      if (p > 0.0f) periods.add(p);
  return periods;
}

constexpr double spectra_panel_h = 120, spectra_gap = 8;

// Depends only on the largest number of damping curves: more than five reserves a second legend
// line. spectra_top adds this height.
double legend_height(const spectra_record& r) {
  std::size_t dampings = 0;
  for (const spectra_component& c : r.comp) dampings = std::max(dampings, c.sa.size());
  return dampings > 5 ? 2 * text_line : text_line;
}

// The damping legend: one entry per damping, drawn as its curves are. Returns the next y.
double damping_legend(svg_document& doc, const spectra_record& r, double y) {
  // Entries follow the largest damping count of any component. The entry marked as ringed is the
  // quoted damping of the first component.
  std::size_t dampings = 0;
  for (const spectra_component& c : r.comp) dampings = std::max(dampings, c.sa.size());
  const std::size_t quoted = quoted_damping(r.comp[0].damping);
  double x = left_margin;
  doc.text(x, y + 16, "Damping:", anchor::start, line_style);
  x += 82;
  for (std::size_t k = 0; k < dampings; ++k) {
    std::string label = damping_legend_text(r, k);
    if (k == quoted) label += ", ringed";
    // Each entry takes 30 px of sample line, 8 px of gap, the label's width and 16 px of spacing.
    // An entry that would pass the right margin starts a new line under the first entry, after
    // "Damping:".
    const double width = 38 + label_width(label) + 16;
    if (x + width > picture_width - right_margin) {
      x = left_margin + 82;
      y += text_line;
    }
    const stroke how = damping_stroke(k, quoted);
    std::string style = "stroke=\"" + std::string(how.colour) + "\" stroke-width=\"";
    append_px(style, how.width);
    style += '"';
    if (!how.dashes.empty()) style += " stroke-dasharray=\"" + std::string(how.dashes) + "\"";
    doc.line(x, y + 10, x + 30, y + 10, style);
    doc.text(x + 38, y + 16, label, anchor::start, line_style);
    x += width;
  }
  // Returns the y below the last legend line, so a wrapped legend pushes the rows down by a
  // further 22 px each time.
  return y + text_line;
}

// Indexed by quantity. Sa reads in g because spectra_row divides accelerations by
// standard_gravity.
const char* const spectrum_title[] = {
    "Sa: absolute acceleration response spectrum (g)",
    "Sv: relative velocity response spectrum (mm/s)",
    "Sd: relative displacement response spectrum (mm)",
};
const char* const spectrum_unit[] = {"g", "mm/s", "mm"};

// A row of response spectra panels: every damping, the quoted one strong and ringed, its peak
// labelled in the top band the scale keeps free of curves.
void spectra_row(svg_document& doc, const spectra_record& r, int q, double y, const scale& xs,
                 bool log_values, bool x_labels_shown) {
  // The scaled copies let the scale and the drawing use the same values. Only points with a
  // positive period and a positive value enter the extent, which is what the log scale needs.
  const panel_grid grid;
  // Accelerations in g.
  const double factor = q == 0 ? 1.0 / standard_gravity : 1.0;
  std::array<std::vector<std::vector<float>>, components> tables;
  extent values;
  for (std::size_t i = 0; i < components; ++i) {
    const spectra_component& c = r.comp[i];
    for (const std::vector<float>& curve : table_of(c, q)) {
      std::vector<float> scaled(curve.size());
      for (std::size_t k = 0; k < curve.size(); ++k) {
        scaled[k] = static_cast<float>(curve[k] * factor);
        if (k < c.period.size() && c.period[k] > 0.0f && scaled[k] > 0.0f) values.add(scaled[k]);
      }
      tables[i].push_back(std::move(scaled));
    }
  }
  // The log scale spans at most 5 decades below the largest value. The linear scale runs from zero
  // to the largest value plus the label band.
  const scale ys = log_values ? spectrum_log_scale(values, spectra_panel_h, 5.0)
                              : spectrum_linear_scale(values.empty() ? 0.0 : values.hi,
                                                      spectra_panel_h);
  doc.text(left_margin, y + 16, spectrum_title[q], anchor::start, bold_style);
  y += row_title;
  for (int i = 0; i < components; ++i) {
    const spectra_component& c = r.comp[static_cast<std::size_t>(i)];
    const auto& table = tables[static_cast<std::size_t>(i)];
    const box b = grid.panel(i, y, spectra_panel_h);
    draw_axes(doc, b, xs, ys, {x_labels_shown, i == 0});
    // Each component finds its own quoted damping, so its strong curve follows its own damping
    // list.
    const std::size_t quoted = quoted_damping(c.damping);
    // The quoted curve last, on top of the others.
    for (std::size_t k = 0; k < table.size(); ++k)
      if (k != quoted) draw_curve(doc, b, xs, ys, c.period, table[k], damping_stroke(k, quoted));
    // quoted_damping gives 0 when no 5 % entry is found. A component with curves then draws its
    // first one strong, and one with no curves draws none.
    if (quoted < table.size()) {
      draw_curve(doc, b, xs, ys, c.period, table[quoted], damping_stroke(quoted, quoted));
      const curve_peak p = peak_of_curve(c.period, table[quoted]);
      if (p.found) {
        draw_marker(doc, b, xs, ys, p.period, p.value, peak_colour);
        // corner_label receives right_is_clear for the peak's period and places the label by it.
        corner_label(doc, b, right_is_clear(b, xs, p.period),
                     three_figures(p.value) + " " + spectrum_unit[q] + " at " +
                         three_figures(p.period) + " s",
                     peak_colour);
      }
    }
    // A component without periods gets a note in its panel; its curves have nothing to be placed
    // against.
    if (c.period.empty())
      doc.text(b.x + b.w / 2, b.y + b.h / 2 + 6, "no periods", anchor::middle, note_style);
  }
}

// Frequencies are derived from the periods, and the curve is drawn against frequency on a log
// axis.
void fourier_row(svg_document& doc, const spectra_record& r, double y) {
  const panel_grid grid;
  std::array<std::vector<float>, components> frequency;
  extent hz, values;
  for (std::size_t i = 0; i < components; ++i) {
    const spectra_component& c = r.comp[i];
    for (std::size_t k = 0; k < c.period.size(); ++k) {
      // A period of 0.5 s gives 2 Hz. Non-positive periods map to 0 Hz, and those points stay out
      // of both extents.
      const float f = c.period[k] > 0.0f ? 1.0f / c.period[k] : 0.0f;
      frequency[i].push_back(f);
      if (f > 0.0f && std::isfinite(f)) {
        hz.add(f);
        if (k < c.fourier.size() && c.fourier[k] > 0.0f) values.add(c.fourier[k]);
      }
    }
  }
  // With no positive frequency the axis falls back to 0.1 to 100 Hz. Otherwise it uses the same
  // true flag that response_rows uses to run the axis exactly where the data do.
  const scale xs = hz.empty() ? log_scale(0.1, 100.0) : log_scale(hz.lo, hz.hi, true);
  // 4 decades below the largest amplitude, one fewer than the response rows.
  const scale ys = spectrum_log_scale(values, spectra_panel_h, 4.0);
  doc.text(left_margin, y + 16, "Fourier amplitude spectrum (mm/s)", anchor::start, bold_style);
  y += row_title;
  for (int i = 0; i < components; ++i) {
    const spectra_component& c = r.comp[static_cast<std::size_t>(i)];
    const box b = grid.panel(i, y, spectra_panel_h);
    draw_axes(doc, b, xs, ys, {true, i == 0});
    const std::vector<float>& f = frequency[static_cast<std::size_t>(i)];
    draw_curve(doc, b, xs, ys, f, c.fourier, {fourier_colour, 1.8, {}});
    // The peak is searched by period, then turned into its frequency, so the ring and label stand
    // at 1 / period Hz.
    const curve_peak p = peak_of_curve(c.period, c.fourier);
    if (p.found) {
      const double at = 1.0 / static_cast<double>(p.period);
      draw_marker(doc, b, xs, ys, at, p.value, peak_colour);
      corner_label(doc, b, right_is_clear(b, xs, at),
                   three_figures(p.value) + " mm/s at " + three_figures(at) + " Hz", peak_colour);
    }
  }
  doc.text(picture_width / 2.0, y + spectra_panel_h + 44, "Frequency (Hz)", anchor::middle,
           axis_title_style);
}

// 88 for the title block, plus the legend's reserved height, plus the 4 px spectra_svg adds after
// damping_legend. This agrees with the drawing as long as the legend fits the lines legend_height
// reserves.
double spectra_top(const spectra_record& r) {
  return 28 + 2 * text_line + 16 + legend_height(r) + 4;
}

// The rows of response spectra, sharing one period axis; returns the y below its title.
double response_rows(svg_document& doc, const spectra_record& r, double y, bool log_values) {
  // One period axis, built from every component's positive periods, serves all three quantity
  // rows.
  const panel_grid grid;
  std::array<std::string, components> names;
  for (std::size_t i = 0; i < components; ++i) names[i] = r.comp[i].name;
  grid.column_heads(doc, y + 16, names);
  y += text_line;
  const extent periods = period_extent(r);
  // The axis runs where the periods do, not to the next round value.
  const scale xs = periods.empty() ? log_scale(0.01, 10.0) : log_scale(periods.lo, periods.hi, true);
  // Only the bottom row shows x tick labels.
  for (int q = 0; q < 3; ++q) {
    spectra_row(doc, r, q, y, xs, log_values, q == 2);
    y += row_title + spectra_panel_h + (q < 2 ? spectra_gap : 0);
  }
  doc.text(picture_width / 2.0, y + 44, "Period (s)", anchor::middle, axis_title_style);
  // Returns the y below the "Period (s)" band: y + 54.
  return y + x_labels;
}

// Must equal response_rows' advance from its starting y: column heads, three rows, two gaps and
// the x label band.
double response_rows_height() {
  return text_line + 3 * (row_title + spectra_panel_h) + 2 * spectra_gap + x_labels;
}

// The 10 px gap here is the same one spectra_svg adds before calling fourier_row, so the header
// block starts below the frequency axis title.
double fourier_row_height() { return 10 + row_title + spectra_panel_h + x_labels; }

}  // namespace

// The time is rounded through single precision, so a sample's time agrees with values held as
// float, as the note on 0.01 s in time_decimals describes.
double sample_time(std::size_t j, double dt) {
  return static_cast<float>(static_cast<double>(j) * dt + first_sample_time);
}

// A field that is empty or only blanks after trimming becomes "component N", where N is the
// 1-based component number given by the caller.
std::string display_name(std::string_view four, int component) {
  std::string_view t = trimmed(four);
  if (t.find_first_not_of(' ') == std::string_view::npos)
    return "component " + std::to_string(component);
  return from_record(t);
}

// A blank code gives "Site without code" rather than an empty name.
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

// Falls back to index 0 when five_percent finds no entry.
std::size_t quoted_damping(const std::vector<float>& damping) {
  return five_percent(damping).value_or(0);
}

std::string percent_text(float damping) {
  // The fraction becomes a percent rounded to two decimals: 0.05 gives 500 / 100 = 5, and 0.0725
  // gives 7.25.
  return with_minus_sign(value_text(std::round(static_cast<double>(damping) * 1e4) / 100.0)) + " %";
}

// Non-finite values print as NaN, Inf or -Inf. Values below 0.0000995 or from 999500 up are
// written with an exponent; zero always takes the fixed form.
std::string three_figures(double v, bool minus_sign) {
  if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v > 0 ? "Inf" : "-Inf");
  std::string s;
  const double a = std::fabs(v);
  if (a != 0.0 && (a < 0.0000995 || a >= 999500.0)) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2e", v);
    s = buf;
  } else {
    // The decimals that leave three significant figures, after rounding to them.
    int decimals = 0;
    if (a != 0.0) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.2e", a);
      // "%.2e" of a non-negative value reads "d.dde±XX", so the exponent starts at offset 5. For
      // 123.456 the text is "1.23e+02", the exponent 2 and the decimals 0.
      const int exponent = std::atoi(buf + 5);
      decimals = std::max(0, 2 - exponent);
      // The value is replaced by its three-figure rounding with its sign kept, so a carry across a
      // decade is already applied. 9.996 prints as "1.00e+01", giving exponent 1 and "10.0" rather
      // than "10.00".
      v = std::copysign(std::strtod(buf, nullptr), v);
    }
    s = fixed_text(v, decimals);
  }
  return minus_sign ? with_minus_sign(s) : s;
}

// Measures are taken only in time mode. In sample mode the overload returns an empty result before
// reading them.
strong_motion strong_motion_of(const motion_record& r) {
  std::array<motion_measures, components> measures;
  if (sampling_of(r).by_time)
    for (std::size_t i = 0; i < components; ++i)
      measures[i] = measure_motion(r.comp[i].acc, {}, {}, first_sample_time, r.comp[i].dt);
  return strong_motion_of(r, measures);
}

// The zoom is offered only when all the Arias windows together cover less than a quarter of the
// record. A component lacking either t5 or t95 has no window but still widens the record's span.
strong_motion strong_motion_of(const motion_record& r,
                               const std::array<motion_measures, components>& measures) {
  strong_motion sm;
  if (!sampling_of(r).by_time) return sm;
  extent windows, span;
  for (std::size_t i = 0; i < components; ++i) {
    const motion_component& c = r.comp[i];
    if (c.acc.count == 0) continue;
    span.add(first_sample_time);
    span.add(first_sample_time + static_cast<double>(c.acc.count - 1) * c.dt);
    const motion_measures& m = measures[i];
    if (!m.t5 || !m.t95) continue;
    sm.window[i].add(*m.t5);
    sm.window[i].add(*m.t95);
    windows.add(sm.window[i]);
  }
  const double length = span.empty() ? 0.0 : span.hi - span.lo;
  if (!windows.empty() && windows.hi - windows.lo < 0.25 * length) {
    // For a record 100 s long with windows 20 to 30 s and dt 0.01: 10 < 25, the margin is 1.5 +
    // 0.005 s, and the zoom runs from 18.495 to 31.505 s, clipped to the record.
    const double margin = 0.15 * (windows.hi - windows.lo) + 0.5 * r.comp[0].dt;
    sm.zoom.add(std::max(span.lo, windows.lo - margin));
    sm.zoom.add(std::min(span.hi, windows.hi + margin));
    // A window that collapses to a point, or inverts after clipping, leaves no zoom.
    if (!(sm.zoom.hi > sm.zoom.lo)) sm.zoom = extent{};
  }
  return sm;
}

picture_size motion_picture_size(const motion_record& r) {
  return motion_picture_size(r, strong_motion_of(r));
}

picture_size motion_picture_size(const motion_record& r, const strong_motion& sm) {
  return {picture_width, static_cast<int>(layout_of(r, sm).height)};
}

// Must match spectra_svg's steps: top, response rows, the Fourier row with its gap, the header
// block and 12 px below.
picture_size spectra_picture_size(const spectra_record& r) {
  const double h = spectra_top(r) + response_rows_height() + fourier_row_height() +
                   header_block_height(r.comp[0].header) + 12;
  return {picture_width, static_cast<int>(std::ceil(h))};
}

// The log-log picture has no Fourier row, so its height leaves that row out.
picture_size spectra_log_picture_size(const spectra_record& r) {
  const double h =
      spectra_top(r) + response_rows_height() + header_block_height(r.comp[0].header) + 12;
  return {picture_width, static_cast<int>(std::ceil(h))};
}

// Inserts "_log" before the last dot, so "a.svg" becomes "a_log.svg"; a name with no dot gets it
// appended.
std::string log_picture_name(std::string_view picture) {
  std::string name(picture);
  const std::size_t dot_at = name.rfind('.');
  name.insert(dot_at == std::string::npos ? name.size() : dot_at, "_log");
  return name;
}

// Any volume other than 1 is drawn with the Volume-2 layout.
std::string motion_svg(const motion_record& r) {
  return r.volume == 1 ? volume1_svg(r) : volume2_svg(r);
}

std::string spectra_svg(const spectra_record& r) {
  const picture_size size = spectra_picture_size(r);
  const std::string title = display_site(r.comp[0].site) + dash + "response spectra, Fourier spectrum";
  svg_document doc(size.width, size.height, title);
  double y = title_block(doc, title, spectra_lines(r));
  y = damping_legend(doc, r, y) + 4;
  y = response_rows(doc, r, y, false);
  // fourier_row receives y + 10, and header_block starts a full fourier_row_height below y, which
  // already includes those 10 px.
  fourier_row(doc, r, y + 10);
  header_block(doc, y + fourier_row_height(), r.comp[0].header);
  return doc.finish();
}

std::string spectra_log_svg(const spectra_record& r) {
  const picture_size size = spectra_log_picture_size(r);
  const std::string title = display_site(r.comp[0].site) + dash + "response spectra, log-log";
  svg_document doc(size.width, size.height, title);
  double y = title_block(doc, title, spectra_lines(r));
  y = damping_legend(doc, r, y) + 4;
  y = response_rows(doc, r, y, true);
  // Without a Fourier row, the header follows the period axis band directly.
  header_block(doc, y, r.comp[0].header);
  return doc.finish();
}

}  // namespace viewer
