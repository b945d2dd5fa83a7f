// Layouts: a list of field descriptors such as (10F8.0) or (3(F12.3,A),F12.3), parsed once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace frame {

enum class descriptor_kind : std::uint8_t { a, i, f, e };

struct descriptor {
  descriptor_kind kind;
  int w;  // 0 for A: the width is the paired value's declared length
  int d;
};

// One pass of the layout, groups and repeat counts expanded. When the values
// outlast it, the record ends and the walk resumes at `reuse_at`: the last
// group at the outermost level, or the start when there is none.
struct layout {
  std::vector<descriptor> fields;
  std::size_t reuse_at = 0;
};

// Throws std::invalid_argument for text outside the notation; the programs'
// layouts are constants, so this only ever fires in development.
layout parse_layout(std::string_view text);

}  // namespace frame
