// The folder page: a row per listed record with its facts, peaks and picture.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "viewer/pictures.h"

namespace viewer {

// The peaks of a record's series: a column per quantity, a row per component.
struct peak_table {
  std::vector<std::string> heads;                          // "Acceleration (mm/s²)"
  std::array<std::vector<std::string>, components> cells;  // "−2345.6 at 12.345 s"
};

struct page_row {
  std::string file;     // the record file's name
  int volume = 1;       // 1, 2 or 3
  std::string picture;  // the picture's file name, relative to the page
  std::string report;   // what the program reported when the file could not be read
  bool failed = false;
  std::string site;
  std::array<std::string, components> names;
  std::string samples, step, duration;
  peak_table peaks;
};

// The facts of a record read whole; the peaks computed from its samples.
page_row describe(const motion_record& r, std::string picture);
page_row describe(const spectra_record& r, std::string picture);
// A record that could not be read: its report stands in for the picture.
page_row failed_row(std::string file, int volume, std::string report);

// The page, as HTML that is also well-formed XML, rows in the order given.
std::string page_html(const std::vector<page_row>& rows);

// A relative file name as a URL path: '\' becomes '/', bytes outside the
// unreserved set are percent-encoded.
std::string url_path(std::string_view name);

}  // namespace viewer
