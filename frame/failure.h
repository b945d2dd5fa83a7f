// Failures as values: the catalogue, the routine chain of a traceback, and the report's text.
//
// The code that meets a failure builds one `failure` (its catalogue entry, unit,
// statement, slot values and the traceback as it stood) and throws it; only the
// main program's handler closes files, reports and ends the process. This file
// knows nothing of units or the console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace frame {

class routine;

// The routine chain of one run, as a traceback prints it: its innermost routine.
class traceback {
 public:
  traceback() = default;
  traceback(const traceback&) = delete;
  traceback& operator=(const traceback&) = delete;

  // How many routines stand in the chain now: a caller notes it before a call whose failures
  // it reports without its own callers (failure::report_from).
  std::size_t depth() const;

 private:
  friend class routine;
  friend class failure;
  const routine* innermost_ = nullptr;
};

// Each routine holds one of these for its lifetime and records the statement
// number of a call before making it.
class routine {
 public:
  routine(traceback& chain, std::string_view external_name)
      : chain_(chain), name_(external_name), caller_(chain.innermost_) {
    chain.innermost_ = this;
  }
  ~routine() { chain_.innermost_ = caller_; }
  routine(const routine&) = delete;
  routine& operator=(const routine&) = delete;

  void calls(int statement) { call_statement_ = statement; }

 private:
  friend class failure;
  friend class traceback;
  traceback& chain_;
  std::string_view name_;
  int call_statement_ = 0;
  const routine* caller_;
};

enum class failure_class : std::uint8_t { warning, error, serious, fatal };
int exit_status(failure_class c);

// The kinds; their classes, message pieces and report shapes stand in one
// table in failure.cpp.
enum class failure_kind : std::uint8_t {
  end_of_file,
  system_call,
  directory,
  invalid_name,
  open_status,
  invalid_character,
  number_range,
  command,
  memory,
};

class failure {
 public:
  // Each takes the chain as it stands when the failure is met.
  static failure end_of_file(const traceback& at, int unit, int statement);
  // `operation` must outlive the failure (the platform's fixed names).
  static failure system_call(const traceback& at, int unit, int statement,
                             std::string_view operation, int error);
  static failure directory(const traceback& at, int unit, int statement);
  static failure invalid_name(const traceback& at, int unit, int statement);
  static failure open_status(const traceback& at, int unit, int statement);
  // `index` is the 0-based position of the offending character in `record`; it
  // may lie past the record's end, where the field was padded with blanks.
  static failure invalid_character(const traceback& at, int unit, int statement,
                                   std::string_view record, std::size_t index);
  static failure number_range(const traceback& at, int unit, int statement,
                              std::string_view field);
  static failure command(const traceback& at, int statement, int error);
  // `statement` 0 when not known; `unit` 0 unless a unit's line was past the bound. Builds
  // nothing on the heap: memory is short.
  static failure memory(const traceback& at, int statement, std::size_t requested_bytes,
                        int unit = 0);

  failure_kind kind() const { return kind_; }
  failure_class severity() const;
  int status() const { return exit_status(severity()); }
  int unit() const { return unit_; }
  int statement() const { return statement_; }
  // Where in its file the failure was met, where that is known: the line and
  // the column, each from 1; 0 when not known.
  std::uint64_t line() const { return line_; }
  std::size_t column() const { return column_; }
  failure& placed(std::uint64_t line, std::size_t column) {
    line_ = line;
    column_ = column;
    return *this;
  }
  // Met reading a file that does not exist (open_status::as_if_created): no place in it.
  bool missing_file() const { return missing_file_; }
  failure& of_missing_file() {
    missing_file_ = true;
    return *this;
  }

  // The memory failure goes straight to the console window where there is one.
  bool for_console_window() const { return kind_ == failure_kind::memory; }

  // The report, exactly as the programs write it, handed to `out` in pieces;
  // nothing is allocated on the way (the system's error text included).
  template <class Out>
  void write_report(Out&& out) const {
    write_report_to(&out, [](void* o, std::string_view piece) { (*static_cast<Out*>(o))(piece); });
  }
  std::string report() const;
  // The report of a call made at traceback depth `depth`: the lines of the callers at that depth
  // and above are left out (a library call has no main program above the reader); the routine
  // the failure was met in stays, wherever it stands.
  std::string report_from(std::size_t depth) const;

 private:
  failure(failure_kind kind, const traceback& at, int unit, int statement);
  void write_report_to(void* out, void (*write)(void*, std::string_view),
                       std::size_t from_depth = 0) const;

  // A traceback deeper than this keeps its innermost routines; the programs
  // nest three deep.
  static constexpr std::size_t max_depth = 8;
  struct call_site {
    std::string_view routine;
    int statement;
  };

  failure_kind kind_;
  int unit_;
  int statement_;
  int error_ = 0;
  std::string_view operation_;
  std::string text_;  // the record, or the field out of range
  std::size_t index_ = 0;
  std::uint64_t requested_ = 0;
  std::uint64_t in_use_ = 0;
  std::uint64_t line_ = 0;
  std::size_t column_ = 0;
  bool missing_file_ = false;
  call_site chain_[max_depth];
  std::size_t depth_ = 0;        // routines kept, innermost first
  std::size_t whole_depth_ = 0;  // routines in the chain, kept or not
};

// Throw the failure of that kind, for the code that meets one.
[[noreturn]] void fail_end_of_file(const traceback& at, int unit, int statement);
[[noreturn]] void fail_system_call(const traceback& at, int unit, int statement,
                                   std::string_view operation, int error);
[[noreturn]] void fail_directory(const traceback& at, int unit, int statement);
[[noreturn]] void fail_invalid_name(const traceback& at, int unit, int statement);
[[noreturn]] void fail_open_status(const traceback& at, int unit, int statement);
[[noreturn]] void fail_invalid_character(const traceback& at, int unit, int statement,
                                         std::string_view record, std::size_t index);
[[noreturn]] void fail_number_range(const traceback& at, int unit, int statement,
                                    std::string_view field);
[[noreturn]] void fail_command(const traceback& at, int statement, int error);
[[noreturn]] void fail_memory(const traceback& at, int statement, std::size_t requested_bytes);

}  // namespace frame
