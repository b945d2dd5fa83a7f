// Escaping and number text.
#include "viewer/text.h"

#include <cmath>
#include <cstdint>

#include "frame/platform.h"

namespace viewer {

std::string from_record(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    // Each byte from 0x80 becomes two UTF-8 bytes: 0xE9 gives 0xC3 (0xC0 | 3) then 0xA9 (0x80 |
    // 0x29).
    if (c >= 0x80) {
      // Latin-1 code point c in UTF-8.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) {
      out += "\xEF\xBF\xBD";
    } else {
      out += ch;
    }
  }
  return out;
}

std::string from_file_name(std::string_view bytes) {
  std::string out;
  // Unlike from_record there is no Latin-1 step here: only control characters in name_text's
  // result are replaced.
  for (char ch : frame::platform::name_text(bytes)) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F)
      out += "\xEF\xBF\xBD";
    else
      out += ch;
  }
  return out;
}

// Both quote characters are escaped, so the result can stand in an attribute quoted either way.
void append_escaped(std::string& out, std::string_view text) {
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += ch;
    }
  }
}

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped(out, text);
  return out;
}

std::string_view trimmed(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return text.substr(0, n);
}

std::string printed(double v, std::chars_format form, int precision) {
  // Fixed decimals of the largest doubles take 309 digits and the decimals.
  char buf[400];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, form, precision);
  return std::string(buf, r.ptr);
}

std::string fixed_text(double v, int decimals) {
  std::string s = printed(v, std::chars_format::fixed, decimals);
  // A value that rounds to zero shows no sign.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

std::string value_text(double v) {
  if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v > 0 ? "Inf" : "-Inf");
  if (v == 0.0) return "0";
  const double a = std::fabs(v);
  // Outside that range, scientific with 4 decimals gives five significant digits, as in
  // 1.2345e-05.
  if (a < 1e-4 || a >= 1e9) {
    return printed(v, std::chars_format::scientific, 4);
  }
  // Decimals that leave five significant digits: 1234.5 has floor(log10) 3, so 1 decimal; 0.0123
  // has -2, so 6 decimals, "0.012300" trimmed to "0.0123". From 1e5 up the count is held at 0, so
  // 123456 keeps six digits.
  int decimals = 4 - static_cast<int>(std::floor(std::log10(a)));
  if (decimals < 0) decimals = 0;
  std::string s = fixed_text(v, decimals);
  // Zeros are dropped only after a point, so "3000" keeps its own; "12.0000" ends as "12".
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

std::string with_minus_sign(std::string text) {
  if (!text.empty() && text[0] == '-') text.replace(0, 1, "\xE2\x88\x92");
  return text;
}

void append_px(std::string& out, double v) {
  // Pixels stay within a few thousand; the callers clamp what could run off.
  if (!(std::fabs(v) < 1e8)) v = 0.0;
  const double scaled = v * 10.0;
  // Rounding half away from zero to tenths: 2.25 gives 23, -2.25 gives -23, written "-2.3".
  const auto tenths = static_cast<std::int32_t>(scaled < 0.0 ? scaled - 0.5 : scaled + 0.5);
  char buf[16];
  char* const end = buf + sizeof buf;
  char* p = end;
  // The magnitude is taken in unsigned arithmetic, where negation is defined even for the most
  // negative int32.
  std::uint32_t u =
      tenths < 0 ? 0u - static_cast<std::uint32_t>(tenths) : static_cast<std::uint32_t>(tenths);
  const std::uint32_t tenth = u % 10;
  u /= 10;
  // A zero tenth is left off: 12.0 is written "12", 12.3 "12.3".
  if (tenth != 0) {
    *--p = static_cast<char>('0' + tenth);
    *--p = '.';
  }
  // Digits are written backwards from the buffer's end; the do-while writes "0" for zero.
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u > 0);
  // A value that rounds to zero tenths, such as -0.04, gets no minus.
  if (tenths < 0) *--p = '-';
  out.append(p, static_cast<std::size_t>(end - p));
}

}  // namespace viewer
