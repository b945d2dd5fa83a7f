// Test support implementation: the parts every platform's tests use.
#include "tests/support.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>


namespace test_support {

// Remembers the current directory, then draws random names under the system's temporary folder
// until create_directory makes a new one, which it only does for a name not yet taken, and enters
// it.
scratch_dir::scratch_dir() {
  namespace fs = std::filesystem;
  previous_ = fs::current_path().string();
  std::random_device random;
  fs::path made;
  do {
    made = fs::temp_directory_path() / ("tresk-test-" + std::to_string(random()));
  } while (!fs::create_directory(made));
  path_ = made.string();
  fs::current_path(made);
}

// Error codes keep the destructor from throwing; it goes back first so the process is not left
// inside the folder it removes.
scratch_dir::~scratch_dir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

// Binary and truncating, so the bytes land exactly as given, with no line-end translation,
// replacing any earlier content.
void write_file(const std::string& name, std::string_view bytes) {
  std::ofstream f(name, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A missing file yields an empty string, since nothing can be read from the unopened stream.
std::string read_file(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool file_exists(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::exists(name, ignored);
}

std::string program_path(std::string_view name) {
  struct entry {
    std::string_view name;
    const char* path;
  };
  static const entry built[] = {{"Tresk1", TRESK1_PATH},
                                {"Tresk2", TRESK2_PATH},
                                {"Tresk3", TRESK3_PATH},
                                {"Treskview", TRESKVIEW_PATH},
                                {"generate_records", GENERATE_RECORDS_PATH}};
  for (const entry& e : built)
    if (e.name == name) return e.path;
  // The paths are fixed when the build compiles this file; any other name throws.
  throw std::logic_error("no such program: " + std::string(name));
}

}  // namespace test_support
