/*
 * Reads and writes text files through file system handles, with CheckDos throwing for failed
 * operations. A reader refills its buffer on demand and stops for good at a byte 26; ReadLine may
 * leave part of a line, so FinishLine must follow it to reach the next one. A writer gathers bytes
 * until its buffer is full or CloseText runs; without CloseText the handle is discarded and
 * buffered bytes are lost. An append overwrites the old end in place and keeps it in
 * PendingAppend, from which UndoAppend or TakeBackAppend can restore it.
 */
#include "support/text_file.h"

#include <string.h>

#include <algorithm>

namespace {

constexpr char kEndOfText = 26;

int Refill(LineReader& reader) {
  // Emptied before the read, so that a throw leaves no stale bytes to be taken as text.
  reader.pos = 0;
  reader.len = 0;
  int got = 0;
  CheckDos(
      reader.file.fs->Read(reader.file.id, reader.buf, sizeof reader.buf, &got),
      reader.site, op::kRead);
  reader.len = got;
  return got;
}

// The next byte without taking it; -1 at the end of the data.
[[gnu::always_inline]] inline int Peek(LineReader& reader) {
  if (reader.pos == reader.len && Refill(reader) == 0) return -1;
  return static_cast<unsigned char>(reader.buf[reader.pos]);
}

// The next byte of the text, or -1 where the text has ended. Called for
// every byte read: kept inline.
[[gnu::always_inline]] inline int PeekText(LineReader& reader) {
  // The end is remembered: what follows a byte 26 is never taken as text, and later calls need no
  // further read.
  if (reader.ended) return -1;
  const int c = Peek(reader);
  if (c < 0 || c == kEndOfText) {
    reader.ended = true;
    return -1;
  }
  return c;
}

// Hands every byte not yet written to the file system and closes the handle;
// a failed close has ended its use too.
void CloseHandle(FileHandle& file, uint16_t where) {
  // The id is cleared before the close runs, so when CheckDos throws, the FileHandle destructor
  // does not discard a handle that was already closed.
  CheckDos(file.fs->Close(std::exchange(file.id, -1)), where, op::kClose);
}

// After the entry, whatever of the old end it did not cover goes.
void FinishAppend(TextWriter& file) {
  PendingAppend& append = file.append;
  if (!append.active) return;
  // Counts only flushed bytes, so FlushWriter must run first. With the end mark at 990 in a file
  // of 1000 bytes, an entry of 4 ends at 994 and the last 6 old bytes are cut; an entry of 20 ends
  // at 1010 and covers them all.
  long long end = append.start + append.written;
  if (end < append.size) {
    append.touched = true;
    CheckDos(file.file.fs->Truncate(file.file.id, end), file.site,
             op::kTruncate);
  }
  append.active = false;
}

void FlushWriter(TextWriter& file) {
  if (file.count == 0) return;
  int count = file.count;
  // Both counts change before the write: a failed write is not repeated, and UndoAppend allows for
  // bytes that may have reached the file.
  file.count = 0;
  if (file.append.active) {
    file.append.touched = true;
    file.append.written += count;
  }
  CheckDos(file.file.fs->Write(file.file.id, file.buffer, count), file.site,
           op::kWrite);
}

// Takes the bytes `start` to `end` out of the open file and puts back the
// old end they replaced, while nothing lies after them: what another
// writer added, the BBS included, stays. Cut first: a failure then leaves
// the old text, at worst without the end mark that stood after it, which
// readers stop at anyway. A failure names its operation.
int PutOldEndBack(FileSystem& fs, int id, long long start, long long end,
                  const char* tail, int tail_len, uint16_t& operation) {
  long long size = 0;
  operation = op::kSeek;
  if (const int err = fs.Size(id, &size); err != dos::kOk) return err;
  if (size != end) return dos::kOk;
  operation = op::kTruncate;
  if (const int err = fs.Truncate(id, start); err != dos::kOk) return err;
  if (tail_len == 0) return dos::kOk;
  operation = op::kSeek;
  if (const int err = fs.Seek(id, start); err != dos::kOk) return err;
  operation = op::kWrite;
  return fs.Write(id, tail, tail_len);
}

FileHandle Open(FileSystem& fs, int (FileSystem::*open)(std::string_view, int*),
                const Str255& path, uint16_t where) {
  int handle = -1;
  CheckDos((fs.*open)(path.view(), &handle), where, op::kOpen);
  return FileHandle(fs, handle);
}

}  // namespace

FileHandle LockFile(FileSystem& fs, const Str255& path, uint16_t where) {
  int handle = -1;
  const int code = fs.OpenLock(path.view(), kLockWaitMs, &handle);
  // A lock violation is let through, as the run goes on without the lock; other failures end it.
  // The initial -1 is an id that FileHandle does not discard.
  if (code != dos::kLockViolation) CheckDos(code, where, op::kLock);
  return FileHandle(fs, handle);
}

LineReader OpenLineReader(FileSystem& fs, const Str255& path, uint16_t where) {
  return LineReader(Open(fs, &FileSystem::OpenRead, path, where), where);
}

// Stops before the CR or after 255 bytes, whichever comes first: a line of 300 bytes leaves 45 and
// its end for FinishLine. An LF without a CR before it is an ordinary byte of the line.
void ReadLine(LineReader& reader, Str255& line) {
  line.Clear();
  for (int c = PeekText(reader);
       c >= 0 && c != '\r' && line.size() < Str255::kCapacity;
       c = PeekText(reader)) {
    ++reader.pos;
    line.Append(static_cast<char>(c));
  }
}

bool FinishLine(LineReader& reader, TextWriter* rest) {
  for (int c = PeekText(reader); c >= 0; c = PeekText(reader)) {
    ++reader.pos;
    if (c == '\r') {
      // A CR alone ends a line too. Peek refills when needed, so a CR and LF split between two
      // buffers still count as one end.
      if (Peek(reader) == '\n') ++reader.pos;
      return true;
    }
    if (rest != nullptr) WriteText(*rest, static_cast<char>(c));
  }
  return false;
}

bool TextEnded(LineReader& reader) { return PeekText(reader) < 0; }

void CopyRest(LineReader& reader, TextWriter& out) {
  for (int c = PeekText(reader); c >= 0; c = PeekText(reader)) {
    ++reader.pos;
    WriteText(out, static_cast<char>(c));
  }
}

void CloseLineReader(LineReader& reader) {
  CloseHandle(reader.file, reader.site);
}

void ReadLines(FileSystem& fs, const Str255& path, Str255* lines, int count,
               uint16_t where) {
  LineReader reader = OpenLineReader(fs, path, where);
  for (int i = 0; i < count; ++i) {
    ReadLine(reader, lines[i]);
    FinishLine(reader, nullptr);
  }
  CloseLineReader(reader);
}

TextWriter CreateText(FileSystem& fs, const Str255& path, uint16_t where) {
  return TextWriter(Open(fs, &FileSystem::OpenReplace, path, where), where);
}

TextWriter AppendText(FileSystem& fs, const Str255& path, uint16_t where) {
  TextWriter file(Open(fs, &FileSystem::OpenAppend, path, where), where);
  const int handle = file.file.id;
  long long size = 0;
  CheckDos(fs.Size(handle, &size), where, op::kSeek);
  int tail_len =
      size < kAppendLookBack ? static_cast<int>(size) : kAppendLookBack;
  char tail[kAppendLookBack];
  int got = 0;
  CheckDos(fs.ReadAt(handle, size - tail_len, tail, tail_len, &got), where,
           op::kRead);
  PendingAppend& append = file.append;
  append.size = size;
  append.start = size;
  // The first byte 26 in the window wins. In a file of 1000 bytes the window starts at 872, so a
  // mark at index 118 gives start 990 and keeps the 10 old bytes from there on.
  for (int i = 0; i < got; ++i) {
    if (tail[i] == kEndOfText) {
      append.start = size - tail_len + i;
      append.tail_len = got - i;
      memcpy(append.tail, tail + i, append.tail_len);
      break;
    }
  }
  if (append.start < size)
    CheckDos(fs.Seek(handle, append.start), where, op::kSeek);
  append.active = true;
  return file;
}

PendingAppend AppendSoFar(const TextWriter& file) {
  PendingAppend append = file.append;
  append.written += file.count;
  return append;
}

void UndoAppend(TextWriter& file) {
  const PendingAppend& append = file.append;
  // A handle whose close was tried has id -1 and is left alone here; TakeBackAppend reopens the
  // file by its path for that case.
  if (file.file.id < 0 || !append.active || !append.touched) return;
  FileSystem& fs = *file.file.fs;
  long long ours_end = 0;
  if (fs.Tell(file.file.id, &ours_end) != dos::kOk) return;
  // The position tells how far the writes got, but never counts as less than the start. If it lies
  // further on than the bytes handed over, it is not this append's end and nothing is touched.
  ours_end = std::max(ours_end, append.start);
  if (ours_end - append.start > append.written) return;
  uint16_t operation = 0;
  (void)PutOldEndBack(fs, file.file.id, append.start,
                      std::max(ours_end, append.size), append.tail,
                      append.tail_len, operation);
}

void TakeBackAppend(FileSystem& fs, const Str255& path,
                    const PendingAppend& append, uint16_t where) {
  FileHandle file = Open(fs, &FileSystem::OpenAppend, path, where);
  uint16_t operation = 0;
  // Closing cut whatever the entry did not cover, so start plus written is the file's exact size
  // unless someone has added to it since.
  CheckDos(
      PutOldEndBack(fs, file.id, append.start, append.start + append.written,
                    append.tail, append.tail_len, operation),
      where, operation);
  CloseHandle(file, where);
}

void WriteText(TextWriter& file, std::string_view text) {
  for (char c : text) {
    // Flushing waits until another byte needs room, so an entry of up to 8192 bytes goes out in a
    // single write at the close.
    if (file.count == static_cast<int>(sizeof file.buffer)) FlushWriter(file);
    file.buffer[file.count++] = c;
  }
}

void WriteText(TextWriter& file, char byte) {
  WriteText(file, std::string_view(&byte, 1));
}

void EndLine(TextWriter& file) { WriteText(file, "\r\n"); }

void CloseText(TextWriter& file) {
  // The order matters: the flush completes the written count that FinishAppend cuts by, and the
  // cut needs the handle still open.
  FlushWriter(file);
  FinishAppend(file);
  CloseHandle(file.file, file.site);
}

void WriteLines(FileSystem& fs, const Str255& path, const Str255* lines,
                int count, uint16_t where) {
  TextWriter file = CreateText(fs, path, where);
  for (int i = 0; i < count; ++i) {
    WriteText(file, lines[i].view());
    EndLine(file);
  }
  CloseText(file);
}
