// Layout parsing: expansion of repeats and groups, and where reuse resumes.
#include "frame/layout.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Renders each expanded field as its letter plus width and decimals, each followed by one space,
// so a whole layout compares as a single string; an A field shows no width.
std::string shape(const frame::layout& lay) {
  std::string s;
  for (const auto& d : lay.fields) {
    switch (d.kind) {
      case frame::descriptor_kind::a: s += "A"; break;
      case frame::descriptor_kind::i: s += "I" + std::to_string(d.w); break;
      case frame::descriptor_kind::f: s += "F" + std::to_string(d.w) + "." + std::to_string(d.d); break;
      case frame::descriptor_kind::e: s += "E" + std::to_string(d.w) + "." + std::to_string(d.d); break;
    }
    s += ' ';
  }
  return s;
}

// The reuse point is an index into the expanded fields: in "(I2,(A),2(I3,2(A)),I4)" the last
// outermost group, 2(...), begins at field 2, after I2 and A.
TEST(layout, expands_repeats_and_groups_and_finds_the_reuse_point) {
  struct row {
    const char* text;
    const char* fields;
    std::size_t reuse_at;
  };
  const row rows[] = {
      {"(A)", "A ", 0},
      {"(10I8)", "I8 I8 I8 I8 I8 I8 I8 I8 I8 I8 ", 0},
      {"(2A)", "A A ", 0},
      {"(3(F12.3,A),F12.3)", "F12.3 A F12.3 A F12.3 A F12.3 ", 0},
      {"(8E10.0)", "E10.0 E10.0 E10.0 E10.0 E10.0 E10.0 E10.0 E10.0 ", 0},
      // Reuse resumes at the last group of the outermost level, not the start.
      {"(A,2(A,I5),A)", "A A I5 A I5 A ", 1},
      {"(I2,(A),2(I3,2(A)),I4)", "I2 A I3 A A I3 A A I4 ", 2},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    frame::layout lay = frame::parse_layout(r.text);
    EXPECT_EQ(shape(lay), r.fields);
    EXPECT_EQ(lay.reuse_at, r.reuse_at);
  }
  // One A, fifteen pairs of A and I5, then A: 1 + 30 + 1 = 32 fields, and the group's first field
  // sits at index 1.
  EXPECT_EQ(frame::parse_layout("(A,15(A,I5),A)").fields.size(), 32u);
  EXPECT_EQ(frame::parse_layout("(A,15(A,I5),A)").reuse_at, 1u);
}

TEST(layout, rejects_text_outside_the_notation) {
  // Empty text, missing or unclosed parentheses, an unknown letter, F without decimals, a zero
  // width or repeat, and trailing text all throw.
  for (const char* text : {"", "A", "(", "()", "(X)", "(F8)", "(F8.)", "(I0)", "(10I8", "(A)x",
                           "(0A)", "(2(A)"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(frame::parse_layout(text), std::invalid_argument);
  }
}

}  // namespace
