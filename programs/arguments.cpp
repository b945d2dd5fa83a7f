// The programs' command line: the usage and version texts, and the one place that reads arguments.
#include "programs/arguments.h"

#include <cctype>
#include <string_view>

#include "frame/platform.h"
#include "programs/kinds.h"

#ifndef TRESK_VERSION
#error "TRESK_VERSION comes from the project's version in CMake"
#endif

namespace programs {
namespace {

#ifdef _WIN32
// Windows users ask with /?, as its own commands are asked.
constexpr bool windows = true;
// The alternatives as the usage's first line shows them; reply_to_arguments tests the same words
// on its own, so a new word must be added in both places.
constexpr std::string_view help_words = "--help | -h | /?";
// Added only to a converter's usage, just before the sentence that other arguments are ignored;
// Treskview's usage leaves it out.
constexpr std::string_view clears = "The console is cleared first.";
#else
// With windows false, reply_to_arguments does not test for /?, so /? is an ordinary argument and
// is ignored.
constexpr bool windows = false;
constexpr std::string_view help_words = "--help | -h";
constexpr std::string_view clears = "On a terminal the screen is cleared first.";
#endif

// The text cut into lines of at most 76 characters at blanks, each ended by CR LF, as every line
// the programs write is.
std::string wrapped(std::string_view text) {
  // A word is whatever lies between single blanks, so two blanks in a row give an empty word that
  // still adds a space. A word longer than 76 characters is written whole on a line of its own and
  // is never split.
  constexpr std::size_t width = 76;
  std::string out;
  std::size_t line = 0;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    // With 70 characters on the line, a 6-letter word needs 70 + 1 + 6 = 77 > 76 and starts a new
    // line, while a 5-letter word fits exactly at 76.
    if (line > 0 && line + 1 + word.size() > width) {
      out += "\r\n";
      line = 0;
    } else if (line > 0) {
      out += ' ';
      ++line;
    }
    out.append(word);
    line += word.size();
    // npos means the last word has been taken. Otherwise the text resumes after the blank, so a
    // trailing blank leaves an empty remainder and the loop ends.
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
  }
  // The last line ends with CR LF as well. An empty text gives just CR LF.
  return out + "\r\n";
}

// The kind a converter converts, from the kind table; null for Treskview, which draws them all.
const kind_traits* converted_by(const frame::program& p) {
  // Compares the program's name with each row's converter name. Treskview is the converter of no
  // row, so it gets null.
  for (const kind_traits& k : kinds)
    if (k.program == p.name) return &k;
  return nullptr;
}

// The middle of the usage: what is read and written, from the kind table.
std::string what_is_done(const frame::program& p) {
  std::string text;
  if (const kind_traits* k = converted_by(p)) {
    const frame::record_kind& f = *k->facts;
    text.append("Converts the ").append(k->title).append(" record files (").append(k->holds);
    text.append(") named in flist.txt, in the current directory, to CSV files: a listed <stem>");
    text.append(f.suffix).append(" gives <stem>").append(f.csv_suffix);
    text.append(" beside it, replacing an older one. flist.txt holds one name a line; names ");
    text.append("ending in ").append(f.endings.lower).append(" or ").append(f.endings.upper);
    text.append(" are converted, other lines are skipped.");
    return wrapped(text);
  }
  std::string suffixes, pictures, converters;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const kind_traits& k = kinds[i];
    // Joins the kinds as "a, b or c": nothing before the first, a comma before each middle one, "
    // or " before the last. With the three rows this gives "", ", " and then " or ".
    const std::string_view between = i == 0 ? "" : i + 1 < kinds.size() ? ", " : " or ";
    suffixes.append(between).append(k.facts->suffix);
    // Only the first picture gets "<stem>" in front of it; the later ones are read as endings of
    // that same stem.
    pictures.append(between).append(i == 0 ? "<stem>" : "").append(k.picture);
    if (!k.second_picture.empty()) {
      pictures.append(" (and ").append(k.second_picture).append(", ").append(k.second_shows);
      if (!k.third_picture.empty())
        pictures.append(", and ").append(k.third_picture).append(", ").append(k.third_shows);
      pictures.append(")");
    }
    // The same joining as above, with " and " before the last name.
    converters.append(i == 0 ? "" : i + 1 < kinds.size() ? ", " : " and ").append(k.program);
  }
  text.append(
      "Draws the record files named in flist.txt, in the current directory: a listed <stem>");
  text.append(suffixes).append(" gives the picture ").append(pictures);
  text.append(" beside it, and the folder gets one page, Treskview.html, and a summary of its ");
  text.append("ground motion, Treskview.csv. flist.txt is read as ").append(converters);
  text.append(" read it; no record file or CSV file is changed.");
  return wrapped(text);
}

std::string usage(const frame::program& p) {
  // A program with no row in the kind table gets the drawer's texts. This flag chooses the
  // screen-clearing note and the exit-status paragraph.
  const bool draws = converted_by(p) == nullptr;
  std::string text = "Usage: ";
  text.append(p.name).append(" [").append(help_words).append(" | --version]\r\n\r\n");
  text.append(what_is_done(p));
  if (!draws) text.append(clears).append(" ");
  text.append("Any other argument is ignored.\r\n\r\n");
  if (draws)
    text.append(
        "Exit status: 0 when every listed file was drawn; else that of the worst\r\n"
        "failure met (4, 8, 12 or 16), each reported on standard error.\r\n\r\n");
  else
    text.append(
        "Exit status: 0 when every listed file converted; 4, 8, 12 or 16 after\r\n"
        "the first failure, which is reported on standard error.\r\n\r\n");
  // The Windows package holds the README beside the programs; the others install manual pages.
  std::string man_page(p.name);
  // The cast to unsigned char keeps a negative char away from tolower, where it would be
  // undefined.
  for (char& c : man_page) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (windows)
    text.append("Manual: README.md, in the folder of this program.\r\n");
  else
    text.append("Manual: man ")
        .append(p.name)
        .append(" (docs/man/")
        .append(man_page)
        .append(".1 in the sources),\r\nand README.md (share/doc/tresk/ when installed).\r\n");
  return text;
}

}  // namespace

// Scanning starts at 1 because argv[0] is the program name. The first help or version word met
// decides, and the others are never looked at.
std::string reply_to_arguments(const frame::program& p, int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h" || (windows && arg == "/?")) return usage(p);
    // The name and version on a single line, ended by CR LF like every other line the programs
    // write.
    if (arg == "--version") return std::string(p.name) + " " + TRESK_VERSION + "\r\n";
  }
  // An empty text tells answer_arguments to return so the program runs normally.
  return {};
}

void answer_arguments(const frame::program& p, int argc, const char* const* argv) {
  const std::string reply = reply_to_arguments(p, argc, argv);
  // Nothing was asked for: the caller goes on with its work.
  if (reply.empty()) return;
  // The reply is written first, and then the process ends with status 0, so none of the program's
  // work starts.
  frame::platform::write_stdout(reply);
  frame::platform::exit_process(0);
}

}  // namespace programs
