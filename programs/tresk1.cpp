// Tresk1: Volume-1 record files (raw accelerations) to CSV.
#include "frame/driver.h"
#include "frame/platform.h"
#include "programs/arguments.h"
#include "programs/programs.h"

int main(int argc, char** argv) {
  frame::platform::init();
  programs::answer_arguments(programs::tresk1(), argc, argv);
  frame::run_main(programs::tresk1());
}
