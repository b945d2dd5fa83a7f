// The programs as a library for a caller in the same process (the Python package): reads and
// whole runs in run contexts of their own, a record's values as named views with their units,
// its picture and summary, and the CSV's own number rules. A binding includes this and the
// programs/ headers it names, nothing below them.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/units.h"
#include "programs/collect.h"
#include "programs/kinds.h"
#include "programs/record_kinds.h"

namespace programs::library {

// --- Reading and running ----------------------------------------------------------------------

// What a run stopped by its cancel flag throws, after closing its files.
using cancelled = frame::cancelled;

struct read_result {
  std::vector<collected> files;
  std::optional<file_failure> run_failed;
  int status = 0;
};

// One named file of that kind (a relative name is taken in the current directory).
read_result read_named(const kind_traits& kind, const std::string& path);
// The files that folder/flist.txt lists, read as the kind's converter reads the list; of every
// kind, as Treskview reads it, when `kind` is null. `go_on`: past a failed file. `cancel`, when
// given, stops the run at its next line or file (frame::cancelled is thrown).
read_result read_listed(const kind_traits* kind, const std::string& folder, bool go_on,
                        const std::atomic<bool>* cancel = nullptr);

struct run_result {
  int status = 0;
  std::string out, err;  // the bytes the program writes on its streams
};
// The program's whole run on the folder; null when no program has that name.
std::optional<run_result> run_program(std::string_view name, const std::string& folder,
                                      const std::atomic<bool>* cancel = nullptr);

// Each read takes fresh memory for its file buffer and its record (see the platform layer).
void keep_memory_for_reads();

// A file's name, or plain words that name one (a failure's message), as UTF-8 text: names read
// as the platform layer reads them (UTF-8 where names are; the ANSI code page's on Windows).
std::string name_text(std::string_view bytes);

// --- A record's values --------------------------------------------------------------------------

// Stored values of one quantity: `rows` x `cols` floats, rows `row_stride` floats apart (a table
// of spectra, dampings by periods), or one row.
struct named_view {
  std::string_view field;  // the component's name for it: "acceleration", "periods", "sa"
  const quantity* what;    // its CSV label and unit
  const float* data;
  std::size_t rows, cols, row_stride;
  bool table;
};

// One component as stored: the one copy-out of a record, for the viewer and for numpy alike.
// Views of the record's own memory, valid while it lives.
struct component_view {
  std::string_view name;  // four characters as stored
  std::string_view site;  // the record's (motion) or the section's (spectra)
  std::vector<std::string_view> texts;
  const std::int32_t* ints;
  std::size_t int_count;
  const float* reals;
  std::size_t real_count;
  std::optional<float> dt;  // motion: the sample interval
  std::vector<named_view> values;
};
std::array<component_view, 3> components_of(const record_value& r);

// A record made again from the values components_of shows (a pickled record's): the same record
// as the one read, which pictures and summaries take alike. A component's values are given as
// components_of names them, each as `rows` x `cols` floats in a row; its site and name are taken
// from its text lines where the readers take them. Sizes that no such record has (a text line
// not of 80 characters, header fields not the kind's count, a field the kind lacks, a table past
// the Volume-3 capacities) throw std::invalid_argument.
struct given_values {
  std::string_view field;
  const float* data;
  std::size_t rows, cols;
};
struct given_component {
  std::vector<std::string_view> texts;
  const std::int32_t* ints;
  std::size_t int_count;
  const float* reals;
  std::size_t real_count;
  std::vector<given_values> values;
};
std::unique_ptr<record_value> rebuilt(const kind_traits& kind, std::string path,
                                      const std::array<given_component, 3>& components);

// The horizontals and the vertical of three component names by Treskview's rule: the indexes
// (first, second, vertical), or the words why there is no pair.
struct horizontal_roles {
  bool found = false;
  int first = 0, second = 0;
  std::optional<int> vertical;
  std::string why;
};
horizontal_roles horizontals(const std::array<std::string, 3>& names);

// --- Pictures, summaries and the CSV's number rules ---------------------------------------------

// Treskview's picture of a record read, the same drawing as the program's.
std::string picture(const record_value& r);

// Treskview.csv's columns and cells for records read (under `file`) and files that failed.
struct summary_item {
  const record_value* record;  // null for a file that failed
  std::string file, problem;   // the name's bytes as the file system gives them; UTF-8 words
  int volume = 0, status = 0;
};
struct summary_cell {
  std::string text;
  std::optional<double> number;
};
struct summary_column {
  std::string name, unit;
  bool text;
};
struct summary_table {
  std::vector<summary_column> columns;
  std::vector<std::vector<summary_cell>> rows;
};
summary_table summary(const std::vector<summary_item>& items);

// Treskview_spectra.csv's and Treskview_fourier.csv's rows of the records given (files that
// failed give none): `at` is the period (s) or the frequency (Hz), `value` PSA (g) or the smoothed
// Fourier amplitude (mm/s), `damping` none in the Fourier rows, `usable` none where unknown.
struct tidy_row {
  std::string file, component;
  std::optional<double> damping;
  double at = 0.0, value = 0.0;
  std::optional<bool> usable;
};
struct tidy_tables {
  std::vector<tidy_row> spectra, fourier;
};
tidy_tables tables(const std::vector<summary_item>& items);

// A record's picture and its summary rows (under `file`) from one measuring: a notebook's display.
struct display_parts {
  std::string picture;
  summary_table summary;
};
display_parts display(const record_value& r, const std::string& file);

// The CSV's time column for `count` samples at `dt`.
void time_axis(float* out, std::size_t count, float dt);
// A damping as the CSV's damping row shows it, in whole percent.
std::int32_t damping_percent(float damping);
// Rows of reals in the CSV's Fw.d or Ew.d fields (kind 'f' or 'e'), commas between, CR LF ends.
std::string csv_rows(const float* values, std::size_t rows, std::size_t cols, char kind, int w,
                     int d);

}  // namespace programs::library
