// Test support implementation: the parts every platform's tests use.
#include "tests/support.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>


namespace test_support {
namespace {

// The sink's plain functions write here: one recorder at a time.
std::string recorded_out;
std::string recorded_err;

void keep_out(std::string_view b) { recorded_out.append(b); }
void keep_err_bytes(std::string_view b) { recorded_err.append(b); }
bool not_a_terminal() { return false; }

}  // namespace

recorder::recorder() {
  recorded_out.clear();
  recorded_err.clear();
}

recorder::~recorder() { frame::close_all_units(); }

const std::string& recorder::out() const { return recorded_out; }
const std::string& recorder::err() const { return recorded_err; }
frame::io_sink recorder::sink() const {
  return {keep_out, keep_err_bytes, keep_err_bytes, not_a_terminal};
}
void recorder::keep_err(std::string_view bytes) { recorded_err.append(bytes); }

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
  throw std::logic_error("no such program: " + std::string(name));
}

}  // namespace test_support
