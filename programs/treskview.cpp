// Treskview: a picture of every record file listed in flist.txt, and one page for the folder.
#include "frame/driver.h"
#include "frame/platform.h"
#include "programs/programs.h"

int main() {
  frame::platform::init();
  frame::run_main(programs::treskview());
}
