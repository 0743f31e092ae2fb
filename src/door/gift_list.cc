#include "door/gift_list.h"

#include "support/helpers.h"
#include "support/text_file.h"

namespace {

constexpr const char* kNotUsed = "Not Used";

// A list of a new day before anyone is served: what a reset gives.
void ResetForToday(const Str255& date, GiftList& list) {
  list[1] = date;
  list[2] = kNotUsed;
  for (int i = 3; i <= GiftList::kCount; ++i) list[i] = "0";
}

}  // namespace

int NamesInList(const GiftList& list) {
  int names = 0;
  for (int i = 2; i <= GiftList::kCount; ++i)
    names += list[i] != kNotUsed && list[i] != "0";
  return names;
}

void ResetForNewDay(const Date& today, GiftList& list) {
  const Str255 date = LongDateString(today);
  // In memory only; the file keeps its old day until someone is served.
  if (list[1] != date) ResetForToday(date, list);
}

FileHandle LockGiftList(FileSystem& fs) {
  // The directory, not the list: the list is replaced by a new file at each
  // rewrite, and may not exist yet. No lock file is left behind.
  return LockFile(fs, ".", site::kGiftListLock);
}

void LoadGiftList(FileSystem& fs, const Date& today, GiftList& list) {
  if (FileExists(fs, kGiftListFile, site::kGiftListCheck)) {
    ReadLines(fs, kGiftListFile, list, site::kGiftListRead);
  } else {
    list[1] = LongDateString(today);
    for (int i = 2; i <= GiftList::kCount; ++i) list[i] = kNotUsed;
    WriteLines(fs, kGiftListFile, list, site::kGiftListCreate);
    // A new list is read back without its last line, which stands as "0",
    // as on a list reset for the day.
    ReadLines(fs, kGiftListFile, list.lines, GiftList::kCount - 1,
              site::kGiftListReadBack);
    list[GiftList::kCount] = "0";
  }
  ResetForNewDay(today, list);
}

void RecordRecipient(FileSystem& fs, const Date& today, GiftList& list,
                     const Str255& name) {
  for (int i = GiftList::kCount; i > 2; --i) list[i] = list[i - 1];
  list[2] = name;
  list[1] = LongDateString(today);
  WriteLines(fs, kGiftListFile, list, site::kGiftListWrite);
}
