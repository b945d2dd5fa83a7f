// The per-file routine of Tresk1.
#pragma once

namespace volume1 {
void convert();
}
