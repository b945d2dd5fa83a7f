// The per-file routine of Tresk3.
#pragma once

namespace volume3 {
void convert();
}
