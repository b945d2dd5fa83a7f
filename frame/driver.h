// The batch driver shared by the three programs: banner, list walk, progress lines, stop.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "frame/console.h"

namespace frame {

// What tells one program's run from another's.
struct program_texts {
  std::array<std::string_view, 12> banner;
  std::string_view upper_ending;  // "V1A"
  std::string_view lower_ending;  // "v1a"
  // Statement numbers of the main program's steps that can fail or call.
  int clear_statement;
  int open_list_statement;
  int read_list_statement;
  int call_statement;
  int close_list_statement;
};

constexpr int list_unit = 31;
constexpr std::size_t list_line_length = 40;
constexpr std::size_t stem_length = 30;

// The stem of the file being converted, blank-padded; set before each convert.
const std::string& stem();

// Without trailing blanks; leading and inner blanks stay.
std::string_view trim(std::string_view text);

// A file name built from the stem in a variable of `length` characters and
// used without its trailing blanks.
std::string stem_file_name(std::size_t length, std::string_view suffix);

// Whether a list line (first 40 characters, blank-padded) names a file of the
// program's kind; sets *stem_out when it does.
bool accept_list_line(std::string_view line, const program_texts& texts, std::string* stem_out);

// The main program's run: the console cleared, the banner, the list walked
// with `convert` called for every accepted line, and the closing line. The
// one handler of failures: whatever fails below it is reported here, after
// every open file is closed. Returns the exit status.
int run(const program_texts& texts, void (*convert)(), const io_sink& sink);

// The main program: the run on the platform's streams, then the process ends.
[[noreturn]] void run_main(const program_texts& texts, void (*convert)());

}  // namespace frame
