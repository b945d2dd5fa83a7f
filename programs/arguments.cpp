// The programs' command line: the usage and version texts, and the one place that reads arguments.
#include "programs/arguments.h"

#include <string_view>

#include "frame/platform.h"

#ifndef TRESK_VERSION
#error "TRESK_VERSION comes from the project's version in CMake"
#endif

namespace programs {
namespace {

#ifdef _WIN32
// Windows users ask with /?, as its own commands are asked.
constexpr bool windows = true;
constexpr std::string_view help_words = "--help | -h | /?";
constexpr std::string_view clears = "The console is cleared first.";
#else
constexpr bool windows = false;
constexpr std::string_view help_words = "--help | -h";
constexpr std::string_view clears = "On a terminal the screen is cleared first.";
#endif

struct about {
  std::string_view name;
  std::string_view what;  // the middle of the usage: what is read and written
  std::string_view man_page;
};

// Lines end in CR LF, as every line the programs write does.
constexpr about converters[] = {
    {"Tresk1",
     "Converts the Volume-1 record files (raw accelerations) named in flist.txt,\r\n"
     "in the current directory, to CSV files: a listed <stem>.v1a gives\r\n"
     "<stem>_V1A.csv beside it, replacing an older one. flist.txt holds one name\r\n"
     "a line; names ending in v1a or V1A are converted, other lines are skipped.\r\n",
     "tresk1"},
    {"Tresk2",
     "Converts the Volume-2 record files (accelerations, velocities,\r\n"
     "displacements) named in flist.txt, in the current directory, to CSV files:\r\n"
     "a listed <stem>.v2a gives <stem>_V2A.csv beside it, replacing an older one.\r\n"
     "flist.txt holds one name a line; names ending in v2a or V2A are converted,\r\n"
     "other lines are skipped.\r\n",
     "tresk2"},
    {"Tresk3",
     "Converts the Volume-3 record files (response spectra) named in flist.txt,\r\n"
     "in the current directory, to CSV files: a listed <stem>.v3a gives\r\n"
     "<stem>_V3A.csv beside it, replacing an older one. flist.txt holds one name\r\n"
     "a line; names ending in v3a or V3A are converted, other lines are skipped.\r\n",
     "tresk3"},
};

constexpr about viewer = {
    "Treskview",
    "Draws the record files named in flist.txt, in the current directory: a\r\n"
    "listed <stem>.v1a, .v2a or .v3a gives the picture <stem>_V1A.svg, _V2A.svg\r\n"
    "(and _V2A_psa.svg, its computed spectra) or _V3A.svg (and _V3A_log.svg)\r\n"
    "beside it, and the folder gets one page, Treskview.html, and a summary of\r\n"
    "its ground motion, Treskview.csv.\r\n"
    "flist.txt is read as Tresk1, Tresk2 and Tresk3 read it; no record file or\r\n"
    "CSV file is changed.\r\n",
    "treskview"};

const about& about_of(const frame::program& p) {
  for (const about& a : converters)
    if (a.name == p.name) return a;
  return viewer;
}

std::string usage(const frame::program& p) {
  const about& a = about_of(p);
  const bool draws = &a == &viewer;
  std::string text = "Usage: ";
  text.append(a.name).append(" [").append(help_words).append(" | --version]\r\n\r\n");
  text.append(a.what);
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
  if (windows)
    text.append("Manual: README.md, in the folder of this program.\r\n");
  else
    text.append("Manual: man ")
        .append(a.name)
        .append(" (docs/man/")
        .append(a.man_page)
        .append(".1 in the sources),\r\nand README.md (share/doc/tresk/ when installed).\r\n");
  return text;
}

}  // namespace

std::string reply_to_arguments(const frame::program& p, int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h" || (windows && arg == "/?")) return usage(p);
    if (arg == "--version") return std::string(about_of(p).name) + " " + TRESK_VERSION + "\r\n";
  }
  return {};
}

void answer_arguments(const frame::program& p, int argc, const char* const* argv) {
  const std::string reply = reply_to_arguments(p, argc, argv);
  if (reply.empty()) return;
  frame::platform::write_stdout(reply);
  frame::platform::exit_process(0);
}

}  // namespace programs
