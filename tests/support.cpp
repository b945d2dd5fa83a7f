// Test support implementation: the parts every platform's tests use.
#include "tests/support.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "frame/codec.h"
#include "frame/failure.h"
#include "frame/units.h"

namespace test_support {
namespace {

std::string recorded_out;
std::string recorded_err;

void keep_out(std::string_view b) { recorded_out.append(b); }
void keep_err(std::string_view b) { recorded_err.append(b); }
void stop(int status) { throw stopped{status}; }

}  // namespace

recorder::recorder() {
  recorded_out.clear();
  recorded_err.clear();
  frame::console_reset();
  frame::install_sink({keep_out, keep_err, stop});
}

recorder::~recorder() {
  frame::close_all_units();
  frame::console_reset();
}

const std::string& recorder::out() const { return recorded_out; }
const std::string& recorder::err() const { return recorded_err; }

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

scratch_dir::~scratch_dir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string& name, std::string_view bytes) {
  std::ofstream f(name, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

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

}  // namespace test_support
