// The blocks and labels every picture places the same way.
#include "viewer/layout.h"

#include <algorithm>

#include "viewer/labels.h"
#include "viewer/text.h"

namespace viewer {

namespace {

constexpr std::string_view peak_style = "font-size=\"16\" fill=\"#c62828\"";
// Header lines are fixed-column text: shown in a fixed-width face with their inner blanks kept.
// 80 characters of DejaVu Sans Mono at 16 px take 770 px.
constexpr std::string_view header_style =
    "font-family=\"DejaVu Sans Mono, Consolas, Courier New, monospace\" font-size=\"16\" "
    "fill=\"#333\" xml:space=\"preserve\"";
constexpr std::string_view header_bold_style =
    "font-family=\"DejaVu Sans Mono, Consolas, Courier New, monospace\" font-size=\"16\" "
    "font-weight=\"bold\" fill=\"#111\" xml:space=\"preserve\"";

// Never more lines than shown_header_lines, so header_block and header_block_height agree on the
// count.
std::size_t header_lines_shown(const std::vector<std::string>& header) {
  return std::min(header.size(), shown_header_lines);
}

}  // namespace

// Splits only at single blanks. A word joins the current line while label_width of the joined text
// fits the width. The first word of a line is always taken, so an overlong word stands alone.
// Empty input still yields one empty line, which keeps panel_note's lines.size() - 1 from wrapping
// round.
std::vector<std::string> wrapped(const std::string& line, double width) {
  std::vector<std::string> out;
  std::string current;
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    const std::string word = line.substr(at, end - at);
    const std::string longer = current.empty() ? word : current + " " + word;
    if (!current.empty() && label_width(longer) > width) {
      out.push_back(current);
      current = word;
    } else {
      current = longer;
    }
    at = end + 1;
  }
  if (!current.empty() || out.empty()) out.push_back(current);
  return out;
}

double title_block(svg_document& doc, std::string_view title,
                   const std::vector<std::string>& lines) {
  doc.text(left_margin, 28, title, anchor::start, title_style);
  // The title's baseline is at 28, and each line sits text_line below the one before. With two
  // lines the return is 28 + 44 + 16 = 88, which is below_title.
  double y = 28;
  for (const std::string& l : lines) {
    y += text_line;
    doc.text(left_margin, y, l, anchor::start, line_style);
  }
  return y + 16;
}

double header_block_height(const std::vector<std::string>& header) {
  const std::size_t n = header_lines_shown(header);
  // This is 16 above the caption, one text_line per shown line, and 8 below. For 12 lines it is 16
  // + 264 + 8 = 288; with no header lines it is zero and nothing is drawn.
  return n == 0 ? 0.0 : 16.0 + text_line * static_cast<double>(n) + 8.0;
}

void header_block(svg_document& doc, double y, const std::vector<std::string>& header) {
  const std::size_t n = header_lines_shown(header);
  if (n == 0) return;
  y += 16;
  doc.text(15, y,
           "Record header, lines 1\xE2\x80\x93" + std::to_string(n) +
               " as in the file (line 12, the filtering line, in bold):",
           anchor::start, line_style);
  for (std::size_t k = 0; k < n; ++k) {
    y += text_line;
    // k == 11 is the twelfth line, counted from zero. When fewer than 12 lines are shown, none is
    // bold.
    doc.text(15, y, from_record(trimmed(header[k])), anchor::start,
             k == 11 ? header_bold_style : header_style);
  }
}

void panel_grid::column_heads(svg_document& doc, double y,
                              const std::array<std::string, components>& names) const {
  // Each head is centred on its column: the panel's left edge plus half the shared column width.
  for (int i = 0; i < components; ++i)
    doc.text(panel(i, y, 0).x + w / 2, y, display_name(names[static_cast<std::size_t>(i)], i + 1),
             anchor::middle, bold_style);
}

void peak_above(svg_document& doc, const box& b, const scale& xs, const scale& ys, double x,
                double y, const std::string& label, const std::string& upper) {
  draw_marker(doc, b, xs, ys, x, y, peak_colour);
  // The label sits 6 px above the panel's top, flush with its right edge. `upper` goes one
  // label_line higher still.
  if (!upper.empty()) doc.text(b.right(), b.y - 6 - label_line, upper, anchor::end, peak_style);
  doc.text(b.right(), b.y - 6, label, anchor::end, peak_style);
}

void turned_title(svg_document& doc, double y, std::string_view first, std::string_view second) {
  // The two turned lines sit at x = 18 and 38, both inside turned_left_margin.
  doc.upright_text(18, y, first, bold_style);
  doc.upright_text(38, y, second, axis_title_style);
}

void panel_note(svg_document& doc, const box& b, std::string_view note) {
  // On as many lines as the panel's width takes, centred on it.
  const std::vector<std::string> lines = wrapped(std::string(note), b.w - 12);
  // This centres the block on the panel's middle. For 3 lines the first baseline is mid + 6 - 22,
  // so the lines fall at mid - 16, mid + 6 and mid + 28.
  double y = b.y + b.h / 2 + 6 - text_line * static_cast<double>(lines.size() - 1) / 2;
  for (const std::string& l : lines) {
    doc.text(b.x + b.w / 2, y, l, anchor::middle, note_style);
    y += text_line;
  }
}

}  // namespace viewer
