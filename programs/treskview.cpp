// Treskview: a picture of every record file listed in flist.txt, and one page for the folder.
#include "frame/driver.h"
#include "frame/platform.h"
#include "programs/arguments.h"
#include "programs/programs.h"

int main(int argc, char** argv) {
  frame::platform::init();
  programs::answer_arguments(programs::treskview(), argc, argv);
  frame::run_main(programs::treskview());
}
