// The console: list-directed lines to standard output under the console rule, and where the
// process's text goes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace frame {

// Where a run's text goes. The programs use the platform's streams; a test, a
// library caller or another program gives its own, which may keep what it is
// given: each run has its own sink.
class io_sink {
 public:
  virtual ~io_sink() = default;
  virtual void write_stdout(std::string_view bytes) = 0;
  virtual void write_stderr(std::string_view bytes) = 0;
  // The memory failure must reach the user even with the streams redirected.
  virtual void write_console_window(std::string_view bytes) = 0;
  virtual bool stdout_is_terminal() const = 0;
  // Clears the console before the banner; false, with *error set, only when
  // the command runner could not run at all. A sink of text clears nothing.
  virtual bool clear_console(int* error) = 0;
};

// The process's own streams.
class platform_streams final : public io_sink {
 public:
  void write_stdout(std::string_view bytes) override;
  void write_stderr(std::string_view bytes) override;
  void write_console_window(std::string_view bytes) override;
  bool stdout_is_terminal() const override;
  bool clear_console(int* error) override;
};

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
  explicit console(io_sink& sink) : sink_(sink) {}

  // One list-directed line of integers and texts.
  void write(std::initializer_list<console_item> items);
  // Writes the line end still pending after the last line, once.
  void finish();

 private:
  io_sink& sink_;
  bool started_ = false;
  bool pending_ = false;
};

}  // namespace frame
