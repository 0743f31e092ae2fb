#ifndef NATALBOX_BASE_STR255_H_
#define NATALBOX_BASE_STR255_H_

#include <cstdint>
#include <cstring>
#include <string_view>

// A byte string of at most 255 CP437 bytes. Every way of storing text into it
// cuts at 255 bytes; equality is length plus bytes, nothing folded or trimmed.
class Str255 {
 public:
  static constexpr int kCapacity = 255;

  constexpr Str255() = default;
  constexpr Str255(std::string_view text) { Assign(text); }  // NOLINT
  constexpr Str255(const char* text)
      : Str255(std::string_view(text)) {}  // NOLINT

  constexpr void Assign(std::string_view text) {
    len_ = 0;
    Append(text);
  }
  constexpr void Append(std::string_view text) {
    for (char c : text) {
      if (len_ == kCapacity) return;
      bytes_[len_++] = c;
    }
  }
  constexpr void Append(char c) { Append(std::string_view(&c, 1)); }
  constexpr void Clear() { len_ = 0; }
  // Drops bytes from the end; a larger length leaves the text as it is.
  constexpr void Truncate(int n) {
    if (n < 0) n = 0;
    if (n < len_) len_ = static_cast<uint8_t>(n);
  }
  // Inserts at the 0-based index, pushing out what passes the capacity.
  void Insert(int index, char c);
  void Erase(int index);

  constexpr int size() const { return len_; }
  constexpr bool empty() const { return len_ == 0; }
  constexpr const char* data() const { return bytes_; }
  constexpr std::string_view view() const { return {bytes_, len_}; }
  constexpr char operator[](int i) const { return bytes_[i]; }
  constexpr char& operator[](int i) { return bytes_[i]; }

  friend constexpr bool operator==(const Str255& a, const Str255& b) {
    return a.view() == b.view();
  }

 private:
  uint8_t len_ = 0;
  char bytes_[kCapacity] = {};
};

// Joins texts with the 255-byte cut of a Str255.
inline Str255 operator+(Str255 a, std::string_view b) {
  a.Append(b);
  return a;
}
inline Str255 operator+(Str255 a, const Str255& b) {
  a.Append(b.view());
  return a;
}

// The first n bytes; the whole text when shorter, empty for n of 0 or less.
Str255 Left(const Str255& text, int n);
// a to z made A to Z; every other byte, CP437 letters too, as it is.
Str255 UpperCase(const Str255& text);

// A text file held as a 1-based array of a fixed number of lines.
template <int N>
struct LineFile {
  static constexpr int kCount = N;
  Str255 lines[N];

  Str255& operator[](int n) { return lines[n - 1]; }
  const Str255& operator[](int n) const { return lines[n - 1]; }
};

#endif  // NATALBOX_BASE_STR255_H_
