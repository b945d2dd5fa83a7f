// The failure reporter and the normal stop: the only way the programs end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace frame {

// Where the process's text goes and how it ends. The programs install the
// platform's streams and exit; the tests install a recorder whose stop throws.
struct io_sink {
  void (*write_stdout)(std::string_view bytes);
  void (*write_stderr)(std::string_view bytes);
  void (*stop)(int status);
};

void install_sink(const io_sink& sink);
const io_sink& sink();

// The routine chain printed in a traceback. Each routine holds one of these for
// its lifetime and records the statement number of a call before making it.
class routine {
 public:
  explicit routine(std::string_view external_name);
  ~routine();
  routine(const routine&) = delete;
  routine& operator=(const routine&) = delete;

  void calls(int statement) { call_statement_ = statement; }

 private:
  friend class traceback_walker;
  std::string_view name_;
  int call_statement_ = 0;
  routine* caller_;
};

enum class failure_class : std::uint8_t { warning, error, serious, fatal };
int exit_status(failure_class c);

// The failures the programs can meet. None returns.
[[noreturn]] void fail_end_of_file(int unit, int statement);
[[noreturn]] void fail_system_call(int unit, int statement, std::string_view operation, int error);
[[noreturn]] void fail_directory(int unit, int statement);
[[noreturn]] void fail_invalid_name(int unit, int statement);
[[noreturn]] void fail_open_status(int unit, int statement);
// `index` is the 0-based position of the offending character in `record`; it
// may lie past the record's end, where the field was padded with blanks.
[[noreturn]] void fail_invalid_character(int unit, int statement, std::string_view record,
                                         std::size_t index);
[[noreturn]] void fail_number_range(int unit, int statement, std::string_view field);
[[noreturn]] void fail_command(int statement, int error);
// `statement` 0 when not known.
[[noreturn]] void fail_memory(int statement, std::size_t requested_bytes);

// The end of a run without failure: closes every file, finishes the console
// and ends with status 0.
[[noreturn]] void normal_stop();

}  // namespace frame
