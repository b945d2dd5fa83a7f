// Tresk3: Volume-3 record files (response spectra) to CSV.
#include "frame/driver.h"
#include "frame/platform.h"
#include "programs/arguments.h"
#include "programs/programs.h"

int main(int argc, char** argv) {
  frame::platform::init();
  programs::answer_arguments(programs::tresk3(), argc, argv);
  frame::run_main(programs::tresk3());
}
