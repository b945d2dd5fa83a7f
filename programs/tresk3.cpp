// Tresk3: Volume-3 record files (response spectra) to CSV.
#include "frame/driver.h"
#include "frame/platform.h"
#include "programs/programs.h"

int main() {
  frame::platform::init();
  frame::run_main(programs::tresk3());
}
