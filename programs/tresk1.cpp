// Tresk1: Volume-1 record files (raw accelerations) to CSV.
#include "frame/driver.h"
#include "frame/platform.h"
#include "programs/programs.h"

int main() {
  frame::platform::init();
  frame::run_main(programs::tresk1());
}
