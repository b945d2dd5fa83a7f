// SVG text.
#include "viewer/svg.h"

#include <algorithm>
#include <cmath>

#include "viewer/text.h"

namespace viewer {

// Appends ` name="v"`, with v formatted by append_px; the leading blank separates it from whatever
// came before in the tag.
void append_attribute(std::string& out, std::string_view name, double v) {
  out += ' ';
  out += name;
  out += "=\"";
  append_px(out, v);
  out += '"';
}

namespace {

// Set once on the root element, so every text element inherits the font.
constexpr std::string_view font =
    "font-family=\"DejaVu Sans, Verdana, Arial, Helvetica, sans-serif\"";
constexpr std::string_view frame_colour = "#3a3a3a";
// The style shared by the tick labels of draw_axes and draw_right_axis.
constexpr std::string_view tick_style = "font-size=\"16\" fill=\"#333\"";

// Any value other than start or middle is written as "end".
const char* anchor_name(anchor a) {
  return a == anchor::start ? "start" : a == anchor::middle ? "middle" : "end";
}

// Pixel rows far outside the plot would only bloat the file; the clip hides them anyway.
double clamp_y(const box& b, double y) { return std::clamp(y, b.y - 4.0, b.bottom() + 4.0); }

}  // namespace

// The width and height equal the viewBox, so one user unit is one pixel. The root element and the
// white background are written here and left open until finish(); the reserve spares the buffer
// repeated reallocations on large pictures.
svg_document::svg_document(int width, int height, std::string_view title) {
  out_.reserve(64 * 1024);
  out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
  out_ += " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
          "\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) + "\" ";
  out_ += font;
  out_ += ">\n<title>";
  append_escaped(out_, title);
  out_ += "</title>\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
}

// `style` is pasted in raw and must be ready-made attribute text; only the content is escaped.
void svg_document::text(double x, double y, std::string_view content, anchor a,
                        std::string_view style) {
  out_ += "<text";
  append_attribute(out_, "x", x);
  append_attribute(out_, "y", y);
  out_ += " text-anchor=\"";
  out_ += anchor_name(a);
  out_ += "\" ";
  out_ += style;
  out_ += '>';
  append_escaped(out_, content);
  out_ += "</text>\n";
}

// Translates to (x, y) and then rotates by -90°, so the text reads bottom to top, centred on that
// point.
void svg_document::upright_text(double x, double y, std::string_view content,
                                std::string_view style) {
  out_ += "<text transform=\"translate(";
  append_px(out_, x);
  out_ += ',';
  append_px(out_, y);
  out_ += ") rotate(-90)\" text-anchor=\"middle\" ";
  out_ += style;
  out_ += '>';
  append_escaped(out_, content);
  out_ += "</text>\n";
}

void svg_document::line(double x1, double y1, double x2, double y2, std::string_view style) {
  out_ += "<line";
  append_attribute(out_, "x1", x1);
  append_attribute(out_, "y1", y1);
  append_attribute(out_, "x2", x2);
  append_attribute(out_, "y2", y2);
  out_ += ' ';
  out_ += style;
  out_ += "/>\n";
}

// Only the most recent box is remembered, so panels that alternate still get a new clipPath each
// time. Ids run plot1, plot2, … by the count of clipPaths written. The clipPath element goes into
// the buffer here, so this must not be called while an element is half written.
std::string svg_document::clip(const box& b) {
  // The curves of one panel come one after the other and share its clip.
  if (clips_ > 0 && b.x == clipped_.x && b.y == clipped_.y && b.w == clipped_.w &&
      b.h == clipped_.h)
    return "plot" + std::to_string(clips_);
  clipped_ = b;
  std::string id = "plot" + std::to_string(++clips_);
  out_ += "<clipPath id=\"" + id + "\"><rect";
  append_attribute(out_, "x", b.x);
  append_attribute(out_, "y", b.y);
  append_attribute(out_, "width", b.w);
  append_attribute(out_, "height", b.h);
  out_ += "/></clipPath>\n";
  return id;
}

// Closes the root element and moves the buffer out; this is meant to be the document's last call.
std::string svg_document::finish() {
  out_ += "</svg>\n";
  return std::move(out_);
}

namespace {

// Grid lines and tick marks of one kind as a single path: a panel has dozens of them.
class strokes {
 public:
  // Each stroke is an absolute move followed by a vertical or horizontal line, so many strokes can
  // share one path's d attribute.
  void vertical(double x, double y1, double y2) { move(x, y1, 'V', y2); }
  void horizontal(double y, double x1, double x2) { move(x1, y, 'H', x2); }
  // Writes nothing when no stroke was added, so an empty path is never emitted.
  void emit(svg_document& doc, std::string_view style) {
    if (d_.empty()) return;
    std::string& out = doc.buffer();
    out += "<path fill=\"none\" ";
    out += style;
    out += " d=\"";
    out += d_;
    out += "\"/>\n";
  }

 private:
  void move(double x, double y, char line, double to) {
    d_ += 'M';
    append_px(d_, x);
    d_ += ' ';
    append_px(d_, y);
    d_ += line;
    append_px(d_, to);
  }
  std::string d_;
};

}  // namespace

// Thins the labelled ticks, keeping every 1st, then every 2nd, 3rd and so on, starting from the
// zero tick's remainder so that zero always stays. For example, with five labels and zero at index
// 2, every=2 keeps indices 0, 2 and 4. Positions are measured from the panel's start: from the
// left on x, and from the bottom on y.
std::vector<placed_label> placed_labels(const scale& s, double along, bool x_axis, double room) {
  std::vector<const tick*> labelled;
  for (const tick& t : s.ticks)
    if (t.labelled) labelled.push_back(&t);
  std::size_t zero = 0;
  for (std::size_t k = 0; k < labelled.size(); ++k)
    if (labelled[k]->value == 0.0) zero = k;
  for (std::size_t every = 1;; ++every) {
    std::vector<placed_label> out;
    for (std::size_t k = zero % every; k < labelled.size(); k += every) {
      double at = s.place(labelled[k]->value, 0.0, along);
      if (x_axis) {
        const double half = label_width(labelled[k]->label) / 2;
        // This pulls an x label inward so that neither of its ends reaches more than `room` past
        // the panel's edges.
        at = std::max(at, half - room);
        at = std::min(at, along + room - half);
      }
      out.push_back({at, labelled[k]});
    }
    bool apart = true;
    for (std::size_t k = 1; k < out.size() && apart; ++k) {
      if (x_axis)
        apart = out[k - 1].at + label_width(out[k - 1].t->label) / 2 + x_label_gap <=
                out[k].at - label_width(out[k].t->label) / 2;
      else
        apart = std::fabs(out[k].at - out[k - 1].at) >= y_label_pitch;
    }
    // The loop always ends, because once `every` exceeds the number of labels at most one label
    // remains.
    if (apart || out.size() <= 1) return out;
  }
}

// Grid, tick marks and labels come first, and the frame last, so the frame covers the ends of the
// grid lines. Labelled ticks get the darker major grid and 5 px marks, and the others get 3 px
// marks, drawn outside the bottom and left edges.
void draw_axes(svg_document& doc, const box& b, const scale& xs, const scale& ys,
               axis_labels labels) {
  strokes major, minor, marks;
  for (const tick& t : xs.ticks) {
    const double x = xs.place(t.value, b.x, b.right());
    (t.labelled ? major : minor).vertical(x, b.y, b.bottom());
    marks.vertical(x, b.bottom(), b.bottom() + (t.labelled ? 5.0 : 3.0));
  }
  for (const tick& t : ys.ticks) {
    const double y = ys.place(t.value, b.bottom(), b.y);
    (t.labelled ? major : minor).horizontal(y, b.x, b.right());
    marks.horizontal(y, b.x - (t.labelled ? 5.0 : 3.0), b.x);
  }
  minor.emit(doc, "stroke=\"#efefef\" stroke-width=\"1\"");
  major.emit(doc, "stroke=\"#dcdcdc\" stroke-width=\"1\"");
  marks.emit(doc, "stroke=\"#3a3a3a\" stroke-width=\"1\"");
  if (labels.x)
    for (const placed_label& l : placed_labels(xs, b.w, true))
      doc.text(b.x + l.at, b.bottom() + 20.0, l.t->label, anchor::middle, tick_style);
  if (labels.y)
    for (const placed_label& l : placed_labels(ys, b.h, false))
      doc.text(b.x - 8.0, b.bottom() - l.at + 5.5, l.t->label, anchor::end, tick_style);
  // The zero line is drawn only on a linear y scale that spans zero.
  if (!ys.log && ys.lo < 0.0 && ys.hi > 0.0) {
    const double y = ys.place(0.0, b.bottom(), b.y);
    doc.line(b.x, y, b.right(), y, "stroke=\"#9a9a9a\" stroke-width=\"1\"");
  }
  std::string& out = doc.buffer();
  out += "<rect";
  append_attribute(out, "x", b.x);
  append_attribute(out, "y", b.y);
  append_attribute(out, "width", b.w);
  append_attribute(out, "height", b.h);
  out += " fill=\"none\" stroke=\"";
  out += frame_colour;
  out += "\" stroke-width=\"1\"/>\n";
}

namespace {

// Leaves the d attribute open: the caller appends the path commands and closes with "\"/>". The
// clip is taken first because clip() may itself write a clipPath element into the buffer.
void open_path(svg_document& doc, const box& b, std::string_view colour, double width,
               std::string_view dashes = {}) {
  const std::string id = doc.clip(b);
  std::string& out = doc.buffer();
  out += "<path clip-path=\"url(#" + id + ")\" fill=\"none\" stroke=\"";
  out += colour;
  out += "\" stroke-width=\"";
  append_px(out, width);
  // Each branch begins by closing the previous attribute's quote, so the dash attribute is simply
  // left out when no dashes are given.
  if (!dashes.empty()) {
    out += "\" stroke-dasharray=\"";
    out += dashes;
  }
  out += "\" stroke-linejoin=\"round\" d=\"";
}

}  // namespace

// Sample j is drawn at b.x + offset + j·spacing, with the pixel spacing of one dt taken as
// constant, so this needs a linear x scale. decimate is given the panel's width in whole pixel
// columns plus one to choose the samples kept. After the first L, later pairs are joined by
// blanks, which SVG treats as further line-tos.
void draw_trace(svg_document& doc, const box& b, const scale& xs, const scale& ys, samples s,
                double t0, double dt, std::string_view colour) {
  const double offset = xs.place(t0, 0.0, b.w);
  const double spacing = xs.place(t0 + dt, 0.0, b.w) - offset;
  const std::vector<std::uint32_t> keep =
      decimate(s, offset, spacing, static_cast<int>(std::ceil(b.w)) + 1);
  if (keep.empty()) return;
  open_path(doc, b, colour, 1.0);
  std::string& out = doc.buffer();
  out.reserve(out.size() + keep.size() * 12);
  char command = 'M';
  for (std::uint32_t j : keep) {
    out += command;
    append_px(out, b.x + offset + j * spacing);
    out += ' ';
    append_px(out, clamp_y(b, ys.place(s.data[j], b.bottom(), b.y)));
    command = command == 'M' ? 'L' : ' ';
  }
  out += "\"/>\n";
}

// A point that is not finite, or not positive on a log axis, breaks the curve, and the next point
// shown starts a new subpath with M. Only min(x.size(), y.size()) points are read, and positions
// are held within 4 px of the box.
void draw_curve(svg_document& doc, const box& b, const scale& xs, const scale& ys,
                const std::vector<float>& x, const std::vector<float>& y, const stroke& how) {
  open_path(doc, b, how.colour, how.width, how.dashes);
  std::string& out = doc.buffer();
  int in_segment = 0;
  const std::size_t n = std::min(x.size(), y.size());
  for (std::size_t k = 0; k < n; ++k) {
    const bool shown = std::isfinite(x[k]) && std::isfinite(y[k]) && (!xs.log || x[k] > 0.0f) &&
                       (!ys.log || y[k] > 0.0f);
    if (!shown) {
      in_segment = 0;
      continue;
    }
    // The counter gives M for a segment's first point, L for its second, and blanks after that.
    out += in_segment == 0 ? 'M' : in_segment == 1 ? 'L' : ' ';
    append_px(out, std::clamp(xs.place(x[k], b.x, b.right()), b.x - 4.0, b.right() + 4.0));
    out += ' ';
    append_px(out, clamp_y(b, ys.place(y[k], b.bottom(), b.y)));
    ++in_segment;
  }
  out += "\"/>\n";
}

namespace {

// A circle at data (x, y) when inside the plot, `paint` its radius and colours.
void circle(svg_document& doc, const box& b, const scale& xs, const scale& ys, double x, double y,
            std::string_view paint, std::string_view colour, std::string_view end) {
  // Drawn only within half a pixel of the box; the negated test also rejects a NaN position, since
  // every comparison with NaN is false.
  const double px = xs.place(x, b.x, b.right()), py = ys.place(y, b.bottom(), b.y);
  if (!(px >= b.x - 0.5 && px <= b.right() + 0.5 && py >= b.y - 0.5 && py <= b.bottom() + 0.5))
    return;
  std::string& out = doc.buffer();
  out += "<circle";
  append_attribute(out, "cx", px);
  append_attribute(out, "cy", py);
  // `paint` opens the attribute whose value is `colour`, and `end` closes its quote and the tag.
  out += paint;
  out += colour;
  out += end;
}

}  // namespace

// A hollow ring of radius 5 with a 2 px stroke, while draw_dot gives a filled disc of radius 3.
void draw_marker(svg_document& doc, const box& b, const scale& xs, const scale& ys, double x,
                 double y, std::string_view colour) {
  circle(doc, b, xs, ys, x, y, " r=\"5\" fill=\"none\" stroke=\"", colour,
         "\" stroke-width=\"2\"/>\n");
}

void draw_dot(svg_document& doc, const box& b, const scale& xs, const scale& ys, double x,
              double y, std::string_view colour) {
  circle(doc, b, xs, ys, x, y, " r=\"3\" fill=\"", colour, "\"/>\n");
}

// Draws only the tick marks and labels outside the right edge; the grid and frame come from
// draw_axes.
void draw_right_axis(svg_document& doc, const box& b, const scale& ys) {
  strokes marks;
  for (const tick& t : ys.ticks)
    marks.horizontal(ys.place(t.value, b.bottom(), b.y), b.right(),
                     b.right() + (t.labelled ? 5.0 : 3.0));
  marks.emit(doc, "stroke=\"#3a3a3a\" stroke-width=\"1\"");
  for (const placed_label& l : placed_labels(ys, b.h, false))
    doc.text(b.right() + 8.0, b.bottom() - l.at + 5.5, l.t->label, anchor::start, tick_style);
}

// The rectangle spans the panel's full height between x0 and x1, both held to the box. Nothing is
// drawn when the width is not positive, including when x1 lies left of x0 or a position is NaN.
void shade(svg_document& doc, const box& b, const scale& xs, double x0, double x1,
           std::string_view fill, double opacity) {
  const double p0 = std::clamp(xs.place(x0, b.x, b.right()), b.x, b.right());
  const double p1 = std::clamp(xs.place(x1, b.x, b.right()), b.x, b.right());
  if (!(p1 > p0)) return;
  std::string& out = doc.buffer();
  out += "<rect";
  append_attribute(out, "x", p0);
  append_attribute(out, "y", b.y);
  append_attribute(out, "width", p1 - p0);
  append_attribute(out, "height", b.h);
  out += " fill=\"";
  out += fill;
  out += '"';
  if (opacity < 1.0) {
    out += " fill-opacity=\"";
    append_px(out, opacity);
    out += '"';
  }
  out += "/>\n";
}

// The 4 px white stroke, painted under the fill, gives the text a halo over curves. `row` counts
// lines downward from the top corner, or upward from the bottom one.
void corner_label(svg_document& doc, const box& b, bool right, std::string_view content,
                  std::string_view colour, int row, bool bold, bool bottom) {
  std::string style = "font-size=\"16\" fill=\"";
  style += colour;
  style +=
      "\" stroke=\"#ffffff\" stroke-width=\"4\" stroke-linejoin=\"round\" "
      "paint-order=\"stroke\"";
  if (bold) style += " font-weight=\"bold\"";
  const double y = bottom ? b.bottom() - label_inset - 4.0 - label_line * row
                          : b.y + label_inset + 14.0 + label_line * row;
  doc.text(right ? b.right() - label_inset : b.x + label_inset, y, content,
           right ? anchor::end : anchor::start, style);
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). "m/s²" is five bytes but four
// characters, giving 38.4 px.
double label_width(std::string_view content) {
  std::size_t characters = 0;
  for (char ch : content)
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++characters;
  // DejaVu Sans at 16 px: digits advance 10.2 px, small letters 8 to 10, blanks 5.
  return 9.6 * static_cast<double>(characters);
}

// The area a block of `lines` corner labels takes, for testing against other boxes with overlaps.
box corner_box(const box& b, bool right, bool bottom, int lines, double width) {
  const double h = label_line * lines + 2.0;
  const double x = right ? b.right() - label_inset - width : b.x + label_inset;
  const double y = bottom ? b.bottom() - label_inset - h + 2.0 : b.y + label_inset - 1.0;
  return {x, y, width, h};
}

// The comparisons are strict, so boxes that only touch along an edge do not overlap.
bool overlaps(const box& a, const box& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

}  // namespace viewer
