// Tresk2: Volume-2 record files (accelerations, velocities, displacements) to CSV.
#include "frame/driver.h"
#include "frame/platform.h"
#include "programs/arguments.h"
#include "programs/programs.h"

int main(int argc, char** argv) {
  frame::platform::init();
  programs::answer_arguments(programs::tresk2(), argc, argv);
  frame::run_main(programs::tresk2());
}
