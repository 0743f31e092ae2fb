#ifndef NATALBOX_DOOR_GIFT_LIST_H_
#define NATALBOX_DOOR_GIFT_LIST_H_

#include "door/door_sites.h"
#include "door/run_state.h"
#include "host/clock.h"
#include "host/file_system.h"
#include "support/text_file.h"

// In the door's own directory.
constexpr const char* kGiftListFile = "natalbox.dat";

// The names a list holds, its placeholders not counted.
int NamesInList(const GiftList& list);

// Nodes that share the door's directory take turns with the list, from
// loading it to rewriting it; a node that waits past the lock's bound goes
// on without it.
FileHandle LockGiftList(FileSystem& fs);
// Loads "natalbox.dat", creating it when missing; a list of another day is
// reset in memory only.
void LoadGiftList(FileSystem& fs, const Date& today, GiftList& list);
// A list dated other than `date` (today's long form) becomes today's with
// no one served yet.
void KeepForToday(const Str255& date, GiftList& list);
// The caller first, under today's date; the oldest of six names drops off.
void PutFirst(const Date& today, GiftList& list, const Str255& name);
// Puts the caller first and rewrites the file under today's date.
void RecordRecipient(FileSystem& fs, const Date& today, GiftList& list,
                     const Str255& name);
// Whether "natalbox.dat" holds `list` line for line.
bool ListHolds(FileSystem& fs, const GiftList& list);

#endif  // NATALBOX_DOOR_GIFT_LIST_H_
