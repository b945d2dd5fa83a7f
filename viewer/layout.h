// What the motion and spectra pictures share: styles, margins, the title and header blocks, the
// grid of panels and where a peak's label goes. For the picture files only.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/pictures.h"
#include "viewer/svg.h"

namespace viewer {

constexpr std::string_view peak_colour = "#c62828";
constexpr const char* em_dash = " \xE2\x80\x94 ";
constexpr const char* middle_dot = " \xC2\xB7 ";

constexpr std::string_view title_style = "font-size=\"20\" font-weight=\"bold\" fill=\"#111\"";
constexpr std::string_view line_style = "font-size=\"16\" fill=\"#333\"";
constexpr std::string_view axis_title_style = "font-size=\"16\" fill=\"#222\"";
constexpr std::string_view bold_style = "font-size=\"16\" font-weight=\"bold\" fill=\"#111\"";
constexpr std::string_view note_style = "font-size=\"16\" fill=\"#777\"";

// Margins and gaps, in pixels. The left margin holds the value labels and a turned title; a
// wider one, two turned lines.
constexpr double left_margin = 84, right_margin = 14, column_gap = 22;
constexpr double turned_left_margin = 100;
constexpr double text_line = 22;  // from one line of a text block to the next
constexpr double row_title = 24;  // a title line above a row of panels, or a peak's label
constexpr double x_labels = 54;   // below a panel: its tick labels and the axis title
// Where the panels may start under a title and its two lines (title_block).
constexpr double below_title = 28 + 2 * text_line + 16;

// A line of text cut at blanks into lines no wider than `width` pixels, as label_width judges
// them (a word longer than that stands alone).
std::vector<std::string> wrapped(const std::string& line, double width);

// The title and the lines under it; returns where the next block may start.
double title_block(svg_document& doc, std::string_view title,
                   const std::vector<std::string>& lines);

// The record's own identification under the panels: its header lines as written (at most
// shown_header_lines), the filtering line (line 12) in bold; and the height it takes.
void header_block(svg_document& doc, double y, const std::vector<std::string>& header);
double header_block_height(const std::vector<std::string>& header);

// A grid of panels, a column per component.
struct panel_grid {
  double left, w;
  explicit panel_grid(double left_ = left_margin)
      : left(left_), w((picture_width - left_ - right_margin - (components - 1) * column_gap) /
                       components) {}
  box panel(int i, double y, double h) const { return {left + i * (w + column_gap), y, w, h}; }
  void column_heads(svg_document& doc, double y,
                    const std::array<std::string, components>& names) const;
};

// The components' names as read, of a motion or a spectra record.
template <class record>
std::array<std::string, components> names_of(const record& r) {
  std::array<std::string, components> n;
  for (std::size_t i = 0; i < components; ++i) n[i] = r.comp[i].name;
  return n;
}

// A peak at data (x, y): a ring on it, and its label on the line above the panel, right
// aligned, where it can cover neither the trace nor the ring however busy the record is; `upper`,
// where given, on a line above that.
void peak_above(svg_document& doc, const box& b, const scale& xs, const scale& ys, double x,
                double y, const std::string& label, const std::string& upper = {});
// A row's title turned beside its panels, on two lines (the first bold), centred at y.
void turned_title(svg_document& doc, double y, std::string_view first, std::string_view second);

// A note across the middle of an empty panel ("no samples").
void panel_note(svg_document& doc, const box& b, std::string_view note);

}  // namespace viewer
