// The copy baseline of bench/run: one process that reads every input once and writes each output's bytes.
//
//   copy_baseline INPUT... -- NAME BYTES [NAME BYTES]...
//
// Each input is read to its end; then each NAME is created (or replaced) and
// BYTES bytes are written to it. Both go in blocks of the programs' own size,
// unbuffered, so that the figure is the kernel's share of the programs' work:
// opening, reading, creating and writing the same files, nothing else.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t k_block = std::size_t{1} << 19;

[[noreturn]] void fail(const char* what, const char* name) {
  std::fprintf(stderr, "copy_baseline: %s %s\n", what, name);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char> block(k_block, '\0');
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    std::FILE* f = std::fopen(argv[i], "rb");
    if (f == nullptr || std::setvbuf(f, nullptr, _IONBF, 0) != 0) fail("cannot read", argv[i]);
    while (std::fread(block.data(), 1, k_block, f) == k_block) {
    }
    if (std::ferror(f) != 0) fail("cannot read", argv[i]);
    std::fclose(f);
  }
  std::memset(block.data(), 0, k_block);
  for (++i; i + 1 < argc; i += 2) {
    std::FILE* f = std::fopen(argv[i], "wb");
    if (f == nullptr || std::setvbuf(f, nullptr, _IONBF, 0) != 0) fail("cannot create", argv[i]);
    for (unsigned long long left = std::strtoull(argv[i + 1], nullptr, 10); left > 0;) {
      const std::size_t n = left < k_block ? static_cast<std::size_t>(left) : k_block;
      if (std::fwrite(block.data(), 1, n, f) != n) fail("cannot write", argv[i]);
      left -= n;
    }
    if (std::fclose(f) != 0) fail("cannot write", argv[i]);
  }
  return 0;
}
