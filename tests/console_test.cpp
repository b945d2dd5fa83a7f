// The console on a terminal: the screen is cleared and the first line starts with a lone CR.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support.h"

namespace {

using test_support::scratch_dir;
using test_support::write_file;

// Runs a program with its standard output on a pseudo-terminal; returns what it wrote there.
// False when this machine cannot make a terminal.
bool run_on_terminal(const std::string& program, int* status, std::string* out) {
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return false;
  if (pid == 0) {
    struct termios raw;
    if (tcgetattr(STDOUT_FILENO, &raw) == 0) {
      cfmakeraw(&raw);  // no newline translation: the bytes arrive as written
      tcsetattr(STDOUT_FILENO, TCSANOW, &raw);
    }
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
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

}  // namespace
