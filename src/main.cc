#include "door/run_driver.h"

int main(int argc, char** argv) { NatalboxMain(argc, argv); }
