// The per-file routine of Tresk2.
#pragma once

#include "frame/context.h"
#include "frame/driver.h"

namespace volume2 {
// One listed file: the record file read whole, then its CSV written.
void convert(frame::run_context& ctx, const frame::file_job& job);
}
