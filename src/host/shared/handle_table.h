#ifndef NATALBOX_HOST_SHARED_HANDLE_TABLE_H_
#define NATALBOX_HOST_SHARED_HANDLE_TABLE_H_

// A host file system's open files; a handle is the index of its entry.
// Entries are left unset but for their `in_use` marks, which the signal
// handlers read: zeroing the paths would cost more than the rest of a
// run's start.
template <typename Entry, int kSize>
class HandleTable {
 public:
  HandleTable() {
    for (Entry& e : entries_) e.in_use = false;
  }

  // A free entry marked in use, the rest of it for the caller to set; -1
  // when every one is taken.
  int Take() {
    for (int h = 0; h < kSize; ++h) {
      if (!entries_[h].in_use) {
        entries_[h].in_use = true;
        return h;
      }
    }
    return -1;
  }

  // The entry in use a handle names; null for any other handle.
  Entry* Get(int handle) {
    if (handle < 0 || handle >= kSize || !entries_[handle].in_use)
      return nullptr;
    return &entries_[handle];
  }

  Entry& operator[](int handle) { return entries_[handle]; }
  const Entry* begin() const { return entries_; }
  const Entry* end() const { return entries_ + kSize; }

 private:
  Entry entries_[kSize];
};

#endif  // NATALBOX_HOST_SHARED_HANDLE_TABLE_H_
