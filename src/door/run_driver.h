#ifndef NATALBOX_DOOR_RUN_DRIVER_H_
#define NATALBOX_DOOR_RUN_DRIVER_H_

// The program: the "/C" dispatch, then the editor or the door run.
[[noreturn]] void NatalboxMain(int argc, const char* const* argv);

#endif  // NATALBOX_DOOR_RUN_DRIVER_H_
