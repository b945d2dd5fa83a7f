// Building SVG text: the document, plot panels with their axes, traces and markers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/axis.h"
#include "viewer/decimate.h"

namespace viewer {

struct box {
  double x, y, w, h;
  double right() const { return x + w; }
  double bottom() const { return y + h; }
};

enum class anchor { start, middle, end };

// ` name="v"` with v in pixels, one decimal, appended to markup being built.
void append_attribute(std::string& out, std::string_view name, double v);

class svg_document {
 public:
  svg_document(int width, int height, std::string_view title);
  // Text from anywhere: escaped here. `style` is a fixed attribute string.
  void text(double x, double y, std::string_view content, anchor a, std::string_view style);
  // Text turned a quarter anticlockwise about (x, y), reading upwards.
  void upright_text(double x, double y, std::string_view content, std::string_view style);
  void line(double x1, double y1, double x2, double y2, std::string_view style);
  void raw(std::string_view markup) { out_ += markup; }
  std::string& buffer() { return out_; }
  // The id of a clip path to the plot area, made at its first use.
  std::string clip(const box& b);
  std::string finish();

 private:
  std::string out_;
  int clips_ = 0;
  box clipped_{0, 0, 0, 0};
};

// Which tick labels a panel shows: panels in a grid share them at the edges.
struct axis_labels {
  bool x = true;
  bool y = true;
};

// How far an x tick label may reach past either side of its panel: half the narrowest gap
// between panels and more, so that labels of neighbouring panels stay well apart.
constexpr double x_label_room = 3.0;
// Least room between neighbouring tick labels, across (x) and up (y, baseline to baseline).
constexpr double x_label_gap = 8.0, y_label_pitch = 18.0;

// The labelled ticks of an axis that can be labelled without their labels touching: every
// k-th one for the smallest k that leaves them apart (the one at zero kept where there is one),
// each label's centre moved inward where it would reach past the panel's side by more than
// `room`. For the x axis `along` is the panel's width and the labels' widths are label_width's;
// for the y axis labels are y_label_pitch apart at least. Positions are pixels from the panel's
// left (x) or bottom (y).
struct placed_label {
  double at;  // where the label's centre (x) or baseline reference (y) stands
  const tick* t;
};
std::vector<placed_label> placed_labels(const scale& s, double along, bool x_axis,
                                        double room = x_label_room);

// Grid, zero line, frame and ticks of one plot area.
void draw_axes(svg_document& doc, const box& b, const scale& xs, const scale& ys,
               axis_labels labels);

// A trace of evenly spaced samples, sample j at time t0 + j * dt, reduced to
// the plot's pixel columns; clipped to the plot area.
void draw_trace(svg_document& doc, const box& b, const scale& xs, const scale& ys, samples s,
                double t0, double dt, std::string_view colour);

// How a curve is stroked: damping values are told apart by width and dashes as well as colour, so
// a print in black and white still shows which is which.
struct stroke {
  std::string_view colour;
  double width = 1.5;
  std::string_view dashes;  // an SVG dash array, empty for a solid line
};

// A curve through (x[k], y[k]); points that a log axis cannot show (zero,
// negative, not finite) break the curve.
void draw_curve(svg_document& doc, const box& b, const scale& xs, const scale& ys,
                const std::vector<float>& x, const std::vector<float>& y, const stroke& how);

// Tick marks and labels of a second value axis on the right edge of the plot (no grid).
void draw_right_axis(svg_document& doc, const box& b, const scale& ys);

// A band shaded across the plot's height between data x0 and x1, behind what follows; or, less
// than opaque, over what came before.
void shade(svg_document& doc, const box& b, const scale& xs, double x0, double x1,
           std::string_view fill, double opacity = 1.0);

// A ring at (x, y) in data units, when inside the plot.
void draw_marker(svg_document& doc, const box& b, const scale& xs, const scale& ys, double x,
                 double y, std::string_view colour);
// A small filled dot there: a value computed at that point.
void draw_dot(svg_document& doc, const box& b, const scale& xs, const scale& ys, double x, double y,
              std::string_view colour);

// Every text in a picture is at least this size: 16 px of an 800 px wide picture print at
// 9 pt when the picture is 16 cm wide.
constexpr double text_px = 16.0;
constexpr double label_line = 18.0;  // from one line of a corner label to the next
constexpr double label_inset = 6.0;  // from the frame to a corner label

// A label inside a corner of the plot, on line `row` from the top (or the
// bottom), with a white halo so a trace under it does not hide it.
void corner_label(svg_document& doc, const box& b, bool right, std::string_view content,
                  std::string_view colour, int row = 0, bool bold = false, bool bottom = false);
// About how wide corner_label draws `content`, in pixels: on the wide side, so a
// label judged clear of a trace is.
double label_width(std::string_view content);
// The rectangle a corner label of `lines` lines, the widest `width` pixels, covers.
box corner_box(const box& b, bool right, bool bottom, int lines, double width);
bool overlaps(const box& a, const box& b);

}  // namespace viewer
