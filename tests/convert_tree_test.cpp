// scripts/convert-tree: one program over every folder of an archive, failures named per folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support.h"

namespace {

using test_support::file_exists;
using test_support::program_path;
using test_support::read_file;
using test_support::scratch_dir;
using test_support::write_file;

int shell(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(convert_tree, every_listed_folder_is_converted_and_the_failing_one_is_named) {
  if (test_support::launched()) GTEST_SKIP() << "the script runs the programs of this system";
  scratch_dir dir;
  // Three events with a list each, one folder without a list, one event with a cut record.
  const std::string generate = "'" + program_path("generate_records") + "' v1a 300 ";
  ASSERT_EQ(shell("mkdir -p archive/2011/e1 archive/2011/e2 'archive/2013/e 3' archive/notes"), 0);
  for (const char* event : {"archive/2011/e1", "archive/2011/e2", "archive/2013/e 3"}) {
    ASSERT_EQ(shell(generate + "'" + event + "/rec.v1a' > /dev/null"), 0);
    write_file(std::string(event) + "/flist.txt", "rec.v1a\n");
  }
  const std::string cut = read_file("archive/2011/e2/rec.v1a");
  write_file("archive/2011/e2/rec.v1a", cut.substr(0, cut.size() / 2));

  const int status =
      shell("bash '" + std::string(TRESK_SOURCE_DIR) + "/scripts/convert-tree' '" +
            program_path("Tresk1") + "' archive 2 > summary.txt 2>&1");
  EXPECT_EQ(status, 12);  // the worst status met
  const std::string summary = read_file("summary.txt");
  EXPECT_NE(summary.find("archive/2011/e2: status 12: An endfile record was detected"),
            std::string::npos)
      << summary;
  EXPECT_EQ(summary.find("e1:"), std::string::npos) << summary;
  EXPECT_NE(summary.find("ran in 3 folders; 1 failed."), std::string::npos) << summary;

  EXPECT_TRUE(file_exists("archive/2011/e1/rec_V1A.csv"));
  EXPECT_TRUE(file_exists("archive/2013/e 3/rec_V1A.csv"));
  EXPECT_EQ(read_file("archive/2011/e1/Tresk1.status"), "0\n");
  EXPECT_EQ(read_file("archive/2011/e1/Tresk1.err"), "");
  EXPECT_EQ(read_file("archive/2011/e2/Tresk1.status"), "12\n");
  EXPECT_NE(read_file("archive/2011/e2/Tresk1.out").find("1  rec"), std::string::npos);
  EXPECT_FALSE(file_exists("archive/notes/Tresk1.status"));
}

}  // namespace
