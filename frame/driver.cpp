// The batch driver: reads the list and calls the program's convert for each accepted line.
#include "frame/driver.h"

#include <cstdint>
#include <new>

#include "frame/codec.h"
#include "frame/console.h"
#include "frame/failure.h"
#include "frame/platform.h"
#include "frame/units.h"

namespace frame {
namespace {

std::string& stem_variable() {
  static std::string s(stem_length, ' ');
  return s;
}

const layout& text_layout() {
  static const layout lay = parse_layout("(A)");
  return lay;
}

}  // namespace

const std::string& stem() { return stem_variable(); }

std::string_view trim(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return text.substr(0, n);
}

std::string stem_file_name(std::size_t length, std::string_view suffix) {
  static const layout two = parse_layout("(2A)");
  std::string name = write_internal(length, two, {item(trim(stem())), item(suffix)});
  return std::string(trim(name));
}

bool accept_list_line(std::string_view line, const program_texts& texts, std::string* stem_out) {
  std::string_view name = trim(line);
  std::size_t size = name.size();
  if (size < 3) return false;
  std::string_view ending = name.substr(size - 3);
  // Upper case is tried first, then lower; a mixed-case ending is not the kind.
  if (ending != texts.upper_ending && ending != texts.lower_ending) return false;
  std::size_t keep = size >= 4 ? size - 4 : 0;
  std::string s(name.substr(0, std::min(keep, stem_length)));
  s.resize(stem_length, ' ');
  *stem_out = std::move(s);
  return true;
}

// Reads the list to its end, converting every accepted line.
static void walk_list(const program_texts& program, void (*convert)(), routine& main_routine,
                      console& screen) {
  std::uint32_t count = 0;  // wraps as the 32-bit counter would, never overflows
  char line[list_line_length];
  while (read_statement(list_unit, program.read_list_statement, text_layout(), {text(line)},
                        /*end_exit=*/true)) {
    if (!accept_list_line(std::string_view(line, list_line_length), program, &stem_variable()))
      continue;
    ++count;
    screen.write({say(static_cast<std::int32_t>(count)), say(" "), say(stem())});
    main_routine.calls(program.call_statement);
    convert();
  }
}

// Folder listings are kept for the length of a run: its CSV files are made
// side by side, each needing a look for its name without regard to case.
struct listings_for_run {
  listings_for_run() { platform::keep_listings(true); }
  ~listings_for_run() { platform::keep_listings(false); }
  listings_for_run(const listings_for_run&) = delete;
  listings_for_run& operator=(const listings_for_run&) = delete;
};

int run(const program_texts& program, void (*convert)(), const io_sink& sink) {
  listings_for_run listings;
  console screen(sink);
  try {
    routine main_routine("_MAIN__");
    try {
      int clear_error = 0;
      if (!platform::clear_console(&clear_error))
        fail_command(program.clear_statement, clear_error);
      for (std::string_view line : program.banner) screen.write({say(line)});
      open_unit(list_unit, "flist.txt", open_status::old, direction::read,
                program.open_list_statement);
      find_unit(list_unit).skip_byte_order_mark();
      walk_list(program, convert, main_routine, screen);
      close_unit(list_unit, program.close_list_statement);
      screen.write({say("Finished ... ")});
    } catch (const std::bad_alloc&) {
      // Every store reports its own size; this catches the small rest.
      fail_memory(0, 0);
    }
  } catch (const failure& f) {
    // Close first: the report may be the last thing a watching user sees, and
    // the CSV files must already hold exactly the lines written.
    screen.finish();
    close_all_units();
    auto to = f.for_console_window() ? sink.write_console_window : sink.write_stderr;
    f.write_report([to](std::string_view piece) { to(piece); });
    return f.status();
  }
  screen.finish();
  close_all_units();
  return 0;
}

void run_main(const program_texts& program, void (*convert)()) {
  platform::exit_process(run(program, convert, platform_sink()));
}

}  // namespace frame
