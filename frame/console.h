// The console: list-directed lines to standard output under the console rule, and where the
// process's text goes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace frame {

// Where a run's text goes. The programs use the platform's streams; a test or
// another program gives its own.
struct io_sink {
  void (*write_stdout)(std::string_view bytes);
  void (*write_stderr)(std::string_view bytes);
  // The memory failure must reach the user even with the streams redirected.
  void (*write_console_window)(std::string_view bytes);
  bool (*stdout_is_terminal)();
};

io_sink platform_sink();

struct console_item {
  bool is_integer;
  std::int32_t i;
  std::string_view s;
};
inline console_item say(std::int32_t v) { return {true, v, {}}; }
inline console_item say(std::string_view v) { return {false, 0, v}; }
inline console_item say(const char* v) { return {false, 0, v}; }

// The console of one run.
class console {
 public:
  explicit console(const io_sink& sink) : sink_(sink) {}

  // One list-directed line of integers and texts.
  void write(std::initializer_list<console_item> items);
  // Writes the line end still pending after the last line, once.
  void finish();

 private:
  io_sink sink_;
  bool started_ = false;
  bool pending_ = false;
};

}  // namespace frame
