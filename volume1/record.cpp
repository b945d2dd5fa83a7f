// The component record of Volume-1 and Volume-2 files.
#include "volume1/record.h"

#include <cstring>

namespace volume1 {

// Every store takes its allocator from `blocks`, and the header arrays are value-initialized to
// zero.
component_record::component_record(frame::platform::block_cache* blocks)
    : htext{},
      hint{},
      hreal{},
      site{},
      comp{},
      facl{frame::series(frame::block_allocator<float>(blocks)),
           frame::series(frame::block_allocator<float>(blocks)),
           frame::series(frame::block_allocator<float>(blocks))},
      fvel{frame::series(frame::block_allocator<float>(blocks)),
           frame::series(frame::block_allocator<float>(blocks)),
           frame::series(frame::block_allocator<float>(blocks))},
      fdsp{frame::series(frame::block_allocator<float>(blocks)),
           frame::series(frame::block_allocator<float>(blocks)),
           frame::series(frame::block_allocator<float>(blocks))} {}

void component_record::take_names() {
  std::memcpy(site, &htext[0][1][5], 4);
  for (int i = 0; i < components; ++i) std::memcpy(comp[i], &htext[i][12][10], 4);
}

void component_record::release_stores() {
  for (int i = 0; i < components; ++i) {
    // Swapping with an empty series on the same allocator gives up the capacity, which clear would
    // keep.
    frame::series(facl[i].get_allocator()).swap(facl[i]);
    frame::series(fvel[i].get_allocator()).swap(fvel[i]);
    frame::series(fdsp[i].get_allocator()).swap(fdsp[i]);
  }
}

}  // namespace volume1
