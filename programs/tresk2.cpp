// Tresk2: Volume-2 record files (accelerations, velocities, displacements) to CSV.
#include "frame/driver.h"
#include "frame/platform.h"
#include "programs/programs.h"

int main() {
  frame::platform::init();
  frame::run_main(programs::tresk2());
}
