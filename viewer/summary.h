// The folder's ground-motion summary: a row per record and component, for the page and for
// Treskview.csv.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "viewer/measures.h"
#include "viewer/pictures.h"

namespace viewer {

struct summary_row {
  std::string file;       // the record file's name, as listed
  int volume = 1;         // 1, 2 or 3
  std::string site;       // as shown: trimmed, from the record's bytes
  std::string component;  // likewise; "component N" when blank
  int status = 0;         // 0, or the status of the failure that stopped the file
  std::string problem;    // what went wrong, in plain words, for a failed file
  std::size_t samples = 0;          // accelerations, or periods for Volume-3
  std::optional<double> dt;         // s
  motion_measures motion;           // Volume-1 and -2
  std::array<std::optional<double>, summary_periods.size()> sa;  // g, 5 % damping, Volume-3
  bool failed = false;    // the file could not be read: no measures
};

std::vector<summary_row> summarize(const motion_record& r);
std::vector<summary_row> summarize(const spectra_record& r);
summary_row failed_summary(std::string file, int volume, int status, std::string problem);

// Treskview.csv: a header row, then the rows in the order given; CR LF line ends as the
// converters' CSV files have. Blank cells where a measure does not apply or cannot be had.
std::string summary_csv(const std::vector<summary_row>& rows);

// A number as the summary's CSV writes it: six significant digits, shortest form.
std::string csv_number(double v);

}  // namespace viewer
