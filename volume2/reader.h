// The reader of Volume-2 files.
#pragma once

#include "frame/context.h"

namespace volume2 {
// Fills the run's esv2c from the Volume-2 file open on `unit`.
void esin2c(frame::run_context& ctx, int unit);
}
