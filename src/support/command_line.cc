#include "support/command_line.h"

namespace {

bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

// The host shell has split the line already; its arguments are joined with
// a blank and split again as the original command line was.
Str255 ArgTextOrCount(const CommandLine& line, int wanted, int* count) {
  int found = 0;
  Str255 text;
  for (int a = 1; a < line.argc; ++a) {
    const char* p = line.argv[a];
    while (*p != '\0') {
      while (*p != '\0' && IsSeparator(*p)) ++p;
      if (*p == '\0') break;
      ++found;
      while (*p != '\0' && !IsSeparator(*p)) {
        if (found == wanted) text.Append(*p);
        ++p;
      }
    }
  }
  if (count != nullptr) *count = found;
  return text;
}

}  // namespace

int ArgCount(const CommandLine& line) {
  int count = 0;
  ArgTextOrCount(line, 0, &count);
  return count;
}

Str255 ArgText(const CommandLine& line, int n) {
  return n < 1 ? Str255() : ArgTextOrCount(line, n, nullptr);
}
