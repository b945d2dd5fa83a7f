// Test support: running the real programs, natively or through a launcher such as wine.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "tests/support.h"

namespace test_support {

// AddressSanitizer reserves terabytes of shadow address space at start: under a limit on the
// address space a sanitized program cannot start at all. The peak memory is still measured.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_space_can_be_limited = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool address_space_can_be_limited = false;
#else
constexpr bool address_space_can_be_limited = true;
#endif
#else
constexpr bool address_space_can_be_limited = true;
#endif

static const char* launcher() {
  const char* l = std::getenv("TRESK_LAUNCHER");
  return l != nullptr && *l != '\0' ? l : nullptr;
}

bool launched() { return launcher() != nullptr; }

std::string exe_dir() {
  const char* dir = std::getenv("TRESK_EXE_DIR");
  if (dir == nullptr) throw std::runtime_error("TRESK_LAUNCHER needs TRESK_EXE_DIR");
  return dir;
}

bool launched_32_bit() {
  if (!launched()) return false;
  const std::string exe = read_file(exe_dir() + "/Tresk1.exe");
  auto number = [&exe](std::size_t at, int bytes) {
    unsigned long value = 0;
    for (int k = bytes - 1; k >= 0; --k)
      value = value << 8 | static_cast<unsigned char>(exe.at(at + static_cast<std::size_t>(k)));
    return value;
  };
  const unsigned long header = number(0x3c, 4);  // where the PE header starts
  return number(header + 4, 2) == 0x14c;         // its machine: IMAGE_FILE_MACHINE_I386
}

std::string windows_path(const std::string& path) {
  std::string out = "Z:" + path;  // Wine's drive for the whole file system
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

run_result run_program(const std::string& program, const std::string& dir,
                       const run_options& options) {
  std::string out_path = dir + "/.stdout", err_path = dir + "/.stderr";
  std::vector<std::string> args;
  if (launched()) {
    std::string exe = exe_dir() + "/" + program.substr(program.rfind('/') + 1) + ".exe";
    args.push_back(launcher());
    if (options.environment.empty()) {
      args.push_back(exe);
    } else {
      // Wine sets some variables itself, COMSPEC among them: a Windows program
      // of ours starts the program with the environment changed.
      args.push_back(exe_dir() + "/tresk_launch.exe");
      args.insert(args.end(), options.environment.begin(), options.environment.end());
      args.push_back("--");
      args.push_back(windows_path(exe));
    }
  } else {
    args.push_back(program);
  }
  args.insert(args.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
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
    if (options.cpu_seconds_limit >= 0) {
      struct rlimit limit;
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.cpu_seconds_limit);
      setrlimit(RLIMIT_CPU, &limit);
    }
    if (options.address_space_limit >= 0 && !launched() && address_space_can_be_limited) {
      struct rlimit limit;
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.address_space_limit);
      setrlimit(RLIMIT_AS, &limit);
    }
    if (!launched()) {
      for (const std::string& change : options.environment) {
        if (change[0] == '-') {
          unsetenv(change.c_str() + 1);
        } else {
          const std::size_t equals = change.find('=');
          setenv(change.substr(0, equals).c_str(), change.c_str() + equals + 1, 1);
        }
      }
    }
    execvp(argv[0], argv.data());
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
