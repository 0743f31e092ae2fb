#ifndef NATALBOX_DOOR_GIFT_LIST_H_
#define NATALBOX_DOOR_GIFT_LIST_H_

#include "door/run_state.h"
#include "host/clock.h"
#include "host/file_system.h"
#include "support/text_file.h"

// In the door's own directory.
constexpr const char* kGiftListFile = "natalbox.dat";

// The names a list holds, its placeholders not counted.
int NamesInList(const GiftList& list);
// A list of another day goes on as a new one, in memory only.
void ResetForNewDay(const Date& today, GiftList& list);

// Nodes that share the door's directory take turns with the list, from
// loading it to rewriting it; a node that waits past the lock's bound goes
// on without it.
FileHandle LockGiftList(FileSystem& fs);
// Loads "natalbox.dat", creating it when missing; a list of another day is
// reset in memory only.
void LoadGiftList(FileSystem& fs, const Date& today, GiftList& list);
// Puts the caller first and rewrites the file under today's date.
void RecordRecipient(FileSystem& fs, const Date& today, GiftList& list,
                     const Str255& name);

#endif  // NATALBOX_DOOR_GIFT_LIST_H_
