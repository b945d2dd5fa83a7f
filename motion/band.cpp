// The corner rule: filter corners read from a filtering line, and the usable periods they allow.
#include "motion/band.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace motion {

std::optional<double> band::longest_period() const {
  if (!high_pass_hz) return std::nullopt;
  return 0.8 / *high_pass_hz;
}

usability usable_at(const band& b, double period) {
  const std::optional<double> longest = b.longest_period();
  if (!longest) return usability::unknown;
  // 0.8 / 0.1 is 8.000000000000002: a period named as the limit is still inside it.
  return period <= *longest * (1.0 + 1e-9) ? usability::usable : usability::outside;
}

namespace {

enum class token_kind { number, word, connector, other };

struct token {
  token_kind kind;
  std::string_view text;
  double value;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return c >= 'a' && c <= 'z'; }

// Decimal digits with at most one point, read without the C library (whose strtod follows the
// locale's decimal point). Corners have few digits: up to 15 significant ones are kept, and the
// value is then one rounded division or multiplication by an exact power of ten.
double decimal_value(std::string_view digits) {
  std::uint64_t mantissa = 0;
  int kept = 0, scale = 0;
  bool after_point = false;
  for (char c : digits) {
    if (c == '.') {
      after_point = true;
    } else if (kept < 15) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      if (mantissa != 0) ++kept;
      if (after_point) ++scale;
    } else if (!after_point) {
      --scale;
    }
  }
  // Powers of ten up to 1e22 are exact doubles; past that a corner is no corner anyway.
  double power = 1.0;
  for (int k = 0; k < (scale < 0 ? -scale : scale) && k < 22; ++k) power *= 10.0;
  const double v = static_cast<double>(mantissa);
  return scale >= 0 ? v / power : v * power;
}

// Lower case, with an en dash (UTF-8) read as a hyphen.
std::string folded(std::string_view line) {
  std::string s;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line.compare(i, 3, "\xe2\x80\x93") == 0) {
      s += '-';
      i += 2;
      continue;
    }
    const char c = line[i];
    s += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return s;
}

std::vector<token> tokens_of(const std::string& s) {
  std::vector<token> out;
  std::size_t i = 0;
  const std::string_view all(s);
  while (i < s.size()) {
    const char c = s[i];
    const std::size_t start = i;
    if (is_digit(c) || (c == '.' && i + 1 < s.size() && is_digit(s[i + 1]))) {
      bool point = false;
      while (i < s.size() && (is_digit(s[i]) || (s[i] == '.' && !point))) {
        point = point || s[i] == '.';
        ++i;
      }
      out.push_back({token_kind::number, all.substr(start, i - start),
                     decimal_value(all.substr(start, i - start))});
    } else if (is_letter(c)) {
      while (i < s.size() && is_letter(s[i])) ++i;
      out.push_back({token_kind::word, all.substr(start, i - start), 0.0});
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
    } else {
      ++i;
      out.push_back(
          {c == '-' ? token_kind::connector : token_kind::other, all.substr(start, 1), 0.0});
    }
  }
  return out;
}

enum class item_kind { number, high, low, band, none };

struct item {
  item_kind kind;
  double value;
  bool joined;  // a number given with the next as one range ("0.1-25 Hz")
};

bool is_word(const std::vector<token>& t, std::size_t i, std::string_view w) {
  return i < t.size() && t[i].kind == token_kind::word && t[i].text == w;
}

// A range's link between two numbers: "-", "to" or "and".
bool links(const std::vector<token>& t, std::size_t i) {
  return i < t.size() &&
         (t[i].kind == token_kind::connector || is_word(t, i, "to") || is_word(t, i, "and"));
}

// A unit after a number: Hz, mHz (millihertz: a band of ground motion has no megahertz), or
// seconds, a period.
struct unit {
  double scale;  // to Hz, or to s for a period
  bool period;
};

std::optional<unit> unit_at(const std::vector<token>& t, std::size_t i) {
  if (is_word(t, i, "hz")) return unit{1.0, false};
  if (is_word(t, i, "mhz")) return unit{1e-3, false};
  for (const char* w : {"s", "sec", "secs", "second", "seconds"})
    if (is_word(t, i, w)) return unit{1.0, true};
  return std::nullopt;
}

// The unit of the number at i: the word after it, or the unit of the number it is linked to
// ("0.1-25 Hz", "0.1 to 25 Hz"). `joined` tells whether it starts a range with the next number
// ("0.1-25 Hz", "0.10 Hz to 25.0 Hz").
std::optional<unit> unit_of(const std::vector<token>& t, std::size_t i, bool* joined) {
  auto number_at = [&](std::size_t k) { return k < t.size() && t[k].kind == token_kind::number; };
  if (const std::optional<unit> u = unit_at(t, i + 1)) {
    *joined = links(t, i + 2) && number_at(i + 3);
    return u;
  }
  if (!links(t, i + 1) || !number_at(i + 2)) return std::nullopt;
  *joined = true;
  bool next = false;
  return unit_of(t, i + 2, &next);
}

// The marker that the words from i name, and how many tokens it takes ("high-pass" is three).
struct marker {
  item_kind kind;
  std::size_t length;
};

std::optional<marker> marker_at(const std::vector<token>& t, std::size_t i) {
  // Two words, with or without a hyphen between.
  const std::size_t second =
      i + 1 < t.size() && t[i + 1].kind == token_kind::connector ? i + 2 : i + 1;
  const std::size_t both = second - i + 1;
  if (is_word(t, i, "high") && is_word(t, second, "pass")) return marker{item_kind::high, both};
  if (is_word(t, i, "low") && is_word(t, second, "cut")) return marker{item_kind::high, both};
  if (is_word(t, i, "low") && is_word(t, second, "pass")) return marker{item_kind::low, both};
  if (is_word(t, i, "high") && is_word(t, second, "cut")) return marker{item_kind::low, both};
  if (is_word(t, i, "band") && is_word(t, second, "pass")) return marker{item_kind::band, both};
  if (is_word(t, i, "pass") && is_word(t, second, "band")) return marker{item_kind::band, both};
  if (is_word(t, i, "no") && i + 1 < t.size() && t[i + 1].kind == token_kind::word &&
      t[i + 1].text.substr(0, 6) == "filter")
    return marker{item_kind::none, 2};
  if (is_word(t, i, "not") && is_word(t, i + 1, "filtered")) return marker{item_kind::none, 2};
  struct one {
    const char* word;
    item_kind kind;
  };
  static constexpr one words[] = {
      {"highpass", item_kind::high}, {"hp", item_kind::high},     {"hpf", item_kind::high},
      {"fchp", item_kind::high},     {"fhp", item_kind::high},    {"hpc", item_kind::high},
      {"fclp", item_kind::low},      {"flp", item_kind::low},     {"lpc", item_kind::low},
      {"passband", item_kind::band}, {"lowcut", item_kind::high}, {"lowpass", item_kind::low},
      {"lp", item_kind::low},        {"lpf", item_kind::low},     {"highcut", item_kind::low},
      {"bandpass", item_kind::band}, {"bp", item_kind::band},     {"bpf", item_kind::band},
      {"corners", item_kind::band},  {"none", item_kind::none},   {"unfiltered", item_kind::none},
  };
  for (const one& w : words)
    if (is_word(t, i, w.word)) return marker{w.kind, 1};
  return std::nullopt;
}

std::vector<item> items_of(const std::vector<token>& t) {
  std::vector<item> out;
  bool in_range = false;  // the number before started a range
  for (std::size_t i = 0; i < t.size();) {
    if (t[i].kind == token_kind::number) {
      bool joined = false;
      const std::optional<unit> u = unit_of(t, i, &joined);
      // A period counts only as an end of a pass band in periods ("0.04-10.0 s"): alone,
      // "high-pass 20 s" could as well be a duration, and is not guessed at.
      if (u && (!u->period || joined || in_range)) {
        const double v = t[i].value * u->scale;
        out.push_back({item_kind::number, u->period ? 1.0 / v : v, joined});
      }
      in_range = u && joined;
      ++i;
    } else if (const std::optional<marker> m = marker_at(t, i)) {
      out.push_back({m->kind, 0.0, false});
      in_range = false;
      i += m->length;
    } else {
      ++i;
    }
  }
  return out;
}

bool is_value(const item& x) { return x.kind == item_kind::number || x.kind == item_kind::none; }
bool is_side(const item& x) { return x.kind == item_kind::high || x.kind == item_kind::low; }
bool is_number(const item& x) { return x.kind == item_kind::number; }

// The lengths of the groups that can start at i: a side marker and a value either way round (2),
// a range of two numbers alone (2), a band marker before or after two numbers (3).
bool group_of_two(const std::vector<item>& v, std::size_t i) {
  if (i + 2 > v.size()) return false;
  const item &a = v[i], &b = v[i + 1];
  return (is_value(a) && is_side(b)) || (is_side(a) && is_value(b)) ||
         (is_number(a) && is_number(b) && a.joined);
}
bool group_of_three(const std::vector<item>& v, std::size_t i) {
  if (i + 3 > v.size()) return false;
  return (v[i].kind == item_kind::band && is_number(v[i + 1]) && is_number(v[i + 2])) ||
         (is_number(v[i]) && is_number(v[i + 1]) && v[i + 2].kind == item_kind::band);
}

// The corners that one group names.
struct sides {
  std::optional<double> high, low;
  int high_named = 0, low_named = 0;  // counts, a "none" included
};

bool take(const std::vector<item>& v, std::size_t i, std::size_t length, sides* s) {
  if (length == 2 && !(is_number(v[i]) && is_number(v[i + 1]))) {
    const item& side = is_side(v[i]) ? v[i] : v[i + 1];
    const item& value = is_side(v[i]) ? v[i + 1] : v[i];
    std::optional<double> corner;
    if (value.kind == item_kind::number) corner = value.value;
    if (side.kind == item_kind::high) {
      s->high = corner;
      ++s->high_named;
    } else {
      s->low = corner;
      ++s->low_named;
    }
    return true;
  }
  // Two numbers of a range, with or without a band marker: the lower is the high-pass corner.
  const std::size_t first = v[i].kind == item_kind::band ? i + 1 : i;
  const double a = v[first].value, b = v[first + 1].value;
  if (a == b) return false;
  s->high = a < b ? a : b;
  s->low = a < b ? b : a;
  ++s->high_named;
  ++s->low_named;
  return true;
}

}  // namespace

band usable_band(std::string_view filtering_line) {
  const std::string text = folded(filtering_line);
  const std::vector<item> v = items_of(tokens_of(text));
  band b;
  if (v.empty()) return b;
  if (v.size() == 1 && v[0].kind == item_kind::none) {
    b.kind = band_kind::unfiltered;
    return b;
  }
  // Ways to pair up the items from each position on (2 stands for "more than one").
  const std::size_t n = v.size();
  std::vector<int> ways(n + 1, 0);
  ways[n] = 1;
  for (std::size_t i = n; i-- > 0;) {
    int w = 0;
    if (group_of_two(v, i)) w += ways[i + 2];
    if (group_of_three(v, i)) w += ways[i + 3];
    ways[i] = w > 1 ? 2 : w;
  }
  if (ways[0] != 1) return b;
  sides s;
  for (std::size_t i = 0; i < n;) {
    const std::size_t length = group_of_two(v, i) && ways[i + 2] == 1 ? 2 : 3;
    if (!take(v, i, length, &s)) return b;
    i += length;
  }
  if (s.high_named > 1 || s.low_named > 1) return b;
  auto corner = [](const std::optional<double>& c) {
    return !c || (std::isfinite(*c) && *c > 0.0);
  };
  if (!corner(s.high) || !corner(s.low)) return b;
  if (s.high && s.low && !(*s.high < *s.low)) return b;
  b.kind = s.high || s.low ? band_kind::filtered : band_kind::unfiltered;
  b.high_pass_hz = s.high;
  b.low_pass_hz = s.low;
  return b;
}

}  // namespace motion
