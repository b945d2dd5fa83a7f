// Parser of the layout notation: a small recursive descent over the text.
#include "frame/layout.h"

#include <stdexcept>
#include <string>

namespace frame {
namespace {

class parser {
 public:
  explicit parser(std::string_view text) : text_(text) {}

  // Parses the whole text as one parenthesised list and rejects anything after the closing
  // parenthesis. For example, "(3(F12.3,A),F12.3)" gives seven fields (F,A three times, then F)
  // with reuse_at 0.
  layout run() {
    layout result;
    expect('(');
    list(&result, /*outermost=*/true);
    expect(')');
    if (pos_ != text_.size()) reject();
    if (result.fields.empty()) reject();
    return result;
  }

 private:
  void list(layout* out, bool outermost) {
    for (;;) {
      item(out, outermost);
      if (peek() != ',') return;
      ++pos_;
    }
  }

  // An optional repeat count, 1 by default, applies to the descriptor or the whole group that
  // follows it, and a count of 0 is rejected. Each outermost group overwrites reuse_at, so the
  // last group wins.
  void item(layout* out, bool outermost) {
    int repeat = 1;
    if (is_digit(peek())) repeat = number();
    if (repeat < 1) reject();
    if (peek() == '(') {
      ++pos_;
      std::size_t start = out->fields.size();
      if (outermost) out->reuse_at = start;
      layout inner;
      list(&inner, false);
      expect(')');
      // The inner list is already expanded, so nested counts multiply: "(2(3I4))" yields six I4
      // fields.
      for (int r = 0; r < repeat; ++r)
        out->fields.insert(out->fields.end(), inner.fields.begin(), inner.fields.end());
      return;
    }
    descriptor d = single();
    out->fields.insert(out->fields.end(), static_cast<std::size_t>(repeat), d);
  }

  descriptor single() {
    char c = peek();
    ++pos_;
    switch (c) {
      case 'A': return {descriptor_kind::a, 0, 0};
      case 'I': return {descriptor_kind::i, width(), 0};
      case 'F':
      case 'E': {
        int w = width();
        expect('.');
        if (!is_digit(peek())) reject();
        int d = number();
        return {c == 'F' ? descriptor_kind::f : descriptor_kind::e, w, d};
      }
      default: reject();
    }
  }

  int width() {
    if (!is_digit(peek())) reject();
    int w = number();
    if (w < 1) reject();
    return w;
  }

  // Stops at the first non-digit and rejects anything past 100000 while accumulating, so the int
  // never overflows.
  int number() {
    int n = 0;
    while (is_digit(peek())) {
      n = n * 10 + (text_[pos_] - '0');
      if (n > 100000) reject();
      ++pos_;
    }
    return n;
  }

  static bool is_digit(char c) { return c >= '0' && c <= '9'; }
  // Returns '\0' past the end, which matches no expected character, so text that runs out is
  // rejected like a wrong character.
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void expect(char c) {
    if (peek() != c) reject();
    ++pos_;
  }
  [[noreturn]] void reject() const {
    throw std::invalid_argument("bad layout: " + std::string(text_));
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

layout parse_layout(std::string_view text) { return parser(text).run(); }

}  // namespace frame
