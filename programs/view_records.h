// What the readers leave, in the viewer's plain records.
#pragma once

#include <string>

#include "frame/context.h"
#include "viewer/explain.h"
#include "viewer/pictures.h"

namespace programs {

// The Volume-1 or Volume-2 record just read into esv2c. The samples are views
// of its stores, valid until they are released or read again.
viewer::motion_record motion_from_esv2c(frame::run_context& ctx, int volume, std::string file);

// The Volume-3 component section just read into esv2a and esv3a, copied: only
// the entries the section itself read, not what earlier ones left beyond them.
viewer::spectra_component spectra_from_esv3a(frame::run_context& ctx);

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
// file the failure was met on (the list, the record, the picture, the page or the summary).
std::string explain(const frame::failure& f, std::string_view record, std::string_view picture);

// `name` when a file of that name exists (matched as the programs match names, in the run's
// folder), else empty: the page links a record's CSV file only where a converter has written one.
std::string existing_file(frame::run_context& ctx, std::string_view name);

}  // namespace programs
