#include "door/gift_list.h"

#include "support/date_text.h"
#include "support/dos_path.h"
#include "support/text_file.h"

namespace {

constexpr const char* kNotUsed = "Not Used";

}  // namespace

int NamesInList(const GiftList& list) {
  int names = 0;
  for (int n = 2; n <= GiftList::kCount; ++n)
    names += list[n] != kNotUsed && list[n] != "0";
  return names;
}

FileHandle LockGiftList(FileSystem& fs) {
  // The directory, not the list: the list is replaced by a new file at each
  // rewrite, and may not exist yet. No lock file is left behind.
  return LockFile(fs, ".", site::kGiftListLock);
}

void LoadGiftList(FileSystem& fs, const Date& today, GiftList& list) {
  const Str255 date = LongDateString(today);
  if (FileExists(fs, kGiftListFile, site::kGiftListCheck)) {
    ReadLines(fs, kGiftListFile, list, site::kGiftListRead);
  } else {
    list[1] = date;
    for (int i = 2; i <= GiftList::kCount; ++i) list[i] = kNotUsed;
    WriteLines(fs, kGiftListFile, list, site::kGiftListCreate);
    // A new list is read back without its last line, which stands as "0",
    // as on a list reset for the day.
    LineFile<GiftList::kCount - 1> read_back;
    ReadLines(fs, kGiftListFile, read_back, site::kGiftListReadBack);
    for (int n = 1; n <= read_back.kCount; ++n) list[n] = read_back[n];
    list[GiftList::kCount] = "0";
  }
  // In memory only; the file keeps its old day until someone is served.
  KeepForToday(date, list);
}

void KeepForToday(const Str255& date, GiftList& list) {
  if (list[1] == date) return;
  list[1] = date;
  list[2] = kNotUsed;
  for (int n = 3; n <= GiftList::kCount; ++n) list[n] = "0";
}

void PutFirst(const Date& today, GiftList& list, const Str255& name) {
  for (int n = GiftList::kCount; n > 2; --n) list[n] = list[n - 1];
  list[2] = name;
  list[1] = LongDateString(today);
}

void RecordRecipient(FileSystem& fs, const Date& today, GiftList& list,
                     const Str255& name) {
  PutFirst(today, list, name);
  WriteLines(fs, kGiftListFile, list, site::kGiftListWrite);
}

bool ListHolds(FileSystem& fs, const GiftList& list) {
  GiftList file;
  ReadLines(fs, kGiftListFile, file, site::kGiftListRead);
  for (int n = 1; n <= GiftList::kCount; ++n) {
    if (file[n] != list[n]) return false;
  }
  return true;
}
