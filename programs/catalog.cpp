// The programs by name, for callers that choose one at run time.
#include "programs/programs.h"

namespace programs {

const frame::main_program* by_name(std::string_view name) {
  if (name == "Tresk1") return &tresk1();
  if (name == "Tresk2") return &tresk2();
  if (name == "Tresk3") return &tresk3();
  if (name == "Treskview") return &treskview();
  return nullptr;
}

}  // namespace programs
