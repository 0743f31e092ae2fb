// ReadLines and the LineReader over an in-memory file whose bytes are the
// input, handed out by the file system in reads of a size the input picks,
// against a splitting of the same bytes by the text file rules done here.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "door/door_sites.h"
#include "fuzz_check.h"
#include "support/text_file.h"
#include "testing/memory_file_system.h"

namespace {

// The lines of a text (the bytes before any byte 26): one per CR with the LF
// right after it belonging to the line end, and the piece after the last CR
// (maybe empty).
struct Piece {
  std::string_view bytes;
  size_t next;  // where the following line starts
};

std::vector<Piece> Split(std::string_view text) {
  std::vector<Piece> pieces;
  size_t start = 0;
  while (true) {
    const size_t cr = text.find('\r', start);
    if (cr == std::string_view::npos) {
      pieces.push_back({text.substr(start), text.size()});
      return pieces;
    }
    size_t next = cr + 1;
    if (next < text.size() && text[next] == '\n') ++next;
    pieces.push_back({text.substr(start, cr - start), next});
    start = next;
  }
}

std::string_view Head(std::string_view line) {
  return line.substr(0, Str255::kCapacity);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  MemoryFileSystem fs;
  // Reads of 1 to 64 bytes, or whole reads as the host gives them.
  fs.read_chunk = data[0] < 192 ? 1 + data[0] % 64 : 0;
  const int overflow_lines = data[1] % 64;
  const std::string_view content(reinterpret_cast<const char*>(data) + 2,
                                 size - 2);
  const Str255 path("\\door.sys");
  fs.Put(path.view(), content);
  const std::string_view text = content.substr(0, content.find('\x1a'));
  const std::vector<Piece> pieces = Split(text);

  LineFile<51> door;
  ReadLines(fs, path, door, site::kDoorSysRead);
  for (int i = 0; i < 51; ++i) {
    const std::string_view want =
        i < static_cast<int>(pieces.size()) ? Head(pieces[i].bytes) : "";
    FUZZ_CHECK(door.lines[i].view() == want);
  }
  FUZZ_CHECK(fs.AllClosed());

  // A rewrite's read: the bytes past 255 of each line, then the rest.
  LineReader reader = OpenLineReader(fs, path, site::kSfDoorsRead);
  TextWriter out = CreateText(fs, path, site::kSfDoorsWrite);
  std::string want;
  for (int i = 0; i < overflow_lines; ++i) {
    Str255 line;
    ReadLine(reader, line);
    FinishLine(reader, &out);
    if (i >= static_cast<int>(pieces.size())) {
      FUZZ_CHECK(line.empty());
      continue;
    }
    FUZZ_CHECK(line.view() == Head(pieces[i].bytes));
    if (pieces[i].bytes.size() > Str255::kCapacity) {
      want += pieces[i].bytes.substr(Str255::kCapacity);
    }
  }
  if (overflow_lines < static_cast<int>(pieces.size())) {
    const size_t from =
        overflow_lines == 0 ? 0 : pieces[overflow_lines - 1].next;
    want += text.substr(from);
  }
  CopyRest(reader, out);
  CloseLineReader(reader);
  CloseText(out);
  FUZZ_CHECK(fs.Get(path.view()) == want);
  FUZZ_CHECK(fs.AllClosed());
  return 0;
}
