// Panels of spectra: what the Volume-3 pictures and the computed PSA picture share (the value
// scales, curves cut at the frame with a mark, the usable band greyed, the legend). For the
// picture files only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "motion/band.h"
#include "viewer/svg.h"

namespace viewer {

// A spectrum curve of a panel: points (x[k], y[k]) in data units, stroked as `how`. `marked`: a
// run of the curve past the top of a linear scale gets a mark at the frame.
struct spectrum_curve {
  const std::vector<float>* x;
  const std::vector<float>* y;
  stroke how;
  bool marked = false;
};

// A linear scale from zero to the top of the leading curves (the 5 % ones), a little above it;
// or a log scale over every curve's values, its ends where the values end.
scale spectrum_scale(bool log, const extent& leading, const extent& all, double length);

// Draws the curves in order, clipped to the panel; on a linear scale each marked curve that runs
// past the top gets a small triangle at the frame where it peaks beyond it.
void draw_spectrum_curves(svg_document& doc, const box& b, const scale& xs, const scale& ys,
                          const std::vector<spectrum_curve>& curves);

// Greys the part of a panel past the record's usable band: periods beyond the longest usable one
// on a period axis, frequencies below 1.25 times the high-pass corner on a frequency axis. Drawn
// over the curves, so that they show through faded.
void grey_outside_band(svg_document& doc, const box& b, const scale& xs, const motion::band& band,
                       bool frequency_axis);

// Greys the part of a panel past `limit` on its x axis (a low-pass corner, the Nyquist frequency),
// over the curves as grey_outside_band does; nothing where the limit lies past the axis.
void grey_above(svg_document& doc, const box& b, const scale& xs, double limit);

// The line a picture gives the usable band in: "Usable band: periods up to 1.6 s (0.8 / 0.5 Hz
// high-pass), greyed past it", or why there is no limit.
std::string band_line(const motion::band& band);

// A legend: its title, then an entry per curve drawn as the curve is, then `note`, across the
// picture, on as many lines as they take. Draws where `doc` is given; returns the y below it.
struct legend_entry {
  std::string label;
  stroke how;
};
double legend(svg_document* doc, double y, std::string_view title,
              const std::vector<legend_entry>& entries, std::string_view note);

// What the mark of a curve cut at the frame means, as a picture's lines say it.
constexpr std::string_view clipped_note = "\xE2\x96\xB2 a curve beyond the frame";

}  // namespace viewer
