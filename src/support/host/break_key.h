#ifndef NATALBOX_SUPPORT_HOST_BREAK_KEY_H_
#define NATALBOX_SUPPORT_HOST_BREAK_KEY_H_

// The interrupt signal is the break key from the program's start on: it
// only sets a flag, read at the next console operation.
void InstallBreakKey();
void NoteBreak();
// Whether the break key was pressed since the last call.
bool TakeBreak();

#endif  // NATALBOX_SUPPORT_HOST_BREAK_KEY_H_
