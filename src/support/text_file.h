#ifndef NATALBOX_SUPPORT_TEXT_FILE_H_
#define NATALBOX_SUPPORT_TEXT_FILE_H_

#include <cstdint>
#include <string_view>
#include <utility>

#include "base/str255.h"
#include "host/file_system.h"
#include "support/runtime_error.h"

// A handle of the file system, given up unless it was closed: when the run
// ends early, a replacement being written is discarded unseen.
struct FileHandle {
  FileSystem* fs;
  int id;

  FileHandle(FileSystem& file_system, int handle)
      : fs(&file_system), id(handle) {}
  FileHandle(FileHandle&& other) noexcept
      : fs(other.fs), id(std::exchange(other.id, -1)) {}
  FileHandle& operator=(FileHandle&&) = delete;
  ~FileHandle() {
    if (id >= 0) fs->Discard(id);
  }
};

// How long a run waits for another run's lock before it goes on without.
constexpr int kLockWaitMs = 5000;

// An advisory lock on an existing file or directory, held while the handle
// lives; none when another run held it past the wait. It binds only the
// program's own runs: the BBS, which takes none, is never held up.
FileHandle LockFile(FileSystem& fs, const Str255& path, uint16_t site);

// Reads the first `count` lines of a text file; lines past its end are empty.
void ReadLines(FileSystem& fs, const Str255& path, Str255* lines, int count,
               uint16_t site);
template <int N>
void ReadLines(FileSystem& fs, const Str255& path, LineFile<N>& file,
               uint16_t site) {
  ReadLines(fs, path, file.lines, N, site);
}

constexpr int kAppendLookBack = 128;

// An append is made in place, written in one piece over the end mark it
// replaces, so that a kill leaves the old end or the whole of what was
// written. What it needs to be put back as it was is kept here.
struct PendingAppend {
  bool active = false;
  bool touched = false;
  long long start = 0;  // where the entry goes: the end mark or the old end
  long long written = 0;
  long long size = 0;
  char tail[kAppendLookBack];  // the old bytes from `start` on
  int tail_len = 0;
};

// A file open for writing, its buffer and its pending append its own.
struct TextWriter {
  FileHandle file;
  uint16_t site;
  PendingAppend append = {};
  int count = 0;
  char buffer[8192];

  TextWriter(FileHandle handle, uint16_t where)
      : file(std::move(handle)), site(where) {}
  TextWriter(TextWriter&&) = default;
};

// Replaces the file whole; the old content stays until CloseText succeeds.
TextWriter CreateText(FileSystem& fs, const Str255& path, uint16_t site);
// Opens an existing file at its end, cut first at a byte 26 in its last 128.
TextWriter AppendText(FileSystem& fs, const Str255& path, uint16_t site);
// The append as it stands once closed, its buffered bytes counted: taken
// before the close, as a close that fails may have written them all.
PendingAppend AppendSoFar(const TextWriter& file);
// Takes an append not closed back out: only the bytes it wrote go, and the
// old end returns, while nothing lies after them. Its failures go
// unreported, as the run is ending with a report of its own.
void UndoAppend(TextWriter& file);
// Takes a closed append back out of the file at `path` and puts the old end
// back, while nothing lies after it: what another writer added since stays.
void TakeBackAppend(FileSystem& fs, const Str255& path,
                    const PendingAppend& append, uint16_t site);
void WriteText(TextWriter& file, std::string_view text);
void WriteText(TextWriter& file, char byte);
void EndLine(TextWriter& file);
void CloseText(TextWriter& file);

void WriteLines(FileSystem& fs, const Str255& path, const Str255* lines,
                int count, uint16_t site);
template <int N>
void WriteLines(FileSystem& fs, const Str255& path, const LineFile<N>& file,
                uint16_t site) {
  WriteLines(fs, path, file.lines, N, site);
}

// Reads a file line by line by the rules of ReadLines, for a rewrite that
// must keep what lies past the 255th byte of a line.
struct LineReader {
  FileHandle file;
  uint16_t site;
  int pos = 0;
  int len = 0;
  bool ended = false;  // a byte 26 or the end of the data was met
  char buf[4096];

  LineReader(FileHandle handle, uint16_t where)
      : file(std::move(handle)), site(where) {}
  LineReader(LineReader&&) = default;
};
LineReader OpenLineReader(FileSystem& fs, const Str255& path, uint16_t site);
// The next line's first 255 bytes; what is left of the line stays unread.
void ReadLine(LineReader& reader, Str255& line);
// Takes the rest of the line and its end; the bytes go to `rest` when given.
// True when a CR ended the line, false when the text did.
bool FinishLine(LineReader& reader, TextWriter* rest);
// Whether the text has ended: a byte 26 or the end of the data is next.
bool TextEnded(LineReader& reader);
// Copies the rest of the text, up to a byte 26 or the end, to `out`.
void CopyRest(LineReader& reader, TextWriter& out);
void CloseLineReader(LineReader& reader);

#endif  // NATALBOX_SUPPORT_TEXT_FILE_H_
