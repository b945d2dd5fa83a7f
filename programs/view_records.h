// What the readers leave, in the viewer's plain records.
#pragma once

#include <string>
#include <variant>

#include "frame/context.h"
#include "programs/record_kinds.h"
#include "viewer/explain.h"
#include "viewer/pictures.h"

namespace programs {

// A record as the viewer takes it: motion (Volume-1 and -2), whose samples are views of the
// record's stores, valid while it lives; or spectra (Volume-3), of each section only the entries
// it read itself.
using viewer_record = std::variant<viewer::motion_record, viewer::spectra_record>;
viewer_record viewer_record_of(const record_value& r);

// The same with its measures, taken once: what Treskview and Python's display draw and summarize.
// `plans` (or none) is kept by the caller from one record to the next.
using measured_record = std::variant<viewer::measured_motion, viewer::measured_spectra>;
measured_record measured_of(const record_value& r, motion::fourier_plans* plans = nullptr);

}  // namespace programs

namespace frame {
class failure;
}

namespace programs {

// Units Treskview opens besides the converters' (31 for the list, 40 and 30 for records).
constexpr int picture_unit = 41;
constexpr int page_unit = 42;
constexpr int summary_unit = 43;

// What a failure met on a file was, in the viewer's terms: the kind of trouble, and which file by
// the unit it was met on.
struct view_trouble {
  viewer::trouble what;
  viewer::file_role role;
};
view_trouble trouble_of(const frame::failure& f);

// The plain-words line for a failure met while drawing `record` into `picture`: it names the
// file the failure was met on (the list, the record, the picture, the page or a summary table).
// Three tables share the summary's unit: `table` names the one being written, Treskview.csv
// where empty.
// `going_on`: the line says that the run goes on with the next file.
std::string explain(const frame::failure& f, std::string_view record, std::string_view picture,
                    bool going_on = true, std::string_view table = {});

// `name` when a file of that name exists (matched as the programs match names, in the run's
// folder), else empty: the page links a record's CSV file only where a converter has written one.
std::string existing_file(frame::run_context& ctx, std::string_view name);

}  // namespace programs
