// The batch driver shared by the programs: banner, list walk, progress lines, the one handler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame/context.h"
#include "frame/failure.h"
#include "frame/quantity.h"

namespace frame {

constexpr int list_unit = 31;
constexpr std::size_t list_line_length = 40;
constexpr std::size_t stem_length = 30;

// The endings of one kind of record file, as a list line may end.
struct list_endings {
  std::string_view upper;  // "V1A"
  std::string_view lower;  // "v1a"
};

// The facts of one kind of record file that the driver and its converter use, defined once by its
// volume (field by field, by name); the kind table (programs/kinds.h) holds them with the rest.
struct record_kind {
  std::string_view name;            // "v1"
  int volume = 0;                   // 1, 2 or 3
  list_endings endings;             // what a list line ends in
  std::size_t name_length = 0;      // the variable the record file's name is built in
  std::string_view suffix;          // ".v1a": the record file is the stem and this
  std::size_t csv_name_length = 0;  // the variable the CSV file's name is built in
  std::string_view csv_suffix;      // "_V1A.csv"
  int record_unit = 0;              // the units its converter opens the files on
  int csv_unit = 0;
  // In the order of the CSV's columns; the first is the axis (time or period).
  std::array<const quantity*, 6> quantities{};
  std::size_t quantity_count = 0;

  constexpr const quantity* const* begin_quantities() const { return quantities.data(); }
  constexpr const quantity* const* end_quantities() const {
    return quantities.data() + quantity_count;
  }
};

// One accepted list line: what convert is given.
struct file_job {
  std::string stem = std::string(stem_length, ' ');  // blank-padded
  const record_kind* kind = nullptr;  // the kind the line names
  std::uint32_t count = 0;  // the running count shown on the console; wraps

  // A file name built from the stem in a variable of `length` characters and
  // used without its trailing blanks.
  std::string file_name(std::size_t length, std::string_view suffix) const;
  // The record file's name and the CSV file's, as the kind's converter builds them.
  std::string record_name() const { return file_name(kind->name_length, kind->suffix); }
  std::string csv_name() const { return file_name(kind->csv_name_length, kind->csv_suffix); }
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

class run_context;

// A program's steps in one run. An object of them lives for the run, so what
// a program carries from one file to the next is its own named member.
class file_steps {
 public:
  virtual ~file_steps() = default;
  // One accepted list line.
  virtual void convert(run_context& ctx, const file_job& job) = 0;
  // The progress line: by default the count and the blank-padded stem.
  virtual void announce(run_context& ctx, const file_job& job);
  // Going on: told of a file that failed, after its report was written.
  virtual void file_failed(run_context&, const file_job&, const failure&) {}
  // After the list is closed, before the closing line.
  virtual void after_list(run_context&) {}
  // Told of a failure before its report is written: `job` is the file it was
  // met on, or null outside any file. A program's own words go here.
  virtual void explain(run_context&, const file_job*, const failure&) {}
};

// Steps that only convert, by a plain function.
class plain_steps final : public file_steps {
 public:
  explicit plain_steps(void (*step)(run_context&, const file_job&)) : convert_(step) {}
  void convert(run_context& ctx, const file_job& job) override { convert_(ctx, job); }

 private:
  void (*convert_)(run_context&, const file_job&);
};

// What tells one program's run from another's: its name, texts, the kinds it
// takes, its statement numbers and its policy. Its steps are apart: a caller
// may walk a program's list with steps of its own (run(p, steps, ctx)).
struct program {
  std::string_view name;  // "Tresk1"
  std::vector<std::string_view> banner;
  std::vector<const record_kind*> kinds;
  main_statements at;
  failure_policy policy;
};

// A program that runs on its own: its identity and the steps it makes for each new run.
struct main_program : program {
  std::unique_ptr<file_steps> (*start)();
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
// walked with the steps' convert called for every accepted line, and the
// closing line. Whatever fails below it is settled here. Returns the exit status.
int run(const program& p, file_steps& steps, run_context& ctx);
// The same with the program's own steps, made for the run.
int run(const main_program& p, run_context& ctx);
// One file, named by `job`, converted by the steps under the same handler,
// without a list, banner or closing line.
int run_one(const program& p, file_steps& steps, run_context& ctx, const file_job& job);
// The same in a new context of its own.
int run(const main_program& p, io_sink& sink);

// The main program: the run on the platform's streams, then the process ends.
[[noreturn]] void run_main(const main_program& p);

}  // namespace frame
