#include "door/gift_list.h"

#include "support/helpers.h"
#include "support/text_file.h"

namespace {

constexpr const char* kListFile = "natalbox.dat";
constexpr const char* kNotUsed = "Not Used";

// A list of a new day before anyone is served: what a reset gives.
void ResetForToday(GiftList& list) {
  list[1] = LongDateString();
  list[2] = kNotUsed;
  for (int i = 3; i <= GiftList::kCount; ++i) list[i] = "0";
}

}  // namespace

void LoadGiftList(GiftList& list) {
  if (!FileExists(kListFile)) {
    list[1] = LongDateString();
    for (int i = 2; i <= GiftList::kCount; ++i) list[i] = kNotUsed;
    WriteLines(kListFile, list, site::kGiftListCreate);
  }
  // Also right after creating it: the run works on what the file holds.
  ReadLines(kListFile, list, site::kGiftListRead);
  // In memory only; the file keeps its old day until someone is served.
  if (list[1] != LongDateString()) ResetForToday(list);
}

void RecordRecipient(GiftList& list, const Str255& name) {
  for (int i = GiftList::kCount; i > 2; --i) list[i] = list[i - 1];
  list[2] = name;
  list[1] = LongDateString();
  WriteLines(kListFile, list, site::kGiftListWrite);
}
