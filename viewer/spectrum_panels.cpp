// Spectrum panels: scales, curves cut at the frame, labels clear of the curves, the usable band.
#include "viewer/spectrum_panels.h"

#include <algorithm>
#include <cmath>

#include "viewer/layout.h"
#include "viewer/text.h"

namespace viewer {

namespace {

// Drawn over the curves past the usable band, so that they show through faded.
constexpr std::string_view grey = "#d9d9d9";

// Room above the top of the leading curves on a linear scale: the ring of the peak stays inside.
constexpr double linear_room = 1.08;
// On a log scale the ends sit this share of the values' span (in decades) beyond them, and more
// than this many decades below the top are not shown.
constexpr double log_pad = 0.03, most_decades = 6.0;

void triangle_mark(svg_document& doc, const box& b, double x, std::string_view colour) {
  std::string& out = doc.buffer();
  out += "<path d=\"M";
  append_px(out, x - 5.0);
  out += ' ';
  append_px(out, b.y + 8.0);
  out += 'L';
  append_px(out, x + 5.0);
  out += ' ';
  append_px(out, b.y + 8.0);
  out += 'L';
  append_px(out, x);
  out += ' ';
  append_px(out, b.y + 1.0);
  out += "Z\" fill=\"";
  out += colour;
  out += "\"/>\n";
}

// The runs of a curve past the top of the scale, each marked where it is highest.
void mark_clipped(svg_document& doc, const box& b, const scale& xs, const scale& ys,
                  const spectrum_curve& c) {
  const std::vector<float>&x = *c.x, &y = *c.y;
  const std::size_t n = std::min(x.size(), y.size());
  std::size_t k = 0;
  while (k < n) {
    if (!(std::isfinite(x[k]) && x[k] > 0.0f && y[k] > ys.hi)) {
      ++k;
      continue;
    }
    std::size_t top = k;
    for (; k < n && std::isfinite(x[k]) && x[k] > 0.0f && y[k] > ys.hi; ++k)
      if (y[k] > y[top]) top = k;
    const double px = xs.place(x[top], b.x, b.right());
    if (px >= b.x && px <= b.right()) triangle_mark(doc, b, px, c.how.colour);
  }
}

// A dashed line where a greyed part of a panel begins.
void limit_line(svg_document& doc, const box& b, const scale& xs, double limit) {
  const double at = xs.place(limit, b.x, b.right());
  if (at > b.x && at < b.right())
    doc.line(at, b.y, at, b.bottom(),
             "stroke=\"#777777\" stroke-width=\"1\" stroke-dasharray=\"4 3\"");
}

}  // namespace

scale spectrum_scale(bool log, const extent& leading, const extent& all, double length) {
  if (!log) {
    const extent& e = leading.empty() ? all : leading;
    const double top = e.empty() || !(e.hi > 0.0) || !std::isfinite(e.hi) ? 1.0 : e.hi;
    return linear_scale(0.0, top * linear_room, length, 34.0);
  }
  if (all.empty() || !(all.hi > 0.0) || !std::isfinite(all.hi)) return log_scale(1.0, 10.0);
  const double hi = all.hi, lo = std::max(all.lo, hi * std::pow(10.0, -most_decades));
  const double pad = hi > lo ? std::pow(hi / lo, log_pad) : 1.5;
  return log_scale(lo / pad, hi * pad, true);
}

void draw_spectrum_curves(svg_document& doc, const box& b, const scale& xs, const scale& ys,
                          const std::vector<spectrum_curve>& curves) {
  for (const spectrum_curve& c : curves) {
    draw_curve(doc, b, xs, ys, *c.x, *c.y, c.how);
    if (c.marked && !ys.log) mark_clipped(doc, b, xs, ys, c);
  }
}

void grey_outside_band(svg_document& doc, const box& b, const scale& xs, const motion::band& band,
                       bool frequency_axis) {
  const std::optional<double> longest = band.longest_period();
  if (!longest) return;
  // NGA-West2's lowest usable frequency, 1.25 times the high-pass corner, is 1 / longest.
  const double limit = frequency_axis ? 1.0 / *longest : *longest;
  if (frequency_axis)
    shade(doc, b, xs, xs.lo, limit, grey, 0.7);
  else
    shade(doc, b, xs, limit, xs.hi, grey, 0.7);
  limit_line(doc, b, xs, limit);
}

void grey_above(svg_document& doc, const box& b, const scale& xs, double limit) {
  if (!(limit > 0.0) || !std::isfinite(limit) || limit >= xs.hi) return;
  shade(doc, b, xs, limit, xs.hi, grey, 0.7);
  limit_line(doc, b, xs, limit);
}

double legend(svg_document* doc, double y, std::string_view title,
              const std::vector<legend_entry>& entries, std::string_view note) {
  const double indent = left_margin + 82;
  double x = left_margin;
  if (doc != nullptr) doc->text(x, y + 16, title, anchor::start, line_style);
  x = indent;
  auto room_for = [&](double width) {
    if (x + width > picture_width - right_margin && x > indent) {
      x = indent;
      y += text_line;
    }
  };
  for (const legend_entry& e : entries) {
    const double width = 38 + label_width(e.label) + 16;
    room_for(width);
    if (doc != nullptr) {
      std::string style = "stroke=\"" + std::string(e.how.colour) + "\" stroke-width=\"";
      append_px(style, e.how.width);
      style += '"';
      if (!e.how.dashes.empty()) style += " stroke-dasharray=\"" + std::string(e.how.dashes) + "\"";
      doc->line(x, y + 10, x + 30, y + 10, style);
      doc->text(x + 38, y + 16, e.label, anchor::start, line_style);
    }
    x += width;
  }
  if (!note.empty()) {
    room_for(label_width(note));
    if (doc != nullptr) doc->text(x, y + 16, note, anchor::start, line_style);
  }
  return y + text_line;
}

std::string band_line(const motion::band& band) {
  if (const std::optional<double> longest = band.longest_period())
    // Three figures, as a reader quotes a limit: 0.8 / 3.33 Hz is "0.24 s", not "0.24024 s".
    return "Usable band: periods up to " + printed(*longest, std::chars_format::general, 3) +
           " s (0.8 / " + value_text(*band.high_pass_hz) + " Hz high-pass); greyed past it";
  switch (band.kind) {
    case motion::band_kind::unfiltered:
      return "Usable band not known: the filtering line says unfiltered";
    case motion::band_kind::filtered:
      return "Usable band not known: the filtering line names no high-pass corner";
    case motion::band_kind::unknown: break;
  }
  return "Usable band not known: no filter corner read from the filtering line";
}

}  // namespace viewer
