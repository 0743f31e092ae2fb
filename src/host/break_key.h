#ifndef NATALBOX_HOST_BREAK_KEY_H_
#define NATALBOX_HOST_BREAK_KEY_H_

// The interrupt signal is the break key from the program's start on: it
// only sets a flag, read at the next console operation.
void InstallBreakKey();
// From here on the break key is ignored, one already pending included.
void IgnoreBreakKey();
void NoteBreak();
// Whether a break waits to be taken, leaving it there.
bool BreakPending();
// Whether the break key was pressed since the last call.
bool TakeBreak();

#endif  // NATALBOX_HOST_BREAK_KEY_H_
