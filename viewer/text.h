// Text for SVG and HTML: escaping what comes from record files, and numbers written for people.
#pragma once

#include <charconv>
#include <string>
#include <string_view>

namespace viewer {

// Text from a record file (or a report quoting one) as UTF-8. Record files are
// 8-bit text of no declared encoding: bytes past ASCII are taken as Latin-1,
// and control characters XML cannot hold become U+FFFD, so any bytes give a
// well-formed document. Every such text passes here before it is shown.
std::string from_record(std::string_view bytes);

// A file's name, or plain words that name one, as UTF-8: names are the file system's, read by
// the platform layer (UTF-8 where names are; the ANSI code page's on Windows, converted), and
// control characters become U+FFFD as in from_record.
std::string from_file_name(std::string_view bytes);

// Appends UTF-8 text as XML character data or attribute value.
void append_escaped(std::string& out, std::string_view text);
std::string escaped(std::string_view text);

// Without trailing blanks; leading and inner blanks stay.
std::string_view trimmed(std::string_view text);

// Every number the viewer writes passes here, as printf writes it in the C locale whatever locale
// the process has (a caller in the same process may have set a decimal comma): fixed is "%.*f",
// scientific "%.*e", general "%.*g".
std::string printed(double v, std::chars_format form, int precision);

// A measured value with five significant digits, trailing zeros dropped, no
// exponent from 1e-4 to 1e9 ("1234.5", "0.0123", "-3000"); "-0" never shows.
std::string value_text(double v);
// Fixed decimals ("12.350" for 3).
std::string fixed_text(double v, int decimals);
// The same with the typographic minus sign, for labels in pictures.
std::string with_minus_sign(std::string text);

// Coordinates in pixels: one decimal, appended without allocating.
void append_px(std::string& out, double v);

}  // namespace viewer
