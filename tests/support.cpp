// Test support implementation.
#include "tests/support.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>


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
  char pattern[] = "/tmp/tresk-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) throw std::runtime_error("getcwd");
  previous_ = cwd;
  if (chdir(path_.c_str()) != 0) throw std::runtime_error("chdir");
}

scratch_dir::~scratch_dir() {
  if (chdir(previous_.c_str()) != 0) return;
  std::string command = "rm -rf '" + path_ + "'";
  if (std::system(command.c_str()) != 0) return;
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
  struct stat st;
  return ::stat(name.c_str(), &st) == 0;
}

static const char* launcher() {
  const char* l = std::getenv("TRESK_LAUNCHER");
  return l != nullptr && *l != '\0' ? l : nullptr;
}

bool launched() { return launcher() != nullptr; }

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

run_result run_program(const std::string& program, const std::string& dir,
                       const run_options& options) {
  std::string out_path = dir + "/.stdout", err_path = dir + "/.stderr";
  std::string exe;
  if (launched()) {
    const char* exe_dir = std::getenv("TRESK_EXE_DIR");
    if (exe_dir == nullptr) throw std::runtime_error("TRESK_LAUNCHER needs TRESK_EXE_DIR");
    exe = std::string(exe_dir) + "/" + program.substr(program.rfind('/') + 1) + ".exe";
  }
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (options.file_size_limit >= 0) {
      // The limit covers the captured streams too: keep it above their size.
      struct rlimit limit;
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.file_size_limit);
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    for (const std::string& setting : options.environment) putenv(strdup(setting.c_str()));
    if (launched()) {
      execlp(launcher(), launcher(), exe.c_str(), static_cast<char*>(nullptr));
    } else {
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  run_result r;
  r.max_rss_kb = usage.ru_maxrss;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  unlink(out_path.c_str());
  unlink(err_path.c_str());
  return r;
}

}  // namespace test_support
