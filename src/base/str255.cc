/*
 * Edits a counted byte string in place, or a copy of it, within 255 bytes.
 */
#include "base/str255.h"

void Str255::Insert(int index, char c) {
  if (index < 0 || index > len_) return;
  // In a full text the shift starts at index 254, overwriting the last byte; for index 255 neither
  // the loop nor the store runs.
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

Str255 Left(const Str255& text, int n) {
  Str255 out = text;
  out.Truncate(n);
  return out;
}

Str255 UpperCase(const Str255& text) {
  Str255 out = text;
  for (int i = 0; i < out.size(); ++i) {
    if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 32);
  }
  return out;
}
