// ReadLines and the LineReader over an in-memory file whose bytes are the
// input, handed out by the file system in chunks of a size the input picks,
// against a splitting of the same bytes by the text file rules done here.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "host/file_system.h"
#include "support/text_file.h"

namespace {

constexpr int kReadHandle = 1;
constexpr int kWriteHandle = 2;

// One file to read and one to write; nothing else may be asked of it.
class MemoryFileSystem final : public FileSystem {
 public:
  std::string_view content;
  int chunk = 1;
  std::string written;

  int Exists(std::string_view) override { return dos::kOk; }
  int OpenRead(std::string_view, int* handle) override {
    FUZZ_CHECK(!reading_);
    reading_ = true;
    position_ = 0;
    *handle = kReadHandle;
    return dos::kOk;
  }
  int Read(int handle, char* buf, int n, int* got) override {
    FUZZ_CHECK(handle == kReadHandle && reading_ && n > 0);
    const size_t left = content.size() - position_;
    const int take = static_cast<int>(std::min<size_t>(
        {left, static_cast<size_t>(n), static_cast<size_t>(chunk)}));
    std::memcpy(buf, content.data() + position_, take);
    position_ += take;
    *got = take;
    return dos::kOk;
  }
  int OpenReplace(std::string_view, int* handle) override {
    FUZZ_CHECK(!writing_);
    writing_ = true;
    written.clear();
    *handle = kWriteHandle;
    return dos::kOk;
  }
  int Write(int handle, const char* buf, int n) override {
    FUZZ_CHECK(handle == kWriteHandle && writing_ && n >= 0);
    written.append(buf, n);
    return dos::kOk;
  }
  int Close(int handle) override {
    bool& open = handle == kReadHandle ? reading_ : writing_;
    FUZZ_CHECK(open);
    open = false;
    return dos::kOk;
  }
  bool AllClosed() const { return !reading_ && !writing_; }

  int OpenLock(std::string_view, int, int*) override { return Unexpected(); }
  int OpenAppend(std::string_view, int*) override { return Unexpected(); }
  int Size(int, long long*) override { return Unexpected(); }
  int ReadAt(int, long long, char*, int, int*) override { return Unexpected(); }
  int Truncate(int, long long) override { return Unexpected(); }
  int Seek(int, long long) override { return Unexpected(); }
  int Tell(int, long long*) override { return Unexpected(); }
  void Discard(int) override { Unexpected(); }
  int Inspect(std::string_view, EntryInfo*) override { return Unexpected(); }

 private:
  static int Unexpected() {
    FUZZ_CHECK(!"a read must not ask for this");
    return dos::kAccessDenied;
  }
  size_t position_ = 0;
  bool reading_ = false;
  bool writing_ = false;
};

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
  static MemoryFileSystem fs;
  // Chunks of 1 to 64 bytes, or whole reads as the host gives them.
  fs.chunk = data[0] < 192 ? 1 + data[0] % 64 : 1 << 20;
  const int overflow_lines = data[1] % 64;
  fs.content =
      std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string_view text = fs.content.substr(0, fs.content.find('\x1a'));
  const std::vector<Piece> pieces = Split(text);
  const Str255 path("\\door.sys");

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
  FUZZ_CHECK(fs.written == want);
  FUZZ_CHECK(fs.AllClosed());
  return 0;
}
