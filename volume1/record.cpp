// The one component record of Tresk1 and Tresk2.
#include "volume1/record.h"

#include <cstring>

namespace volume1 {

component_record esv2c;

void component_record::take_names() {
  std::memcpy(site, &htext[0][1][5], 4);
  for (int i = 0; i < components; ++i) std::memcpy(comp[i], &htext[i][12][10], 4);
}

void component_record::release_stores() {
  for (int i = 0; i < components; ++i) {
    frame::series().swap(facl[i]);
    frame::series().swap(fvel[i]);
    frame::series().swap(fdsp[i]);
  }
}

}  // namespace volume1
