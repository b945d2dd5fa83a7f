// The failure catalogue and the one report format.
#include "frame/failure.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "frame/platform.h"

namespace frame {
namespace {

// Collects a report in a small fixed buffer and hands it on in pieces, so the
// memory failure can be told without the memory it lacks.
class report_text {
 public:
  // The report's destination is kept only as an opaque pointer and a function that receives each
  // piece, so the same text can go to a string or straight to a stream.
  report_text(void* out, void (*write)(void*, std::string_view)) : out_(out), write_(write) {}
  // Flushing here delivers whatever is still buffered when a report returns early, as the memory
  // line does.
  ~report_text() { flush(); }
  report_text(const report_text&) = delete;
  report_text& operator=(const report_text&) = delete;

  // A piece that does not fit in the space left flushes the buffer first. One longer than the
  // whole 512-byte buffer, such as a long record, goes straight to the writer unbuffered, so the
  // order of pieces is kept.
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
  // Digits are filled from the end of the array and padded with zeros up to min_digits; for
  // example, 5 with min_digits 8 gives "00000005". The largest 64-bit value has 20 digits, so 24
  // places always suffice.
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
    // Negating in unsigned arithmetic keeps the most negative long long from overflowing.
    number(value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value));
  }

  // A message is built from pieces: unmarked pieces are folded to small
  // letters, and its first letter is a capital.
  void plain(std::string_view piece) {
    // Folding in 64-character chunks needs no allocation, which matters when the report is the
    // memory failure. Only ASCII A–Z are lowered.
    char folded[64];
    while (!piece.empty()) {
      const std::size_t n = std::min(piece.size(), sizeof folded);
      for (std::size_t i = 0; i < n; ++i) {
        const char c = piece[i];
        folded[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
      }
      // Only the first chunk of the whole message can be capitalized, because fold_first sets
      // started_.
      fold_first(folded, n);
      raw(std::string_view(folded, n));
      piece.remove_prefix(n);
    }
  }
  // A marked piece keeps its letters, but if it opens the message a small first letter is raised.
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
  // Setting started_ means a plain piece after a number, such as the ", " after an error number,
  // is not capitalized.
  void plain_number(long long value) {
    started_ = true;
    signed_number(value);
  }
  void unit(int unit) {
    // This writes "unit=31)." for unit 31; only a message that opened with this slot would show
    // "Unit=".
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
  // Set once the message's first visible letter has been settled; later pieces are left as folded.
  bool started_ = false;
};


// The catalogue: every kind's class, message and report shape in one place.
// A message is a list of pieces: text folded to small letters (plain), text
// kept as it stands (marked), or a slot filled from the failure.
enum class piece_kind : std::uint8_t {
  end,
  plain,
  marked,
  unit,          // "UNIT=n)." folded
  error_text,    // the platform's text for the error code, folded
  operation,     // the failed call's name, as it stands
  error_number,  // the error code
  offending,     // the character that cannot belong to a number, as it stands
  field,         // the field out of range, folded
};
struct piece {
  piece_kind kind;
  std::string_view text;
};
enum class report_shape : std::uint8_t {
  message_and_traceback,
  message_record_and_traceback,  // the record, with a ? under the offending character
  memory_line,                   // one line of its own form, no traceback
};
// Up to eight pieces; an entry that lists fewer has its remaining pieces value-initialized to
// piece_kind::end, which the report skips.
struct catalogue_entry {
  failure_kind kind;
  failure_class severity;
  report_shape shape;
  piece message[8];
};

constexpr piece plain(std::string_view t) { return {piece_kind::plain, t}; }
constexpr piece marked(std::string_view t) { return {piece_kind::marked, t}; }
constexpr piece slot(piece_kind k) { return {k, {}}; }

using fk = failure_kind;
using fc = failure_class;
using rs = report_shape;
using pk = piece_kind;
// The table is indexed directly by the failure_kind value, so its order must match the
// enumeration; the static_assert below enforces this at compile time.
constexpr catalogue_entry catalogue[] = {
    {fk::end_of_file, fc::serious, rs::message_and_traceback,
     {plain("AN ENDFILE RECORD WAS DETECTED IN A "), marked("READ"), plain(" STATEMENT ("),
      slot(pk::unit)}},
    {fk::system_call, fc::serious, rs::message_and_traceback,
     {slot(pk::error_text), plain(" ("), slot(pk::operation), plain(", ERRNO="),
      slot(pk::error_number), plain(", "), slot(pk::unit)}},
    {fk::directory, fc::error, rs::message_and_traceback,
     {plain("AN "), marked("I/O"), plain(" STATEMENT CANNOT BE EXECUTED FOR A DIRECTORY ("),
      slot(pk::unit)}},
    {fk::invalid_name, fc::error, rs::message_and_traceback,
     {plain("THE VALUE OF THE "), marked("FILE"), plain(" SPECIFIER IN AN "), marked("OPEN"),
      plain(" STATEMENT IS INVALID ("), slot(pk::unit)}},
    {fk::open_status, fc::error, rs::message_and_traceback,
     {plain("THE VALUE OF THE "), marked("STATUS"), plain(" SPECIFIER IN AN "), marked("OPEN"),
      plain(" STATEMENT DOES NOT MATCH THE FILE STATUS ("), slot(pk::unit)}},
    {fk::invalid_character, fc::warning, rs::message_record_and_traceback,
     {plain("INVALID DECIMAL CHARACTER "), slot(pk::offending), plain(" WAS DETECTED ("),
      slot(pk::unit)}},
    {fk::number_range, fc::error, rs::message_and_traceback,
     {plain("REAL NUMBER ("), slot(pk::field), plain(")IS OUT OF RANGE ("), slot(pk::unit)}},
    {fk::command, fc::serious, rs::message_and_traceback,
     {plain("AN ERROR WAS DETECTED IN THE SYSTEM SERVICE ROUTINE (SYSTEM CALL="),
      marked("SYSTEM"), plain(", ERRNO="), slot(pk::error_number), plain(").")}},
    {fk::memory, fc::fatal, rs::memory_line, {}},
};

constexpr bool catalogue_in_kind_order() {
  for (std::size_t i = 0; i < std::size(catalogue); ++i)
    if (static_cast<std::size_t>(catalogue[i].kind) != i) return false;
  return true;
}
static_assert(catalogue_in_kind_order(), "one catalogue entry per kind, in the kinds' order");

// There is no bounds check beyond the compile-time order check, so a kind value outside the
// enumeration would index past the table.
const catalogue_entry& entry_of(failure_kind kind) {
  return catalogue[static_cast<std::size_t>(kind)];
}

}  // namespace

// Severity maps to a status of 4, 8, 12 or 16. The final return covers a value outside the named
// classes and treats it as fatal.
int exit_status(failure_class c) {
  switch (c) {
    case failure_class::warning: return 4;
    case failure_class::error: return 8;
    case failure_class::serious: return 12;
    case failure_class::fatal: return 16;
  }
  return 16;
}

// The depth is counted by following caller_ links from the innermost routine; null means the top
// has been reached.
std::size_t traceback::depth() const {
  std::size_t n = 0;
  for (const routine* r = innermost_; r != nullptr; r = r->caller_) ++n;
  return n;
}

// whole_depth_ records the full chain depth even when only max_depth entries are copied. The
// report needs it to place each kept entry.
failure::failure(failure_kind kind, const traceback& at, int unit, int statement)
    : kind_(kind), unit_(unit), statement_(statement), whole_depth_(at.depth()) {
  // The chain as it stands now: unwinding takes the routines away.
  const routine* r = at.innermost_;
  if (r == nullptr) return;
  // The innermost entry is paired with the failing statement; each outer routine is paired with
  // the statement at which it made its call.
  chain_[depth_++] = {r->name_, statement};
  for (r = r->caller_; r != nullptr && depth_ < max_depth; r = r->caller_)
    chain_[depth_++] = {r->name_, r->call_statement_};
}

failure failure::end_of_file(const traceback& at, int unit, int statement) {
  return failure(failure_kind::end_of_file, at, unit, statement);
}
failure failure::system_call(const traceback& at, int unit, int statement,
                             std::string_view operation, int error) {
  failure f(failure_kind::system_call, at, unit, statement);
  f.operation_ = operation;
  f.error_ = error;
  return f;
}
failure failure::directory(const traceback& at, int unit, int statement) {
  return failure(failure_kind::directory, at, unit, statement);
}
failure failure::invalid_name(const traceback& at, int unit, int statement) {
  return failure(failure_kind::invalid_name, at, unit, statement);
}
failure failure::open_status(const traceback& at, int unit, int statement) {
  return failure(failure_kind::open_status, at, unit, statement);
}
failure failure::invalid_character(const traceback& at, int unit, int statement,
                                   std::string_view record, std::size_t index) {
  failure f(failure_kind::invalid_character, at, unit, statement);
  f.text_ = std::string(record);
  f.index_ = index;
  return f;
}
failure failure::number_range(const traceback& at, int unit, int statement,
                              std::string_view field) {
  failure f(failure_kind::number_range, at, unit, statement);
  f.text_ = std::string(field);
  return f;
}
failure failure::command(const traceback& at, int statement, int error) {
  failure f(failure_kind::command, at, 0, statement);
  f.error_ = error;
  return f;
}
failure failure::memory(const traceback& at, int statement, std::size_t requested_bytes,
                        int unit) {
  failure f(failure_kind::memory, at, unit, statement);
  f.requested_ = requested_bytes;
  // Memory in use is sampled when the failure is built, before unwinding frees anything.
  f.in_use_ = platform::memory_in_use();
  return f;
}

failure_class failure::severity() const { return entry_of(kind_).severity; }

// from_depth suppresses traceback entries at or above that depth from the outermost routine; the
// innermost line is always written.
void failure::write_report_to(void* out, void (*write)(void*, std::string_view),
                              std::size_t from_depth) const {
  report_text m(out, write);
  const catalogue_entry& entry = entry_of(kind_);
  if (entry.shape == report_shape::memory_line) {
    m.raw("Error 912 (fatal): ");
    if (statement_ > 0) {
      m.raw("line ");
      m.number(static_cast<std::uint64_t>(statement_));
      m.raw(" ");
    }
    m.raw("The dynamic area cannot be reserved because of insufficient area. The used size is ");
    // Both sizes are rounded up to whole KB and zero-padded to eight digits. The required size
    // adds 64 bytes first, so a request of 1000 bytes gives (1000+64+1023)/1024 = 2, written
    // "00000002KB".
    m.number((in_use_ + 1023) / 1024, 8);
    m.raw("KB. The required size is ");
    m.number((requested_ + 64 + 1023) / 1024, 8);
    m.raw("KB.\r\n");
    return;
  }
  // An index past the record's end shows a blank as the offending character.
  const char offending = index_ < text_.size() ? text_[index_] : ' ';
  for (const piece& p : entry.message) {
    switch (p.kind) {
      // This break leaves only the switch, so the trailing end pieces are simply passed over and
      // the loop goes on.
      case piece_kind::end: break;
      case piece_kind::plain: m.plain(p.text); break;
      case piece_kind::marked: m.marked(p.text); break;
      case piece_kind::unit: m.unit(unit_); break;
      case piece_kind::error_text: {
        char buffer[256];
        m.plain(platform::error_text(error_, buffer));
        break;
      }
      case piece_kind::operation: m.marked(operation_); break;
      case piece_kind::error_number: m.plain_number(error_); break;
      case piece_kind::offending: m.marked(std::string_view(&offending, 1)); break;
      case piece_kind::field: m.plain(text_); break;
    }
  }
  m.end_line();
  if (entry.shape == report_shape::message_record_and_traceback) {
    m.raw("(the relative position causing an error in a record = ");
    // The position is reported counting from 1, while index_ counts from 0.
    m.number(index_ + 1);
    m.raw(")\r\n");
    m.raw(text_);
    m.end_line();
    // The marker line is padded with blanks in runs of up to 64, so the ? lands under the
    // offending character; for index_ 70, that is 64 blanks, then 6, then "?" in column 71.
    for (std::size_t n = 0; n < index_; n += 64)
      m.raw(std::string_view("                                                                ",
                             std::min<std::size_t>(64, index_ - n)));
    m.raw("?");
    m.end_line();
  }
  // Entry n stands at depth whole_depth_ - n. With a whole depth of 3 and from_depth 1, entries 0
  // and 1 (depths 3 and 2) are written and entry 2 (depth 1) is skipped. When the chain was cut at
  // max_depth, its outermost routines are already absent.
  for (std::size_t n = 0; n < depth_; ++n) {
    // Entry n stands at depth whole_depth_ - n, counted from the outermost routine (1).
    if (n > 0 && whole_depth_ - n <= from_depth) continue;
    m.raw(n == 0 ? " Error occurs at or near line " : " Called from or near line ");
    m.signed_number(chain_[n].statement);
    m.raw(" of ");
    m.raw(chain_[n].routine);
    m.end_line();
  }
}

// From depth 0 no traceback entry is skipped.
std::string failure::report() const { return report_from(0); }

// The report is appended piece by piece to a local string through a captureless lambda that stands
// in as the plain function pointer.
std::string failure::report_from(std::size_t depth) const {
  std::string text;
  write_report_to(
      &text,
      [](void* o, std::string_view piece) { static_cast<std::string*>(o)->append(piece); },
      depth);
  return text;
}

// Each fail_ function throws the failure built by the matching factory, so none of them returns to
// its caller.
void fail_end_of_file(const traceback& at, int unit, int statement) {
  throw failure::end_of_file(at, unit, statement);
}
void fail_system_call(const traceback& at, int unit, int statement, std::string_view operation,
                      int error) {
  throw failure::system_call(at, unit, statement, operation, error);
}
void fail_directory(const traceback& at, int unit, int statement) {
  throw failure::directory(at, unit, statement);
}
void fail_invalid_name(const traceback& at, int unit, int statement) {
  throw failure::invalid_name(at, unit, statement);
}
void fail_open_status(const traceback& at, int unit, int statement) {
  throw failure::open_status(at, unit, statement);
}
void fail_invalid_character(const traceback& at, int unit, int statement, std::string_view record,
                            std::size_t index) {
  throw failure::invalid_character(at, unit, statement, record, index);
}
void fail_number_range(const traceback& at, int unit, int statement, std::string_view field) {
  throw failure::number_range(at, unit, statement, field);
}
void fail_command(const traceback& at, int statement, int error) {
  throw failure::command(at, statement, error);
}
void fail_memory(const traceback& at, int statement, std::size_t requested_bytes) {
  throw failure::memory(at, statement, requested_bytes);
}

}  // namespace frame
