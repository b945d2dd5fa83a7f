// The per-file routine of Tresk3.
#pragma once

#include <cstdint>

#include "frame/context.h"
#include "frame/driver.h"
#include "volume3/record.h"

namespace volume3 {

// What Tresk3 carries from one file to the next: the section last read. Made
// zeroed at the run's start and never cleared, so a block shows past a
// section's own counts what an earlier section or file left there.
struct carried_records {
  text_record esv2a{};
  spectra_record esv3a{};
};

// One listed file: its CSV opened first, then a block written after each
// component section read.
void convert(frame::run_context& ctx, const frame::file_job& job, carried_records& carried);
// A damping value as its CSV line shows it, in whole percent.
std::int32_t damping_percentage(float damp);

}  // namespace volume3
