// The reader of one component section of a Volume-3 file.
#pragma once

#include "frame/context.h"

namespace volume3 {
// Reads the next component section of the Volume-3 file open on `unit` into
// the run's esv2a and esv3a.
void esin3a(frame::run_context& ctx, int unit);
}
