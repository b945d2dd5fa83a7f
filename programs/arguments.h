// The programs' command line: --help and --version answered, every other argument ignored.
#pragma once

#include <string>

#include "frame/driver.h"

namespace programs {

// What the command line asks for: the text to write and stop with status 0, or
// an empty text when the program runs as it always has. --help and -h (and /?
// on Windows) give the usage, --version the name and version; the first of
// them decides. Any other argument is ignored: batch files may pass some.
std::string reply_to_arguments(const frame::program& p, int argc, const char* const* argv);

// The reply written to standard output and the process ended with status 0,
// before anything else happens; returns when there is nothing to reply.
void answer_arguments(const frame::program& p, int argc, const char* const* argv);

}  // namespace programs
