// scripts/convert-tree: one program over every folder of an archive, failures named per folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support.h"

namespace {

using test_support::file_exists;
using test_support::program_path;
using test_support::read_file;
using test_support::scratch_dir;
using test_support::write_file;

// Turns the raw wait status from std::system into the command's exit code. A command ended by a
// signal gives -1, so the checks against 0, 2 or 12 below fail instead of treating a signal as a
// status.
int shell(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(convert_tree, every_listed_folder_is_converted_and_the_failing_one_is_named) {
  if (test_support::launched()) GTEST_SKIP() << "the script runs the programs of this system";
  scratch_dir dir;
  // Three events with a list each, one folder without a list, one event with a cut record.
  const std::string generate = "'" + program_path("generate_records") + "' v1a 300 ";
  // The folder 'e 3' has a blank in its name, so the script must keep each folder name whole.
  // archive/notes gets no flist.txt, so it should not be run (checked at the end of this test).
  ASSERT_EQ(shell("mkdir -p archive/2011/e1 archive/2011/e2 'archive/2013/e 3' archive/notes"), 0);
  for (const char* event : {"archive/2011/e1", "archive/2011/e2", "archive/2013/e 3"}) {
    // The generator's output is thrown away; only its exit status is checked. Each event folder
    // then gets a list naming its one record file.
    ASSERT_EQ(shell(generate + "'" + event + "/rec.v1a' > /dev/null"), 0);
    write_file(std::string(event) + "/flist.txt", "rec.v1a\n");
  }
  // Keeping only the first half of e2's bytes makes the program meet the end of the file partway
  // through. That is expected to give status 12 and the endfile message.
  const std::string cut = read_file("archive/2011/e2/rec.v1a");
  write_file("archive/2011/e2/rec.v1a", cut.substr(0, cut.size() / 2));

  // The arguments are PROGRAM, TREE and JOBS (here 2 jobs), as the usage text names them. Standard
  // output and standard error both go to summary.txt, so the summary checks see everything the
  // script printed.
  const int status = shell("bash '" + std::string(TRESK_SOURCE_DIR) + "/scripts/convert-tree' '" +
                           program_path("Tresk1") + "' archive 2 > summary.txt 2>&1");
  EXPECT_EQ(status, 12);  // the worst status met
  const std::string summary = read_file("summary.txt");
  // A failed folder is reported as "folder: status N: " followed by the start of that folder's
  // error text.
  EXPECT_NE(summary.find("archive/2011/e2: status 12: An endfile record was detected"),
            std::string::npos)
      << summary;
  // A folder that converted cleanly is not named in the summary.
  EXPECT_EQ(summary.find("e1:"), std::string::npos) << summary;
  // Three folders had a list and were run; archive/notes had none and is not counted.
  EXPECT_NE(summary.find("ran in 3 folders; 1 failed."), std::string::npos) << summary;

  // Inside each folder the script keeps the program's exit status (number plus newline) in
  // Tresk1.status, its standard error in Tresk1.err and its standard output in Tresk1.out.
  EXPECT_TRUE(file_exists("archive/2011/e1/rec_V1A.csv"));
  EXPECT_TRUE(file_exists("archive/2013/e 3/rec_V1A.csv"));
  EXPECT_EQ(read_file("archive/2011/e1/Tresk1.status"), "0\n");
  EXPECT_EQ(read_file("archive/2011/e1/Tresk1.err"), "");
  EXPECT_EQ(read_file("archive/2011/e2/Tresk1.status"), "12\n");
  // The progress line for the first file shows that the program started on e2's record before it
  // failed.
  EXPECT_NE(read_file("archive/2011/e2/Tresk1.out").find("1  rec"), std::string::npos);
  EXPECT_FALSE(file_exists("archive/notes/Tresk1.status"));
}

const std::string script = std::string(TRESK_SOURCE_DIR) + "/scripts/convert-tree";

// A folder with a list and a record file the program converts.
void good_folder(const std::string& folder) {
  ASSERT_EQ(shell("mkdir -p '" + folder + "'"), 0);
  ASSERT_EQ(shell("'" + program_path("generate_records") + "' v1a 30 '" + folder +
                  "/rec.v1a' > /dev/null"),
            0);
  write_file(folder + "/flist.txt", "rec.v1a\n");
}

// Run with no arguments, the script exits with 2 and prints the usage on standard error only;
// standard output stays empty.
TEST(convert_tree, its_usage_names_the_four_programs) {
  scratch_dir dir;
  EXPECT_EQ(shell("bash '" + script + "' > out.txt 2> usage.txt"), 2);
  const std::string usage = read_file("usage.txt");
  // rfind with a start position of 0 is a starts-with test: the usage must open with this exact
  // line.
  EXPECT_EQ(usage.rfind("Usage: scripts/convert-tree PROGRAM TREE [JOBS]\n", 0), 0u) << usage;
  for (const char* program : {"Tresk1", "Tresk2", "Tresk3", "Treskview"})
    EXPECT_NE(usage.find(program), std::string::npos) << program;
  EXPECT_EQ(read_file("out.txt"), "");
}

TEST(convert_tree, only_the_folders_run_now_are_reported) {
  if (test_support::launched()) GTEST_SKIP() << "the script runs the programs of this system";
  scratch_dir dir;
  good_folder("archive/again");
  good_folder("archive/gone");
  // An earlier run: both folders failed. Since then "again" was mended and
  // "gone" lost its list.
  for (const char* folder : {"archive/again", "archive/gone"}) {
    write_file(std::string(folder) + "/Tresk1.status", "12\n");
    write_file(std::string(folder) + "/Tresk1.err", "An endfile record was detected\r\n");
  }
  // With its list gone, "gone" is no longer run. Its stale status 12 from the earlier run must not
  // reach the summary.
  std::filesystem::remove("archive/gone/flist.txt");

  const int status =
      shell("bash '" + script + "' '" + program_path("Tresk1") + "' archive > summary.txt 2>&1");
  const std::string summary = read_file("summary.txt");
  EXPECT_EQ(status, 0) << summary;
  // Neither folder may be reported from its old Tresk1.status and Tresk1.err: "again" is run anew
  // and now gives 0, and "gone" is not run at all.
  EXPECT_EQ(summary.find("gone"), std::string::npos) << summary;
  EXPECT_EQ(summary.find("status"), std::string::npos) << summary;
  EXPECT_NE(summary.find("ran in 1 folders; 0 failed."), std::string::npos) << summary;
  EXPECT_EQ(read_file("archive/again/Tresk1.status"), "0\n");
  EXPECT_TRUE(file_exists("archive/again/rec_V1A.csv"));
  EXPECT_FALSE(file_exists("archive/gone/rec_V1A.csv"));
}

// When the script cannot keep a folder's status, that folder counts as failed with status 2, and
// so does the whole run. The folder that converted normally is still left out of the summary.
TEST(convert_tree, a_folder_whose_status_cannot_be_kept_is_named) {
  if (test_support::launched()) GTEST_SKIP() << "the script runs the programs of this system";
  scratch_dir dir;
  good_folder("archive/fine");
  good_folder("archive/blocked");
  // Where the status would go a folder stands: it can be neither removed nor written.
  ASSERT_TRUE(std::filesystem::create_directory("archive/blocked/Tresk1.status"));
  // Standard error is thrown away here; only the summary on standard output is checked.
  const int status = shell("bash '" + script + "' '" + program_path("Tresk1") +
                           "' archive > summary.txt 2> /dev/null");
  const std::string summary = read_file("summary.txt");
  EXPECT_EQ(status, 2) << summary;
  EXPECT_NE(summary.find("archive/blocked: status 2: no Tresk1.status"), std::string::npos)
      << summary;
  EXPECT_EQ(summary.find("archive/fine"), std::string::npos) << summary;
  EXPECT_NE(summary.find("ran in 2 folders; 1 failed."), std::string::npos) << summary;
}

TEST(convert_tree, a_bare_name_is_found_in_the_build_folder_then_an_install_prefix) {
  if (test_support::launched()) GTEST_SKIP() << "the script runs the programs of this system";
  for (const char* installed : {"/usr/bin/Tresk1", "/bin/Tresk1", "/usr/local/bin/Tresk1"})
    if (file_exists(installed))
      GTEST_SKIP() << installed << " is installed here and would be found first";
  scratch_dir dir;
  good_folder("archive/e1");
  // A source tree with the script and a build, a copy of the script alone, and a home.
  ASSERT_EQ(shell("mkdir -p src/scripts src/build alone home/.local/bin empty-home"), 0);
  for (const char* copy : {"src/scripts/convert-tree", "alone/convert-tree"})
    std::filesystem::copy_file(script, copy);
  std::filesystem::create_symlink(program_path("Tresk1"), "src/build/Tresk1");
  std::filesystem::create_symlink(program_path("Tresk1"), "home/.local/bin/Tresk1");

  struct row {
    const char* script;
    const char* home;
    int status;
    const char* said;  // the program that ran, or why none did
  };
  // Where each case finds the program: the script in src finds ../build, the lone copy falls back
  // to $HOME/.local/bin, and when neither place has it the script exits with 2 and names the
  // places it searched.
  const row rows[] = {
      {"src/scripts/convert-tree", "empty-home", 0, "/src/build/Tresk1 ran in 1 folders"},
      {"alone/convert-tree", "home", 0, "/home/.local/bin/Tresk1 ran in 1 folders"},
      // The build folder comes before the prefix.
      {"src/scripts/convert-tree", "home", 0, "/src/build/Tresk1 ran in 1 folders"},
      {"alone/convert-tree", "empty-home", 2, "convert-tree: no program Tresk1 on PATH, in "},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.script) + " " + r.home);
    // Removing the output first lets the check at the end of the loop show whether this row's run
    // converted the file.
    std::filesystem::remove("archive/e1/rec_V1A.csv");
    // PATH is cut down to /usr/bin:/bin so that only the build folder or HOME can supply Tresk1.
    // HOME is given as a full path under the scratch directory.
    const int status = shell("env PATH=/usr/bin:/bin HOME='" + dir.path() + "/" + r.home +
                             "' bash " + r.script + " Tresk1 archive > summary.txt 2>&1");
    const std::string summary = read_file("summary.txt");
    EXPECT_EQ(status, r.status) << summary;
    EXPECT_NE(summary.find(r.said), std::string::npos) << summary;
    EXPECT_EQ(file_exists("archive/e1/rec_V1A.csv"), r.status == 0);
  }
}

}  // namespace
