// The vertical and the horizontals of a record, by name.
#include "viewer/components.h"

#include <cmath>

#include "viewer/labels.h"
#include "viewer/text.h"

namespace viewer {

namespace {

// Finds a record's vertical and its two horizontals from component names. key_of reduces each name
// to upper-case letters and digits, and named_vertical and named_azimuth read only that key.
// horizontals_of requires exactly one vertical, then takes the remaining components in record
// order as the horizontals. Their keys must differ and, where both give azimuths, they must be at
// right angles. Otherwise it fills why, naming the components.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }

// The name's letters and digits, upper case: "hn.z" and "HNZ " read alike.
std::string key_of(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (is_letter(c) || is_digit(c)) key += c;
  }
  return key;
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!is_digit(c)) return false;
  return true;
}

int number_of(std::string_view digits) {
  int v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  return v;
}

std::string degrees_text(double a) { return value_text(a); }

}  // namespace

bool named_vertical(std::string_view name) {
  const std::string key = key_of(name);
  if (key.empty()) return false;
  for (const char* v : {"UP", "U", "UD", "DOWN", "DN", "V", "VT", "VER", "VRT", "VERT", "Z"})
    if (key == v) return true;
  // Any key ending in Z counts, so 00BHZ is a vertical.
  return key.back() == 'Z';
}

std::optional<double> named_azimuth(std::string_view name) {
  const std::string key = key_of(name);
  const std::size_t n = key.size();
  if (n == 0) return std::nullopt;
  // A compass bearing: N or S, degrees towards E or W.
  if (n >= 3 && n <= 4 && (key[0] == 'N' || key[0] == 'S') &&
      (key[n - 1] == 'E' || key[n - 1] == 'W') && all_digits(key.substr(1, n - 2))) {
    // Examples: N15E gives 15, N15W gives 345, S75E gives 105 and S15W gives 195. N0W gives 360,
    // which % maps to 0.
    const int d = number_of(key.substr(1, n - 2));
    if (d > 90) return std::nullopt;
    const bool north = key[0] == 'N', east = key[n - 1] == 'E';
    const int azimuth = north ? (east ? d : 360 - d) : (east ? 180 - d : 180 + d);
    return static_cast<double>(azimuth % 360);
  }
  if (n <= 3 && all_digits(key)) {
    const int d = number_of(key);
    if (d > 360) return std::nullopt;
    // 360 maps to 0; 361 and above were rejected just before.
    return static_cast<double>(d % 360);
  }
  struct named {
    const char* key;
    double azimuth;
  };
  static constexpr named cardinal[] = {{"N", 0},  {"E", 90}, {"S", 180}, {"W", 270},
                                       {"NS", 0}, {"SN", 0}, {"EW", 90}, {"WE", 90}};
  for (const named& c : cardinal)
    if (key == c.key) return c.azimuth;
  // A channel code: band and instrument letters, then the orientation (a location code of digits
  // may come first).
  std::size_t letters = n;
  while (letters > 0 && is_letter(key[letters - 1])) --letters;
  // Needs exactly three trailing letters with only digits before them. For example, 00HNE gives 90
  // and HNN gives 0. A single N or E was already matched by the cardinal table.
  if (n - letters == 3 && (letters == 0 || all_digits(key.substr(0, letters)))) {
    if (key[n - 1] == 'N') return 0.0;
    if (key[n - 1] == 'E') return 90.0;
  }
  return std::nullopt;
}

horizontal_pair horizontals_of(const std::array<std::string, components>& names) {
  horizontal_pair p;
  std::string listed;
  std::size_t verticals = 0;
  for (std::size_t i = 0; i < components; ++i) {
    // listed is kept only for the why message.
    listed += (i > 0 ? ", " : "") + display_name(names[i], static_cast<int>(i) + 1);
    if (named_vertical(names[i])) {
      ++verticals;
      p.vertical = i;
    }
  }
  if (verticals != 1) {
    p.vertical.reset();
    p.why = verticals == 0 ? "no component is named as a vertical (" + listed + ")"
                           : "more than one component is named as a vertical (" + listed + ")";
    return p;
  }
  std::size_t h[2], k = 0;
  for (std::size_t i = 0; i < components; ++i)
    if (i != *p.vertical) h[k++] = i;
  const std::string a = display_name(names[h[0]], static_cast<int>(h[0]) + 1);
  const std::string b = display_name(names[h[1]], static_cast<int>(h[1]) + 1);
  // Keys are compared, so "HN.E" and "hne" count as the same name.
  if (key_of(names[h[0]]) == key_of(names[h[1]])) {
    p.why = "both horizontals are named " + a;
    return p;
  }
  const std::optional<double> za = named_azimuth(names[h[0]]), zb = named_azimuth(names[h[1]]);
  if (za && zb) {
    // For example, 0 and 270 differ by 270, which fmod reduces to 90, so the pair passes. 0 and
    // 180 reduce to 0 and fail.
    const double apart = std::fmod(std::fabs(*za - *zb), 180.0);
    if (std::fabs(apart - 90.0) > 0.5) {
      p.why = a + " and " + b + " are not at right angles (azimuths " + degrees_text(*za) +
              " and " + degrees_text(*zb) + " degrees)";
      return p;
    }
  }
  p.found = true;
  p.first = h[0];
  p.second = h[1];
  return p;
}

}  // namespace viewer
