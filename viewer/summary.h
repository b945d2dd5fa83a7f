// The folder's ground-motion summary: a row per record and component, and its columns, declared
// once for Treskview.csv and the page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "motion/band.h"
#include "viewer/measures.h"
#include "viewer/record.h"
#include "viewer/record_measures.h"

namespace viewer {

using period_values = std::array<std::optional<double>, summary_periods.size()>;

struct summary_row {
  std::string file;       // the record file's name, as listed
  kind_facts kind;        // its kind, as the kind table gives it
  std::string site;       // as shown: trimmed, from the record's bytes
  std::string component;  // likewise; "component N" when blank
  int status = 0;         // 0, or the status of the failure that stopped the file
  // What went wrong, in plain words: why a file failed, or why a component has no measures
  // (NaN or infinite values among its samples).
  std::string problem;
  std::size_t samples = 0;          // accelerations, or periods for Volume-3
  std::optional<double> dt;         // s
  motion_measures motion;           // Volume-1 and -2
  motion::band band;                // of the record's filtering line
  period_values psa;                // g, 5 % damping, computed: Volume-2
  std::string rotd_pair;            // Volume-2: "N15E/S75E", or "none: " and why
  std::optional<double> rotd50_pga;  // mm/s², of the pair (Volume-2 horizontals)
  std::optional<double> rotd50_pgv;  // mm/s
  period_values rotd50_psa;          // g
  period_values rotd100_psa;         // g
  period_values rotd100_angle;       // degrees from the first horizontal toward the second
  period_values sa;                  // g, 5 % damping, the file's own table: Volume-3
  // The row that speaks for its record's horizontal pair: the first horizontal, or the first row
  // when there is none. The page's RotD table shows these rows alone.
  bool lead = false;
  bool failed = false;    // the file could not be read: no measures
  processing how() const { return kind.how; }
};

// The rows of a record from the measures taken for its picture.
std::vector<summary_row> summarize(const measured_motion& r);
std::vector<summary_row> summarize(const measured_spectra& r);
summary_row failed_summary(std::string file, const kind_facts& kind, int status,
                           std::string problem);

// --- The columns ------------------------------------------------------------------------------

// How a column's cells are written.
enum class cell_format : std::uint8_t {
  text,     // as it stands; quoted in the CSV file where it holds a comma, a quote or a line end
  whole,    // a whole number, every digit
  figures,  // six significant figures in the CSV file; three on the page, the six kept for sorting
};

// What a row holds in one column: text, or a number (none: a blank cell). `unsure`: a spectral
// value of a record whose usable band is not known (no high-pass corner read): it stands, flagged.
struct cell {
  std::string text;
  std::optional<double> number;
  bool unsure = false;
};

// The page's summary tables that show a column, as a set: the motion measures of Volume-1 and -2
// records, the computed PSA of Volume-2 records, their RotD50, and the Volume-3 files' own Sa.
enum class page_tables : std::uint8_t { none = 0, motion = 1, psa = 2, rotd = 4, spectra = 8 };
constexpr page_tables operator|(page_tables a, page_tables b) {
  return static_cast<page_tables>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

// One column of the summary, or one per summary period where its name holds "{T}" (the period
// in seconds, as csv_number writes it). A new column is one more row of summary_columns.
struct summary_column {
  std::string_view name;   // in Treskview.csv's header
  std::string_view unit;   // of its numbers, as people read it; empty for text and counts
  cell_format format;
  page_tables shown;       // the page's tables that show it
  std::string_view head;   // its head there, without the unit; "{T}" as in the name
  std::string_view title;  // the head's tooltip there: how it is measured; empty for none
  cell (*make)(const summary_row& row, std::size_t period);  // period: an index of summary_periods
  bool on(page_tables table) const {
    return (static_cast<std::uint8_t>(shown) & static_cast<std::uint8_t>(table)) != 0;
  }
};

// A declared column at one period (0 for a column of its own), with its name and head written.
struct placed_column {
  const summary_column* column;
  std::size_t period;
  std::string name, head;
  cell of(const summary_row& row) const { return column->make(row, period); }
};
// Every column in Treskview.csv's order, those per period expanded.
std::vector<placed_column> placed_columns();

// Treskview.csv: a header row, then the rows in the order given; CR LF line ends as the
// converters' CSV files have. Blank cells where a measure does not apply or cannot be had.
std::string summary_csv(const std::vector<summary_row>& rows);

// A text cell as the summary's CSV writes it: quoted when it holds a comma, a quote or a line
// end, quotes doubled.
void csv_text(std::string& out, std::string_view text);

// A number as the summary's CSV writes it: six significant digits, shortest form.
std::string csv_number(double v);
// A finite number of a column as Treskview.csv writes it, and as the page keeps it for sorting.
std::string number_text(cell_format format, double v);

// A band as the summary's `band` column gives it: "0.5-25 Hz", "high-pass 0.5 Hz", "low-pass
// 25 Hz", "none" (unfiltered) or "unknown".
std::string band_text(const motion::band& b);

}  // namespace viewer
