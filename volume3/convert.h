// The per-file routine of Tresk3.
#pragma once

#include <cstdint>

namespace volume3 {
void convert();
// A damping value as its CSV line shows it, in whole percent.
std::int32_t damping_percentage(float damp);
}
