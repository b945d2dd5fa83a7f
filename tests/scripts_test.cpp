// The helper scripts a developer meets first: scripts/skipped-tests on a ctest log.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support.h"

namespace {

using test_support::read_file;
using test_support::scratch_dir;
using test_support::write_file;

// std::system gives a wait status; it is decoded to the exit code, or -1 when the shell did not
// exit normally, so the script's own codes such as 2 can be compared.
int shell(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

const std::string script = std::string(TRESK_SOURCE_DIR) + "/scripts/skipped-tests";

// One test's block of a ctest log, as ctest writes it around the test's output.
std::string logged(int n, const std::string& name, const std::string& output) {
  return "----------------------------------------------------------\n" + std::to_string(n) +
         "/9 Testing: " + name + "\n" + std::to_string(n) + "/9 Test: " + name +
         "\nOutput:\n----------------------------------------------------------\n" + output +
         "<end of output>\nTest time =   0.01 sec\n";
}

TEST(skipped_tests, each_skipped_test_is_named_with_its_reason) {
  scratch_dir dir;
  // The script is given a build folder and the log is placed where ctest leaves it under that
  // folder.
  std::filesystem::create_directories("b/Testing/Temporary");
  // One passing test and two skipped ones: the reason expected is the line after "Skipped", an
  // empty line becomes "(no reason given)", and the summary's own SKIPPED lines must not count
  // a.skips twice.
  write_file("b/Testing/Temporary/LastTest.log",
             logged(1, "a.passes", "[ RUN      ] a.passes\n[       OK ] a.passes (0 ms)\n") +
                 logged(2, "a.skips",
                        "[ RUN      ] a.skips\nx.cpp:3: Skipped\nno terminal here\n"
                        "[  SKIPPED ] a.skips (0 ms)\n[  SKIPPED ] 1 test, listed below:\n"
                        "[  SKIPPED ] a.skips\n") +
                 logged(3, "a.says_nothing",
                        "[ RUN      ] a.says_nothing\nx.cpp:9: Skipped\n\n"
                        "[  SKIPPED ] a.says_nothing (1 ms)\n"));
  ASSERT_EQ(shell("bash '" + script + "' b > out.txt"), 0);
  EXPECT_EQ(read_file("out.txt"),
            "2 skipped, and why:\n  a.skips: no terminal here\n"
            "  a.says_nothing: (no reason given)\n");

  // Rewriting the log with only a passing test checks the message for a run with no skips.
  write_file("b/Testing/Temporary/LastTest.log",
             logged(1, "a.passes", "[ RUN      ] a.passes\n[       OK ] a.passes (0 ms)\n"));
  ASSERT_EQ(shell("bash '" + script + "' b > out.txt"), 0);
  EXPECT_EQ(read_file("out.txt"), "No test was skipped.\n");

  // A folder without the log must end with status 2 and a hint on standard error.
  EXPECT_EQ(shell("bash '" + script + "' nowhere 2> err.txt"), 2);
  EXPECT_NE(read_file("err.txt").find("run ctest there first"), std::string::npos);
}

}  // namespace
