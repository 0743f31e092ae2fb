#include "base/str255.h"

void Str255::Insert(int index, char c) {
  if (index < 0 || index > len_) return;
  int end = len_ < kCapacity ? len_ : kCapacity - 1;
  for (int i = end; i > index; --i) bytes_[i] = bytes_[i - 1];
  if (index < kCapacity) bytes_[index] = c;
  if (len_ < kCapacity) ++len_;
}

void Str255::Erase(int index) {
  if (index < 0 || index >= len_) return;
  for (int i = index; i + 1 < len_; ++i) bytes_[i] = bytes_[i + 1];
  --len_;
}
