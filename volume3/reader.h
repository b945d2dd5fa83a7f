// The reader of one component section of a Volume-3 file.
#pragma once

namespace volume3 {
void esin3a(int unit);
}
