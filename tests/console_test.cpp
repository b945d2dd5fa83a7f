// The console: cleared before the banner, on a terminal and through the Windows command processor.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support.h"

namespace {

using test_support::read_file;
using test_support::run_options;
using test_support::run_program;
using test_support::run_result;
using test_support::scratch_dir;
using test_support::write_file;

using test_support::program_path;

// Runs a program (with one argument, when given) with its standard output on a pseudo-terminal;
// returns what it wrote there. False when this machine cannot make a terminal.
bool run_on_terminal(const std::string& program, int* status, std::string* out,
                     const char* argument = nullptr) {
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return false;
  if (pid == 0) {
    struct termios raw;
    if (tcgetattr(STDOUT_FILENO, &raw) == 0) {
      cfmakeraw(&raw);  // no newline translation: the bytes arrive as written
      tcsetattr(STDOUT_FILENO, TCSANOW, &raw);
    }
    execl(program.c_str(), program.c_str(), argument, static_cast<char*>(nullptr));
    _exit(127);
  }
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the program has ended
    out->append(buffer, static_cast<std::size_t>(n));
  }
  int raw_status = 0;
  waitpid(pid, &raw_status, 0);
  *status = WIFEXITED(raw_status) ? WEXITSTATUS(raw_status) : 128 + WTERMSIG(raw_status);
  close(master);
  return true;
}

TEST(console, a_terminal_is_cleared_and_its_first_line_returns_the_cursor_only) {
  if (test_support::launched()) GTEST_SKIP() << "the launcher's console is not a POSIX terminal";
  scratch_dir dir;
  write_file("flist.txt", "");
  int status = -1;
  std::string out;
  if (!run_on_terminal(test_support::program_path("Tresk3"), &status, &out))
    GTEST_SKIP() << "no pseudo-terminal can be made here";
  EXPECT_EQ(status, 0);
  const std::string expected =
      "\x1b[H\x1b[2J\r \r\n-------------------------------\r\nCreate CSV-format data file ...\r\n"
      "Response spectra\r\n-------------------------------\r\n \r\nTresk3\r\nOrlenstad\r\n"
      "09 August 2013\r\n \r\nProcesses files from the current directory ... \r\n \r\n"
      "Finished ... \r\n";
  EXPECT_EQ(out, expected);
}

TEST(console, asking_for_help_or_the_version_clears_no_terminal) {
  if (test_support::launched()) GTEST_SKIP() << "the launcher's console is not a POSIX terminal";
  scratch_dir dir;
  write_file("flist.txt", "");
  for (const char* argument : {"--help", "-h", "--version"}) {
    SCOPED_TRACE(argument);
    int status = -1;
    std::string out;
    if (!run_on_terminal(test_support::program_path("Tresk3"), &status, &out, argument))
      GTEST_SKIP() << "no pseudo-terminal can be made here";
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(out.rfind("Tresk3 ", 0) == 0 || out.rfind("Usage: Tresk3 ", 0) == 0) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
  }
}

// What Tresk3 writes on an empty list with its output redirected.
const std::string tresk3_console =
    "-------------------------------\r\nCreate CSV-format data file ...\r\nResponse spectra\r\n"
    "-------------------------------\r\n \r\nTresk3\r\nOrlenstad\r\n09 August 2013\r\n \r\n"
    "Processes files from the current directory ... \r\n \r\nFinished ... \r\n";

// The Windows programs clear the console through a command processor; the tests put
// tests/windows/command_probe.cpp in its place, which logs how it was started.
const char* const not_windows =
    "the POSIX build clears a terminal with its own codes and starts no command processor";

TEST(console, the_command_processor_named_by_comspec_clears_it_before_the_banner) {
  if (!test_support::launched()) GTEST_SKIP() << not_windows;
  scratch_dir dir;
  write_file("flist.txt", "");
  const std::string probe =
      test_support::windows_path(test_support::exe_dir() + "/command_probe.exe");
  run_options options;
  options.environment = {"COMSPEC=" + probe};
  run_result r = run_program(program_path("Tresk3"), dir.path(), options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, " \r\n" + tresk3_console);
  EXPECT_EQ(r.err, "");
  // Its value, " /c " and cls; run, and waited for, before the first byte of the banner.
  EXPECT_EQ(read_file("command-probe.log"), probe + " /c cls\n0\n");
}

TEST(console, asking_for_help_or_the_version_starts_no_command_processor) {
  if (!test_support::launched()) GTEST_SKIP() << not_windows;
  scratch_dir dir;
  write_file("flist.txt", "");
  const std::string probe =
      test_support::windows_path(test_support::exe_dir() + "/command_probe.exe");
  for (const char* argument : {"/?", "--version"}) {
    SCOPED_TRACE(argument);
    run_options options;
    options.environment = {"COMSPEC=" + probe};
    options.arguments = {argument};
    run_result r = run_program(program_path("Tresk3"), dir.path(), options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Tresk3"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Finished"), std::string::npos) << r.out;
    EXPECT_FALSE(test_support::file_exists("command-probe.log"));
  }
}

TEST(console, without_comspec_cls_goes_to_the_standard_command_runner) {
  if (!test_support::launched()) GTEST_SKIP() << not_windows;
  scratch_dir dir;
  write_file("flist.txt", "");
  std::filesystem::create_directories("runner");
  std::filesystem::copy_file(test_support::exe_dir() + "/command_probe.exe", "runner/cmd.exe");
  std::filesystem::create_directories("empty");

  // The runner finds the command processor on PATH.
  run_options found;
  found.environment = {"-COMSPEC", "PATH=" + test_support::windows_path(dir.path() + "/runner")};
  run_result r = run_program(program_path("Tresk3"), dir.path(), found);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, " \r\n" + tresk3_console);
  const std::string log = read_file("command-probe.log");
  const std::string ending = " /c cls\n0\n";
  ASSERT_GT(log.size(), ending.size()) << log;
  EXPECT_EQ(log.substr(log.size() - ending.size()), ending) << log;

  // Nowhere to find it: the runner's -1 is the command failure, before any banner line.
  run_options none;
  none.environment = {"-COMSPEC", "PATH=" + test_support::windows_path(dir.path() + "/empty")};
  r = run_program(program_path("Tresk3"), dir.path(), none);
  EXPECT_EQ(r.status, 12);
  EXPECT_EQ(r.err,
            "An error was detected in the system service routine (system call=SYSTEM, errno=2).\r\n"
            " Error occurs at or near line 19 of _MAIN__\r\n");
  EXPECT_EQ(r.out, "");
}

}  // namespace
