// The per-file routine of Tresk2.
#pragma once

namespace volume2 {
void convert();
}
