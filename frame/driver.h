// The batch driver shared by the programs: banner, list walk, progress lines, the one handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/context.h"
#include "frame/failure.h"

namespace frame {

constexpr int list_unit = 31;
constexpr std::size_t list_line_length = 40;
constexpr std::size_t stem_length = 30;

// The endings of one kind of record file, as a list line may end.
struct list_endings {
  std::string_view upper;  // "V1A"
  std::string_view lower;  // "v1a"
};

// One accepted list line: what convert is given.
struct file_job {
  std::string stem = std::string(stem_length, ' ');  // blank-padded
  std::size_t kind = 0;  // which of the program's endings the line has
  std::uint32_t count = 0;  // the running count shown on the console; wraps

  // A file name built from the stem in a variable of `length` characters and
  // used without its trailing blanks.
  std::string file_name(std::size_t length, std::string_view suffix) const;
};

// Statement numbers of the main program's steps that can fail or call.
struct main_statements {
  int clear;  // 0: the program does not clear the console
  int open_list;
  int read_list;
  int call;
  int close_list;
};

enum class failure_policy : std::uint8_t {
  stop_at_first,  // the converters: the first failure ends the run
  go_on,          // report it, go on with the next file, end with the worst status
};

// What tells one program's run from another's: its texts, the kinds it takes,
// its statement numbers and its per-file step.
struct program {
  std::vector<std::string_view> banner;
  std::vector<list_endings> kinds;
  main_statements at;
  failure_policy policy;
  void (*convert)(run_context& ctx, const file_job& job);
  // The progress line; when null, the count and the blank-padded stem.
  void (*announce)(run_context& ctx, const file_job& job) = nullptr;
  // Going on: told of a file that failed, after its report was written.
  void (*file_failed)(run_context& ctx, const file_job& job, const failure& f) = nullptr;
  // After the list is closed, before the closing line.
  void (*after_list)(run_context& ctx) = nullptr;
  // A program's own words on a failure, before its report: `job` is the file
  // it was met on, or null outside any file.
  void (*explain)(run_context& ctx, const file_job* job, const failure& f) = nullptr;
};

// Without trailing blanks; leading and inner blanks stay.
std::string_view trim(std::string_view text);

// Whether a list line (first 40 characters, blank-padded) names a file of
// that kind; sets *stem_out when it does.
bool accept_list_line(std::string_view line, const list_endings& kind, std::string* stem_out);

// The one settling of a failure: the console's pending line end, every unit
// closed (all but `keep`, when going on past the failure), the report to its
// stream. Returns the failure's status.
int settle(run_context& ctx, const failure& f, int keep = -1);

// The main program's run in `ctx`: the console cleared, the banner, the list
// walked with `convert` called for every accepted line, and the closing line.
// Whatever fails below it is settled here. Returns the exit status.
int run(const program& p, run_context& ctx);
// The same in a new context of its own.
int run(const program& p, io_sink& sink);

// The main program: the run on the platform's streams, then the process ends.
[[noreturn]] void run_main(const program& p);

}  // namespace frame
