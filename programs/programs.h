// The four programs as the driver runs them: texts, kinds, statement numbers and per-file steps,
// defined once for the programs, the tests, the fuzz targets and the Python package.
#pragma once

#include <string_view>

#include "frame/driver.h"

namespace programs {

const frame::main_program& tresk1();
const frame::main_program& tresk2();
const frame::main_program& tresk3();
const frame::main_program& treskview();

// By name ("Tresk1" ... "Treskview"), or null.
const frame::main_program* by_name(std::string_view name);

}  // namespace programs
