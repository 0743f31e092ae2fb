#include <signal.h>

#include "door/run_driver.h"

int main(int argc, char** argv) {
  // A reader of standard output that went away makes a failed write with
  // its code, not a death by signal.
  signal(SIGPIPE, SIG_IGN);
  NatalboxMain(argc, argv);
}
