#ifndef NATALBOX_HOST_SHARED_CHARSET_H_
#define NATALBOX_HOST_SHARED_CHARSET_H_

// What the terminal's character set can show of the PC's glyphs.
enum class Charset { kUtf8, kCp437, kAscii };

#endif  // NATALBOX_HOST_SHARED_CHARSET_H_
