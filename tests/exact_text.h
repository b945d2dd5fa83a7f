// Text of fields in a heap block of exactly its length, for feeding the field readers in tests.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

namespace test_support {

// A reader that looks past the last column leaves the block, which
// AddressSanitizer reports; past the end of a std::string or a literal it
// would meet the terminator or spare capacity, and nothing would show.
class exact_text {
 public:
  explicit exact_text(const std::string& text)
      : size_(text.size()), bytes_(new char[text.size()]) {
    std::memcpy(bytes_.get(), text.data(), size_);
  }
  const char* first() const { return bytes_.get(); }
  const char* last() const { return bytes_.get() + size_; }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> bytes_;
};

}  // namespace test_support
