// The console rule: column 1 of every console record is its carriage control.
#include "frame/console.h"

#include <string>

#include "frame/platform.h"

namespace frame {

void platform_streams::write_stdout(std::string_view bytes) { platform::write_stdout(bytes); }
void platform_streams::write_stderr(std::string_view bytes) { platform::write_stderr(bytes); }
void platform_streams::write_console_window(std::string_view bytes) {
  platform::write_console_window(bytes);
}
bool platform_streams::stdout_is_terminal() const { return platform::stdout_is_terminal(); }
bool platform_streams::clear_console(int* error) { return platform::clear_console(error); }

void console::write(std::initializer_list<console_item> items) {
  // The carriage control stands for the line break that ends the previous
  // line, so it is written as that break; on a terminal the first line
  // returns the cursor only.
  std::string line;
  if (started_) {
    line = "\r\n";
  } else if (sink_.stdout_is_terminal()) {
    line = "\r";
  }
  started_ = true;
  bool after_text = false;
  bool separator_pending = false;
  for (const console_item& it : items) {
    if (it.is_integer) {
      if (separator_pending || after_text) line += ' ';
      line += std::to_string(it.i);
      separator_pending = true;
      after_text = false;
    } else {
      if (separator_pending) line += ' ';
      line.append(it.s);
      separator_pending = false;
      after_text = true;
    }
  }
  pending_ = true;
  sink_.write_stdout(line);
}

void console::finish() {
  if (!pending_) return;
  pending_ = false;
  sink_.write_stdout("\r\n");
}

}  // namespace frame
