// The three kinds of record file in one table: their facts, converters and readers, and a record
// read whole, as Treskview and the Python package take it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "frame/context.h"
#include "frame/driver.h"
#include "frame/platform.h"
#include "volume1/record.h"
#include "volume3/record.h"

namespace programs {

// One record file read whole. Its owner chooses where the stores' memory comes
// from (see volume1::component_record): a run's kept blocks for a record that
// dies with the run, plain blocks for one handed on.
struct record_value {
  explicit record_value(const frame::record_kind& k, frame::platform::block_cache* blocks = nullptr);

  const frame::record_kind* kind;
  std::string path;                                  // the name it was read under
  volume1::component_record motion;                  // Volume-1 and -2
  std::unique_ptr<volume3::spectra_file> spectra;    // Volume-3

  // The site and the filtering text line (line 12) of the first component.
  std::string_view site() const;
  std::string_view filtering() const;
};

struct record_kind_entry {
  const frame::record_kind* facts;
  // The converter, whose statement numbers a list read for this kind reports.
  const frame::program& (*converter)();
  // Reads the whole record file open on `unit` into `into`.
  void (*read)(frame::run_context& ctx, int unit, record_value& into);
};

// v1, v2 and v3, in that order.
extern const record_kind_entry record_kinds[3];

// The entry of a kind, or of a kind's name ("v1", "v2", "v3"; null when none).
const record_kind_entry& entry_of(const frame::record_kind& kind);
const record_kind_entry* entry_named(std::string_view name);

}  // namespace programs
