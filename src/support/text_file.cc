#include "support/text_file.h"

#include <string.h>

#include "support/host/file_system.h"
#include "support/program.h"
#include "support/std_output.h"

namespace {

constexpr char kEndOfText = 26;
constexpr int kAppendLookBack = 128;

// The files open now, given up if the run fails: a replacement being
// written leaves no trace. A rewrite reads the old file while it writes.
int open_reader = -1;
int open_writer = -1;

char write_buffer[8192];
int write_count = 0;

// CALLERS.LOG is appended in place. The entry is written in one piece over
// the end mark it replaces, so that a kill leaves the old end or the whole
// entry; a failed append is put back as it was.
struct PendingAppend {
  bool active;
  bool touched;
  long long start;  // where the entry goes: the end mark or the old end
  long long written;
  long long size;
  char tail[kAppendLookBack];  // the old bytes from `start` on
  int tail_len;
};
PendingAppend append;

void UndoAppend() {
  if (!append.active || !append.touched) return;
  FileSystem& fs = Fs();
  if (append.start < append.size &&
      fs.Seek(open_writer, append.start) == dos::kOk)
    fs.Write(open_writer, append.tail, append.tail_len);
  fs.Truncate(open_writer, append.size);
}

void Check(int code, uint16_t where, uint16_t operation) {
  if (code != dos::kOk) AbortWithError(code, where, operation);
}

void Hex4(char* out, uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int i = 3; i >= 0; --i) {
    out[i] = kDigits[value & 0xF];
    value >>= 4;
  }
}

int Refill(LineReader& reader) {
  reader.pos = 0;
  reader.len = 0;
  int got = 0;
  Check(Fs().Read(reader.handle, reader.buf, sizeof reader.buf, &got),
        reader.site, op::kRead);
  reader.len = got;
  return got;
}

// The next byte without taking it; -1 at the end of the data.
int Peek(LineReader& reader) {
  if (reader.pos == reader.len && Refill(reader) == 0) return -1;
  return static_cast<unsigned char>(reader.buf[reader.pos]);
}

// After the entry, whatever of the old end it did not cover goes.
void FinishAppend(TextWriter& file) {
  if (!append.active) return;
  long long end = append.start + append.written;
  if (end < append.size) {
    append.touched = true;
    Check(Fs().Truncate(file.handle, end), file.site, op::kTruncate);
  }
  append.active = false;
}

void FlushWriter(TextWriter& file) {
  if (write_count == 0) return;
  int count = write_count;
  write_count = 0;
  if (append.active) {
    append.touched = true;
    append.written += count;
  }
  Check(Fs().Write(file.handle, write_buffer, count), file.site, op::kWrite);
}

}  // namespace

void AbortWithError(int code, uint16_t where, uint16_t operation) {
  UndoAppend();
  append.active = false;
  for (int* handle : {&open_writer, &open_reader}) {
    if (*handle >= 0) Fs().Discard(*handle);
    *handle = -1;
  }
  write_count = 0;
  char report[] = "Runtime error 000 at 0000:0000.\r\n";
  report[14] = static_cast<char>('0' + code / 100 % 10);
  report[15] = static_cast<char>('0' + code / 10 % 10);
  report[16] = static_cast<char>('0' + code % 10);
  Hex4(report + 21, where);
  Hex4(report + 26, operation);
  // Standard output may be what failed; the status still tells.
  StdOutWrite(std::string_view(report, sizeof report - 1));
  EndProgram(code);
}

void OpenLineReader(LineReader& reader, const Str255& path, uint16_t where) {
  reader.site = where;
  reader.pos = 0;
  reader.len = 0;
  reader.ended = false;
  Check(Fs().OpenRead(path.view(), &reader.handle), where, op::kOpen);
  open_reader = reader.handle;
}

bool ReadLine(LineReader& reader, Str255& line, TextWriter* overflow) {
  line.Clear();
  if (reader.ended) return false;
  while (true) {
    int c = Peek(reader);
    if (c < 0 || c == kEndOfText) {
      reader.ended = true;
      return true;
    }
    ++reader.pos;
    if (c == '\r') {
      if (Peek(reader) == '\n') ++reader.pos;
      return true;
    }
    if (line.size() < Str255::kCapacity) {
      line.Append(static_cast<char>(c));
    } else if (overflow != nullptr) {
      WriteText(*overflow, static_cast<char>(c));
    }
  }
}

void CopyRest(LineReader& reader, TextWriter& out) {
  while (!reader.ended) {
    int c = Peek(reader);
    if (c < 0 || c == kEndOfText) {
      reader.ended = true;
      return;
    }
    ++reader.pos;
    WriteText(out, static_cast<char>(c));
  }
}

void CloseLineReader(LineReader& reader) {
  int handle = reader.handle;
  reader.handle = -1;
  open_reader = -1;
  Check(Fs().Close(handle), reader.site, op::kClose);
}

void ReadLines(const Str255& path, Str255* lines, int count, uint16_t where) {
  LineReader reader;
  OpenLineReader(reader, path, where);
  for (int i = 0; i < count; ++i) ReadLine(reader, lines[i], nullptr);
  CloseLineReader(reader);
}

TextWriter CreateText(const Str255& path, uint16_t where) {
  TextWriter file;
  file.site = where;
  write_count = 0;
  Check(Fs().OpenReplace(path.view(), &file.handle), where, op::kOpen);
  open_writer = file.handle;
  return file;
}

TextWriter AppendText(const Str255& path, uint16_t where) {
  TextWriter file;
  file.site = where;
  write_count = 0;
  FileSystem& fs = Fs();
  Check(fs.OpenAppend(path.view(), &file.handle), where, op::kOpen);
  open_writer = file.handle;
  long long size = 0;
  Check(fs.Size(file.handle, &size), where, op::kSeek);
  int tail_len =
      size < kAppendLookBack ? static_cast<int>(size) : kAppendLookBack;
  char tail[kAppendLookBack];
  int got = 0;
  Check(fs.ReadAt(file.handle, size - tail_len, tail, tail_len, &got), where,
        op::kRead);
  append = PendingAppend{};
  append.size = size;
  append.start = size;
  for (int i = 0; i < got; ++i) {
    if (tail[i] == kEndOfText) {
      append.start = size - tail_len + i;
      append.tail_len = got - i;
      memcpy(append.tail, tail + i, append.tail_len);
      break;
    }
  }
  if (append.start < size)
    Check(fs.Seek(file.handle, append.start), where, op::kSeek);
  append.active = true;
  return file;
}

void WriteText(TextWriter& file, std::string_view text) {
  for (char c : text) {
    if (write_count == static_cast<int>(sizeof write_buffer)) FlushWriter(file);
    write_buffer[write_count++] = c;
  }
}

void WriteText(TextWriter& file, char byte) {
  WriteText(file, std::string_view(&byte, 1));
}

void EndLine(TextWriter& file) { WriteText(file, "\r\n"); }

void CloseText(TextWriter& file) {
  FlushWriter(file);
  FinishAppend(file);
  int handle = file.handle;
  file.handle = -1;
  open_writer = -1;
  Check(Fs().Close(handle), file.site, op::kClose);
}

void WriteLines(const Str255& path, const Str255* lines, int count,
                uint16_t where) {
  TextWriter file = CreateText(path, where);
  for (int i = 0; i < count; ++i) {
    WriteText(file, lines[i].view());
    EndLine(file);
  }
  CloseText(file);
}
