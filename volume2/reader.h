// The reader of Volume-2 files.
#pragma once

namespace volume2 {
void esin2c(int unit);
}
