// What stopped a file, in Treskview's own plain words: for its standard error and the page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace viewer {

enum class trouble : std::uint8_t {
  missing,         // no such file
  directory,       // the name is a folder's
  invalid_name,    // not usable as a file name
  ends_early,      // the file ends before its counts say the record does
  bad_character,   // a number field holds a character no number has
  out_of_range,    // a value too large for the records' numbers
  cannot_read,     // the system refused to open or read it
  cannot_write,    // the system refused to create or write it
  out_of_memory,
};

// Which file it was, by what Treskview does with it.
enum class file_role : std::uint8_t { list, record, picture, page, summary };

// A short stable name of the trouble, for programs that read it ("ends_early").
std::string_view trouble_name(trouble t);

// One line, without a line end: the file's name, what is wrong with it and what it means for the
// run, and the status. Example: "short.v2a: the file ends before the record does ... (status 12)".
// `going_on`: a record's or picture's line says the run goes on with the next file.
std::string explain_failure(std::string_view file, int status, trouble t, file_role role,
                            bool going_on = true);

}  // namespace viewer
