// The four programs as a new user meets them: their command line, a list saved with a byte-order
// mark, and the README's recipe for the list.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support.h"

namespace {

namespace fs = std::filesystem;

using test_support::file_exists;
using test_support::program_path;
using test_support::read_file;
using test_support::run_options;
using test_support::run_program;
using test_support::run_result;
using test_support::scratch_dir;
using test_support::write_file;

const char* const programs[] = {"Tresk1", "Tresk2", "Tresk3", "Treskview"};

// Every file below the current directory with its bytes.
std::map<std::string, std::string> folder_bytes() {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator("."))
    if (e.is_regular_file()) files[e.path().lexically_relative(".").string()] = read_file(e.path());
  return files;
}

// The examples' three record files, their list, and older results of every program.
void sample_folder(const std::string& list) {
  for (const char* ending : {"v1a", "v2a", "v3a"})
    fs::copy_file(std::string(TRESK_SOURCE_DIR) + "/examples/sample." + ending,
                  std::string("sample.") + ending);
  write_file("flist.txt", list);
}
const std::string sample_list = "sample.v1a\r\nsample.v2a\r\nsample.v3a\r\n";

run_result run_with(const std::string& program, std::vector<std::string> arguments) {
  run_options options;
  options.arguments = std::move(arguments);
  return run_program(program_path(program), fs::current_path().string(), options);
}

TEST(command_line, help_and_version_answer_and_touch_no_file) {
  std::vector<std::vector<std::string>> asking_help = {{"--help"}, {"-h"}, {"stray", "--help"}};
  if (test_support::launched()) asking_help.push_back({"/?"});
  for (const char* program : programs) {
    SCOPED_TRACE(program);
    scratch_dir dir;
    sample_folder(sample_list);
    for (const char* older :
         {"sample_V1A.csv", "sample_V2A.csv", "sample_V3A.csv", "sample_V1A.svg", "Treskview.html"})
      write_file(older, "older\r\n");
    const auto before = folder_bytes();

    std::string usage;
    for (const auto& args : asking_help) {
      SCOPED_TRACE(args.back());
      const run_result r = run_with(program, args);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      if (usage.empty()) usage = r.out;
      EXPECT_EQ(r.out, usage);  // every way of asking gets the same text
      EXPECT_EQ(folder_bytes(), before);
    }
    // Its name, what it reads, where the manual is; lines end as all the programs' lines do.
    EXPECT_EQ(usage.rfind(std::string("Usage: ") + program + " [", 0), 0u) << usage;
    EXPECT_NE(usage.find("flist.txt"), std::string::npos) << usage;
    EXPECT_NE(usage.find(std::string(program) == "Treskview" ? "_V1A.svg" : ".csv"),
              std::string::npos)
        << usage;
    EXPECT_NE(usage.find(test_support::launched() ? "Manual: README.md"
                                                  : std::string("Manual: man ") + program),
              std::string::npos)
        << usage;
    ASSERT_GE(usage.size(), 2u);
    EXPECT_EQ(usage.substr(usage.size() - 2), "\r\n");
    for (std::size_t lf = usage.find('\n'); lf != std::string::npos; lf = usage.find('\n', lf + 1))
      EXPECT_EQ(usage[lf - 1], '\r') << lf;

    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--version"}, {"x", "--version"}}) {
      const run_result r = run_with(program, args);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out, std::string(program) + " " + TRESK_VERSION + "\r\n");
      EXPECT_EQ(folder_bytes(), before);
    }
  }
}

TEST(command_line, any_other_argument_is_ignored) {
  // Words near the answered ones, and what a batch file might pass; /? only on Windows.
  std::vector<std::string> others = {"-v", "--helpx", "help", "-help", "--Version", "/h", "x y"};
  if (!test_support::launched()) others.push_back("/?");
  for (const char* program : programs) {
    SCOPED_TRACE(program);
    scratch_dir plain;
    sample_folder(sample_list);
    const run_result expected = run_with(program, {});
    const auto made = folder_bytes();
    ASSERT_EQ(expected.status, 0) << expected.err;
    ASSERT_GT(made.size(), 4u);  // the run made something to compare

    scratch_dir given;
    sample_folder(sample_list);
    const run_result r = run_with(program, others);
    EXPECT_EQ(r.status, expected.status);
    EXPECT_EQ(r.out, expected.out);
    EXPECT_EQ(r.err, expected.err);
    EXPECT_EQ(folder_bytes(), made);
  }
}

TEST(list_file, a_byte_order_mark_before_the_first_name_changes_nothing) {
  for (const char* program : programs) {
    SCOPED_TRACE(program);
    scratch_dir plain;
    sample_folder(sample_list);
    const run_result expected = run_with(program, {});
    auto made = folder_bytes();
    ASSERT_EQ(expected.status, 0) << expected.err;

    scratch_dir marked;
    sample_folder("\xEF\xBB\xBF" + sample_list);
    const run_result r = run_with(program, {});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected.out);
    EXPECT_EQ(r.err, "");
    made["flist.txt"] = "\xEF\xBB\xBF" + sample_list;
    // The same files with the same bytes: no name that starts with the mark.
    EXPECT_EQ(folder_bytes(), made);
  }
}

// The block of README.md that follows the line `marker`, without its fences.
std::string readme_block(const std::string& marker) {
  std::ifstream readme(std::string(TRESK_SOURCE_DIR) + "/README.md");
  std::string line, block;
  while (std::getline(readme, line) && line != marker) {
  }
  if (!std::getline(readme, line) || line.rfind("```", 0) != 0) return {};
  while (std::getline(readme, line) && line.rfind("```", 0) != 0) block += line + "\n";
  return block;
}

std::set<std::string> lines_of(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

TEST(list_file, the_readme_recipe_lists_only_names_the_rules_serve) {
  const std::string recipe =
      readme_block("<!-- tests/programs_test.cpp runs the next block as it stands. -->");
  ASSERT_NE(recipe.find("> flist.txt"), std::string::npos) << recipe;
  scratch_dir dir;
  const std::string stem30 = "abcdefghijklmnopqrstuvwxyz0123";
  struct file {
    std::string name;
    const char* kind;
    bool listed;
  };
  const file files[] = {
      {"a.v1a", "v1a", true},
      {"B.V2A", "v2a", true},
      {stem30 + ".v3a", "v3a", true},          // 34 characters: the longest served
      {stem30 + "4.v1a", "v1a", false},        // 35: its stem would be cut
      {stem30 + "4567890.v2a", "v2a", false},  // 41: judged on 40, skipped
      {"c.V1a", "v1a", false},                 // a mixed-case ending is skipped
  };
  for (const file& f : files)
    fs::copy_file(std::string(TRESK_SOURCE_DIR) + "/examples/sample." + f.kind, f.name);
  write_file("notes.txt", "not a record file, and not named\n");
  write_file("recipe.sh", recipe);

  const int raw = std::system("sh recipe.sh 2> named.txt");
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
  std::set<std::string> listed, named;
  for (const file& f : files) (f.listed ? listed : named).insert(f.name);
  EXPECT_EQ(lines_of(read_file("flist.txt")), listed);
  const std::set<std::string> reports = lines_of(read_file("named.txt"));
  EXPECT_EQ(reports.size(), named.size());
  for (const std::string& report : reports) {
    const std::string name = report.substr(report.rfind(' ') + 1);
    EXPECT_EQ(named.count(name), 1u) << report;
  }

  // The programs convert every listed file and meet nothing else.
  const auto before = folder_bytes();
  for (const char* program : {"Tresk1", "Tresk2", "Tresk3"}) {
    const run_result r = run_with(program, {});
    EXPECT_EQ(r.status, 0) << program << r.err;
  }
  std::set<std::string> made;
  for (const auto& f : folder_bytes())
    if (before.count(f.first) == 0) made.insert(f.first);
  EXPECT_EQ(made, (std::set<std::string>{"a_V1A.csv", "B_V2A.csv", stem30 + "_V3A.csv"}));
}

}  // namespace
