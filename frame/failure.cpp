// The failure catalogue and the one report format.
#include "frame/failure.h"

#include <algorithm>
#include <cstring>

#include "frame/platform.h"

namespace frame {
namespace {

routine*& innermost() {
  static routine* r = nullptr;
  return r;
}

// Collects a report in a small fixed buffer and hands it on in pieces, so the
// memory failure can be told without the memory it lacks.
class report_text {
 public:
  report_text(void* out, void (*write)(void*, std::string_view)) : out_(out), write_(write) {}
  ~report_text() { flush(); }
  report_text(const report_text&) = delete;
  report_text& operator=(const report_text&) = delete;

  void raw(std::string_view piece) {
    if (piece.size() > sizeof buffer_ - used_) {
      flush();
      if (piece.size() > sizeof buffer_) {
        write_(out_, piece);
        return;
      }
    }
    std::memcpy(buffer_ + used_, piece.data(), piece.size());
    used_ += piece.size();
  }
  void number(std::uint64_t value, std::size_t min_digits = 1) {
    char digits[24];
    std::size_t n = 0;
    do {
      digits[sizeof digits - 1 - n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0 || n < min_digits);
    raw(std::string_view(digits + sizeof digits - n, n));
  }
  void signed_number(long long value) {
    if (value < 0) raw("-");
    number(value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value));
  }

  // A message is built from pieces: unmarked pieces are folded to small
  // letters, and its first letter is a capital.
  void plain(std::string_view piece) {
    char folded[64];
    while (!piece.empty()) {
      const std::size_t n = std::min(piece.size(), sizeof folded);
      for (std::size_t i = 0; i < n; ++i) {
        const char c = piece[i];
        folded[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
      }
      fold_first(folded, n);
      raw(std::string_view(folded, n));
      piece.remove_prefix(n);
    }
  }
  void marked(std::string_view piece) {
    if (!piece.empty() && !started_) {
      started_ = true;
      if (piece[0] >= 'a' && piece[0] <= 'z') {
        const char first = static_cast<char>(piece[0] - 32);
        raw(std::string_view(&first, 1));
        piece.remove_prefix(1);
      }
    }
    raw(piece);
  }
  void plain_number(long long value) {
    started_ = true;
    signed_number(value);
  }
  void unit(int unit) {
    plain("UNIT=");
    plain_number(unit);
    plain(").");
  }
  void end_line() { raw("\r\n"); }

 private:
  void fold_first(char* text, std::size_t n) {
    if (started_ || n == 0) return;
    started_ = true;
    if (text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  }
  void flush() {
    if (used_ > 0) write_(out_, std::string_view(buffer_, used_));
    used_ = 0;
  }

  void* out_;
  void (*write_)(void*, std::string_view);
  char buffer_[512];
  std::size_t used_ = 0;
  bool started_ = false;
};

}  // namespace

routine::routine(std::string_view external_name) : name_(external_name), caller_(innermost()) {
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

failure::failure(failure_kind kind, int unit, int statement)
    : kind_(kind), unit_(unit), statement_(statement) {
  // The chain as it stands now: unwinding takes the routines away.
  const routine* r = innermost();
  if (r == nullptr) return;
  chain_[depth_++] = {r->name_, statement};
  for (r = r->caller_; r != nullptr && depth_ < max_depth; r = r->caller_)
    chain_[depth_++] = {r->name_, r->call_statement_};
}

failure failure::end_of_file(int unit, int statement) {
  return failure(failure_kind::end_of_file, unit, statement);
}
failure failure::system_call(int unit, int statement, std::string_view operation, int error) {
  failure f(failure_kind::system_call, unit, statement);
  f.operation_ = operation;
  f.error_ = error;
  return f;
}
failure failure::directory(int unit, int statement) {
  return failure(failure_kind::directory, unit, statement);
}
failure failure::invalid_name(int unit, int statement) {
  return failure(failure_kind::invalid_name, unit, statement);
}
failure failure::open_status(int unit, int statement) {
  return failure(failure_kind::open_status, unit, statement);
}
failure failure::invalid_character(int unit, int statement, std::string_view record,
                                   std::size_t index) {
  failure f(failure_kind::invalid_character, unit, statement);
  f.text_ = std::string(record);
  f.index_ = index;
  return f;
}
failure failure::number_range(int unit, int statement, std::string_view field) {
  failure f(failure_kind::number_range, unit, statement);
  f.text_ = std::string(field);
  return f;
}
failure failure::command(int statement, int error) {
  failure f(failure_kind::command, 0, statement);
  f.error_ = error;
  return f;
}
failure failure::memory(int statement, std::size_t requested_bytes) {
  failure f(failure_kind::memory, 0, statement);
  f.requested_ = requested_bytes;
  f.in_use_ = platform::memory_in_use();
  return f;
}

failure_class failure::severity() const {
  switch (kind_) {
    case failure_kind::invalid_character: return failure_class::warning;
    case failure_kind::directory:
    case failure_kind::invalid_name:
    case failure_kind::open_status:
    case failure_kind::number_range: return failure_class::error;
    case failure_kind::end_of_file:
    case failure_kind::system_call:
    case failure_kind::command: return failure_class::serious;
    case failure_kind::memory: return failure_class::fatal;
  }
  return failure_class::fatal;
}

void failure::write_report_to(void* out, void (*write)(void*, std::string_view)) const {
  report_text m(out, write);
  switch (kind_) {
    case failure_kind::end_of_file:
      m.plain("AN ENDFILE RECORD WAS DETECTED IN A ");
      m.marked("READ");
      m.plain(" STATEMENT (");
      m.unit(unit_);
      break;
    case failure_kind::system_call:
      m.plain(platform::error_text(error_));
      m.plain(" (");
      m.marked(operation_);
      m.plain(", ERRNO=");
      m.plain_number(error_);
      m.plain(", ");
      m.unit(unit_);
      break;
    case failure_kind::directory:
      m.plain("AN ");
      m.marked("I/O");
      m.plain(" STATEMENT CANNOT BE EXECUTED FOR A DIRECTORY (");
      m.unit(unit_);
      break;
    case failure_kind::invalid_name:
      m.plain("THE VALUE OF THE ");
      m.marked("FILE");
      m.plain(" SPECIFIER IN AN ");
      m.marked("OPEN");
      m.plain(" STATEMENT IS INVALID (");
      m.unit(unit_);
      break;
    case failure_kind::open_status:
      m.plain("THE VALUE OF THE ");
      m.marked("STATUS");
      m.plain(" SPECIFIER IN AN ");
      m.marked("OPEN");
      m.plain(" STATEMENT DOES NOT MATCH THE FILE STATUS (");
      m.unit(unit_);
      break;
    case failure_kind::invalid_character: {
      const char offending = index_ < text_.size() ? text_[index_] : ' ';
      m.plain("INVALID DECIMAL CHARACTER ");
      m.marked(std::string_view(&offending, 1));
      m.plain(" WAS DETECTED (");
      m.unit(unit_);
      m.end_line();
      m.raw("(the relative position causing an error in a record = ");
      m.number(index_ + 1);
      m.raw(")\r\n");
      m.raw(text_);
      m.end_line();
      for (std::size_t n = 0; n < index_; n += 64)
        m.raw(std::string_view("                                                                ",
                               std::min<std::size_t>(64, index_ - n)));
      m.raw("?");
      break;
    }
    case failure_kind::number_range:
      m.plain("REAL NUMBER (");
      m.plain(text_);
      m.plain(")IS OUT OF RANGE (");
      m.unit(unit_);
      break;
    case failure_kind::command:
      m.plain("AN ERROR WAS DETECTED IN THE SYSTEM SERVICE ROUTINE (SYSTEM CALL=");
      m.marked("SYSTEM");
      m.plain(", ERRNO=");
      m.plain_number(error_);
      m.plain(").");
      break;
    case failure_kind::memory:
      // One line of its own form, with no traceback.
      m.raw("Error 912 (fatal): ");
      if (statement_ > 0) {
        m.raw("line ");
        m.number(static_cast<std::uint64_t>(statement_));
        m.raw(" ");
      }
      m.raw("The dynamic area cannot be reserved because of insufficient area. The used size is ");
      m.number((in_use_ + 1023) / 1024, 8);
      m.raw("KB. The required size is ");
      m.number((requested_ + 64 + 1023) / 1024, 8);
      m.raw("KB.\r\n");
      return;
  }
  m.end_line();
  for (std::size_t n = 0; n < depth_; ++n) {
    m.raw(n == 0 ? " Error occurs at or near line " : " Called from or near line ");
    m.signed_number(chain_[n].statement);
    m.raw(" of ");
    m.raw(chain_[n].routine);
    m.end_line();
  }
}

std::string failure::report() const {
  std::string text;
  write_report([&text](std::string_view piece) { text.append(piece); });
  return text;
}

void fail_end_of_file(int unit, int statement) { throw failure::end_of_file(unit, statement); }
void fail_system_call(int unit, int statement, std::string_view operation, int error) {
  throw failure::system_call(unit, statement, operation, error);
}
void fail_directory(int unit, int statement) { throw failure::directory(unit, statement); }
void fail_invalid_name(int unit, int statement) { throw failure::invalid_name(unit, statement); }
void fail_open_status(int unit, int statement) { throw failure::open_status(unit, statement); }
void fail_invalid_character(int unit, int statement, std::string_view record, std::size_t index) {
  throw failure::invalid_character(unit, statement, record, index);
}
void fail_number_range(int unit, int statement, std::string_view field) {
  throw failure::number_range(unit, statement, field);
}
void fail_command(int statement, int error) { throw failure::command(statement, error); }
void fail_memory(int statement, std::size_t requested_bytes) {
  throw failure::memory(statement, requested_bytes);
}

}  // namespace frame
