// The folder page: the ground-motion summary on top, then a card per listed record with its facts
// and a thumbnail of its picture.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "viewer/pictures.h"
#include "viewer/record_measures.h"
#include "viewer/summary.h"
#include "viewer/tables.h"

namespace viewer {

struct page_row {
  std::string file;     // the record file's name
  kind_facts kind;      // its kind, as the kind table gives it
  std::string picture;  // the picture's file name, relative to the page
  // The second picture beside it (Volume-3: the log-log spectra; Volume-2: the computed PSA),
  // named by its caller from the kind's table; empty when none was drawn. describe() says what
  // its link is called.
  std::string second_picture;
  std::string second_label;
  // Volume-2: its Fourier spectra, linked beside the computed PSA; empty when none was drawn.
  std::string third_picture;
  std::string third_label;
  std::string csv;  // the converter's CSV file of the record, where one exists
  picture_size size{0, 0};
  std::string report;       // what the program reported when the file could not be read
  std::string problem;      // the same in plain words
  int status = 0;
  bool failed = false;
  std::string site;
  std::array<std::string, components> names;
  std::string samples, step, duration;
  std::vector<summary_row> summary;  // a row per component; one for a failed file
  // Its rows of Treskview_spectra.csv and Treskview_fourier.csv: a corrected record's alone.
  std::vector<spectrum_row> spectra;
  std::vector<fourier_row> fourier;
};

// The facts of a record read whole, with the measures taken for its picture.
page_row describe(const measured_motion& r, std::string picture);
page_row describe(const measured_spectra& r, std::string picture);
// A record that could not be read: its report stands in for the picture. `problem` is the
// plain-words line; the report's first line when empty.
page_row failed_row(std::string file, const kind_facts& kind, std::string report, int status = 0,
                    std::string problem = {});

// The summary rows of all records, in the page's order: what Treskview.csv holds.
std::vector<summary_row> summary_of(const std::vector<page_row>& rows);
// Likewise the rows of Treskview_spectra.csv and Treskview_fourier.csv.
std::vector<spectrum_row> spectra_of(const std::vector<page_row>& rows);
std::vector<fourier_row> fourier_of(const std::vector<page_row>& rows);

// The page, as HTML that is also well-formed XML, rows in the order given. It names the folder it
// lies in from its own address when opened, so it says the same bytes wherever it was written.
std::string page_html(const std::vector<page_row>& rows);

// How the page writes every number of one column, so that a column reads in one form: fixed
// decimals, as many as give the largest value three significant figures and the smallest (not
// zero) two, at most six; past that, or from a million up, every value with an exponent
// ("5.95e-06").
struct number_style {
  bool exponent = false;
  int decimals = 0;
};
number_style style_for(const std::vector<double>& values);
std::string styled(double v, number_style form);

// A relative file name as a URL path: '\' becomes '/', bytes outside the
// unreserved set are percent-encoded (on Windows those of its UTF-8 form).
std::string url_path(std::string_view name);

}  // namespace viewer
