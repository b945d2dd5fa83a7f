// The failure reporter: one catalogue, one report format, one way out.
#include "frame/failure.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame/codec.h"
#include "frame/platform.h"
#include "frame/units.h"

namespace frame {
namespace {

io_sink& installed() {
  static io_sink s{platform::write_stdout, platform::write_stderr, platform::exit_process};
  return s;
}

routine*& innermost() {
  static routine* r = nullptr;
  return r;
}

// A message is built from pieces; unmarked pieces are folded to small letters.
struct message {
  std::string text;
  void plain(std::string_view piece) {
    for (char c : piece) text += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  }
  void marked(std::string_view piece) { text.append(piece); }
  void unit(int unit) {
    plain("UNIT=");
    plain(std::to_string(unit));
    plain(").");
  }
  std::string finish() {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
    return text + "\r\n";
  }
};

[[noreturn]] void end_run(const std::string& report, failure_class c,
                          bool to_console_window = false) {
  // Close first: the report may be the last thing a watching user sees, and
  // the CSV files must already hold exactly the lines written.
  console_finish();
  close_all_units();
  // A sink installed in place of the platform's streams still gets the report.
  if (to_console_window && installed().write_stderr == platform::write_stderr)
    platform::write_console_window(report);
  else
    installed().write_stderr(report);
  installed().stop(exit_status(c));
  std::abort();
}

}  // namespace

class traceback_walker {
 public:
  static std::string lines(int statement) {
    std::string out;
    const routine* r = innermost();
    if (r == nullptr) return out;
    out += " Error occurs at or near line " + std::to_string(statement) + " of ";
    out.append(r->name_);
    out += "\r\n";
    for (r = r->caller_; r != nullptr; r = r->caller_) {
      out += " Called from or near line " + std::to_string(r->call_statement_) + " of ";
      out.append(r->name_);
      out += "\r\n";
    }
    return out;
  }
};

void install_sink(const io_sink& s) { installed() = s; }
const io_sink& sink() { return installed(); }

routine::routine(std::string_view external_name)
    : name_(external_name), caller_(innermost()) {
  innermost() = this;
}
routine::~routine() { innermost() = caller_; }

int exit_status(failure_class c) {
  switch (c) {
    case failure_class::warning: return 4;
    case failure_class::error: return 8;
    case failure_class::serious: return 12;
    case failure_class::fatal: return 16;
  }
  return 16;
}

static std::string with_traceback(message m, int statement) {
  return m.finish() + traceback_walker::lines(statement);
}

void fail_end_of_file(int unit, int statement) {
  message m;
  m.plain("AN ENDFILE RECORD WAS DETECTED IN A ");
  m.marked("READ");
  m.plain(" STATEMENT (");
  m.unit(unit);
  end_run(with_traceback(m, statement), failure_class::serious);
}

void fail_system_call(int unit, int statement, std::string_view operation, int error) {
  message m;
  m.plain(platform::error_text(error));
  m.plain(" (");
  m.marked(operation);
  m.plain(", ERRNO=" + std::to_string(error) + ", ");
  m.unit(unit);
  end_run(with_traceback(m, statement), failure_class::serious);
}

void fail_directory(int unit, int statement) {
  message m;
  m.plain("AN ");
  m.marked("I/O");
  m.plain(" STATEMENT CANNOT BE EXECUTED FOR A DIRECTORY (");
  m.unit(unit);
  end_run(with_traceback(m, statement), failure_class::error);
}

void fail_invalid_name(int unit, int statement) {
  message m;
  m.plain("THE VALUE OF THE ");
  m.marked("FILE");
  m.plain(" SPECIFIER IN AN ");
  m.marked("OPEN");
  m.plain(" STATEMENT IS INVALID (");
  m.unit(unit);
  end_run(with_traceback(m, statement), failure_class::error);
}

void fail_open_status(int unit, int statement) {
  message m;
  m.plain("THE VALUE OF THE ");
  m.marked("STATUS");
  m.plain(" SPECIFIER IN AN ");
  m.marked("OPEN");
  m.plain(" STATEMENT DOES NOT MATCH THE FILE STATUS (");
  m.unit(unit);
  end_run(with_traceback(m, statement), failure_class::error);
}

void fail_invalid_character(int unit, int statement, std::string_view record,
                            std::size_t index) {
  char offending = index < record.size() ? record[index] : ' ';
  message m;
  m.plain("INVALID DECIMAL CHARACTER ");
  m.marked(std::string_view(&offending, 1));
  m.plain(" WAS DETECTED (");
  m.unit(unit);
  std::string report = m.finish();
  report += "(the relative position causing an error in a record = " + std::to_string(index + 1) +
            ")\r\n";
  report.append(record);
  report += "\r\n";
  report.append(index, ' ');
  report += "?\r\n";
  report += traceback_walker::lines(statement);
  end_run(report, failure_class::warning);
}

void fail_number_range(int unit, int statement, std::string_view field) {
  message m;
  m.plain("REAL NUMBER (");
  m.plain(field);
  m.plain(")IS OUT OF RANGE (");
  m.unit(unit);
  end_run(with_traceback(m, statement), failure_class::error);
}

void fail_command(int statement, int error) {
  message m;
  m.plain("AN ERROR WAS DETECTED IN THE SYSTEM SERVICE ROUTINE (SYSTEM CALL=");
  m.marked("SYSTEM");
  m.plain(", ERRNO=" + std::to_string(error) + ").");
  end_run(with_traceback(m, statement), failure_class::serious);
}

void fail_memory(int statement, std::size_t requested_bytes) {
  auto kilobytes = [](std::uint64_t bytes) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%08llu",
                  static_cast<unsigned long long>((bytes + 1023) / 1024));
    return std::string(digits);
  };
  std::string line = "Error 912 (fatal): ";
  if (statement > 0) line += "line " + std::to_string(statement) + " ";
  line += "The dynamic area cannot be reserved because of insufficient area. ";
  line += "The used size is " + kilobytes(platform::memory_in_use()) + "KB. ";
  line += "The required size is " + kilobytes(std::uint64_t{requested_bytes} + 64) + "KB.\r\n";
  end_run(line, failure_class::fatal, /*to_console_window=*/true);
}

void normal_stop() {
  console_finish();
  close_all_units();
  installed().stop(0);
  std::abort();
}

}  // namespace frame
