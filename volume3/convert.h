// The per-file routine of Tresk3.
#pragma once

#include <cstdint>

#include "frame/context.h"
#include "frame/driver.h"

namespace volume3 {
// One listed file: its CSV opened first, then a block written after each
// component section read.
void convert(frame::run_context& ctx, const frame::file_job& job);
// A damping value as its CSV line shows it, in whole percent.
std::int32_t damping_percentage(float damp);
}
