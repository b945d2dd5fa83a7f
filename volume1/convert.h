// The per-file routine of Tresk1.
#pragma once

#include "frame/context.h"
#include "frame/driver.h"

namespace volume1 {
// One listed file: the record file read whole, then its CSV written.
void convert(frame::run_context& ctx, const frame::file_job& job);
}
