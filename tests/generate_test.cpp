// End to end: files from the record generator convert cleanly, with every row where it belongs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support.h"

namespace {

using test_support::read_file;
using test_support::run_program;
using test_support::scratch_dir;
using test_support::write_file;

using test_support::program_path;

int generate(const std::string& kind, int samples, const std::string& path) {
  std::string command = "'" + program_path("generate_records") + "' " + kind + " " + std::to_string(samples) +
                        " " + path + " --seed 7";
  return std::system(command.c_str());
}

// The rows of a CSV file that end in CR LF; a bare LF or a last row without its end shows up as
// a wrong row count or width.
std::vector<std::string> rows(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    out.push_back(text.substr(at, end - at));
  return out;
}

struct generated : ::testing::Test {
  scratch_dir dir;

  // Generates one file of `kind`, lists it alone and runs `program` on it; the CSV rows.
  std::vector<std::string> convert(const std::string& kind, int samples, const std::string& program,
                                   const std::string& csv) {
    EXPECT_EQ(generate(kind, samples, "g." + kind), 0);
    write_file("flist.txt", "g." + kind + "\r\n");
    test_support::run_result r = run_program(program_path(program), dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    std::string text = read_file(csv);
    EXPECT_EQ(text.find('*'), std::string::npos) << "a value overflowed its CSV field";
    return rows(text);
  }
};

// 123 samples leave a last data line of three values in every block.
constexpr int samples = 123;

TEST_F(generated, volume1_gives_one_row_per_sample_from_minus_five_seconds) {
  std::vector<std::string> r = convert("v1a", samples, "Tresk1", "g_V1A.csv");
  ASSERT_EQ(r.size(), 5u + samples);
  EXPECT_EQ(r[1].size(), 24u);
  EXPECT_EQ(r[1].substr(19), ",UP  ");
  EXPECT_EQ(r[5].substr(0, 12), "      -5.000");
  EXPECT_EQ(r[6].substr(0, 12), "      -4.995");
  for (std::size_t i = 5; i < r.size(); ++i) EXPECT_EQ(r[i].size(), 51u) << "row " << i + 1;
}

TEST_F(generated, volume2_gives_one_row_of_nine_series_per_sample) {
  std::vector<std::string> r = convert("v2a", samples, "Tresk2", "g_V2A.csv");
  ASSERT_EQ(r.size(), 5u + samples);
  EXPECT_EQ(r[2].substr(0, 18), "Filtering,Filtered");
  EXPECT_EQ(r[6].substr(0, 12), "      -4.995");
  for (std::size_t i = 5; i < r.size(); ++i) EXPECT_EQ(r[i].size(), 129u) << "row " << i + 1;
}

TEST_F(generated, volume3_gives_three_blocks_of_one_hundred_periods) {
  std::vector<std::string> r = convert("v3a", samples, "Tresk3", "g_V3A.csv");
  ASSERT_EQ(r.size(), 318u);
  const std::string damping =
      "Damping %,    0,    2,    5,   10,   20,    0,    2,    5,   10,   20,"
      "    0,    2,    5,   10,   20,na";
  for (std::size_t b = 0; b < 318; b += 106) {
    EXPECT_EQ(r[b + 3], damping) << "block at row " << b + 1;
    EXPECT_EQ(r[b + 6].substr(0, 10), " 0.400E-01");
    EXPECT_EQ(r[b + 105].substr(0, 10), " 0.100E+02");
    for (std::size_t i = b + 6; i < b + 106; ++i) EXPECT_EQ(r[i].size(), 186u) << "row " << i + 1;
  }
}

}  // namespace
