// The plain-words explanations of failures.
#include "viewer/explain.h"

#include "frame/units.h"
#include "viewer/text.h"

namespace viewer {

namespace {

// Gives the noun phrase for a file's role, which what_is_wrong puts inside its sentences for
// folder, read and write trouble. The return after the switch is reached only for a role value
// outside the enumerators.
const char* what_it_is(file_role role) {
  switch (role) {
    case file_role::list: return "the list of record files";
    case file_role::record: return "the record file";
    case file_role::picture: return "the picture";
    case file_role::page: return "the page";
    case file_role::summary: return "the summary";
  }
  return "the file";
}

std::string what_is_wrong(trouble t, file_role role) {
  // Roles the viewer writes rather than reads. For folder trouble this chooses the ending: with
  // the page role it reads "the name is that of a folder, so the page cannot be written there".
  const bool written = role == file_role::picture || role == file_role::page ||
                       role == file_role::summary;
  switch (t) {
    case trouble::missing:
      // For the list role, missing means there is no flist.txt at all. For any other role it means
      // a name that flist.txt gives is absent from the folder.
      return role == file_role::list ? "there is no flist.txt in this folder, so there is nothing "
                                       "to draw and no page is written"
                                     : "the file is listed in flist.txt but is not in the folder";
    case trouble::directory:
      return std::string("the name is that of a folder, so ") + what_it_is(role) +
             (written ? " cannot be written there" : " cannot be read");
    case trouble::invalid_name:
      return "the name cannot be used as a file name on this system";
    case trouble::ends_early:
      return role == file_role::list
                 ? "the list ends in the middle of a line"
                 : "the file ends before the record does: it is shorter than the counts in its "
                   "header say, or it is not a record file of its kind";
    case trouble::bad_character:
      return "a number field holds a character that no number has (the report quotes the line)";
    case trouble::out_of_range:
      return "a number in the file is too large for the records' numbers";
    case trouble::cannot_read:
      return std::string("the system would not let ") + what_it_is(role) +
             " be opened or read (the report gives its reason)";
    case trouble::cannot_write:
      return std::string("the system would not let ") + what_it_is(role) +
             " be written (the report gives its reason)";
    case trouble::out_of_memory: {
      // A line past the bound is reported as memory that ran out: say both, with the bound.
      const std::string bound = std::to_string(frame::max_line_length >> 20) + " MiB";
      if (role == file_role::list)
        return "a line of the list is longer than " + bound +
               ", far past any file name, or memory ran out";
      return "there was not enough memory to hold the record, or a line of it is longer than " +
             bound + ", far past any record's line";
    }
  }
  // Reached only for a trouble value outside the enumerators.
  return "it could not be handled";
}

}  // namespace

// Each name spells its enumerator, so the text stays the same for programs that parse it.
// "unknown" covers any other value.
std::string_view trouble_name(trouble t) {
  switch (t) {
    case trouble::missing: return "missing";
    case trouble::directory: return "directory";
    case trouble::invalid_name: return "invalid_name";
    case trouble::ends_early: return "ends_early";
    case trouble::bad_character: return "bad_character";
    case trouble::out_of_range: return "out_of_range";
    case trouble::cannot_read: return "cannot_read";
    case trouble::cannot_write: return "cannot_write";
    case trouble::out_of_memory: return "out_of_memory";
  }
  return "unknown";
}

std::string explain_failure(std::string_view file, int status, trouble t, file_role role,
                            bool going_on) {
  // The name is trimmed and passed through from_file_name before the colon and the plain-words
  // reason.
  std::string out = from_file_name(trimmed(file));
  out += ": ";
  out += what_is_wrong(t, role);
  // The clause is added only for the record and picture roles. A list, page or summary failure
  // never gets it, even with going_on true.
  if (going_on && (role == file_role::record || role == file_role::picture))
    out += "; the run goes on with the next file";
  // The status always comes last. If the name is unchanged by trimming, ("short.v2a", 12,
  // ends_early, record) gives "short.v2a: the file ends before ... its kind; the run goes on with
  // the next file (status 12)."
  out += " (status " + std::to_string(status) + ").";
  return out;
}

}  // namespace viewer
