#include "door/callers_log.h"

#include <string.h>

#include <algorithm>
#include <utility>

#include "support/dos_path.h"
#include "support/text_file.h"

namespace {

constexpr const char* kRule =
    "   -------------------------------------------------";

// The entry, line by line; the caller's name goes between the two parts of
// the third line.
constexpr const char* kEntryHead[] = {kRule, "       Natalbox v2.5"};
constexpr const char* kNameLead = "        ";
constexpr const char* kNameTail = " Received a Gift!";
constexpr const char* kEntryFoot[] = {kRule, " "};

// Takes this run's bytes, `start` to `end`, out of the open log and puts
// back the old end they replaced, while nothing lies after them: what
// another writer added, the BBS included, stays. Cut first: a failure then
// leaves the old text, at worst without the end mark that stood after it,
// which readers stop at anyway. A failure names its operation.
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

// An append that did not reach its close is put back as it was, but only
// this run's own bytes go. The run is ending with its own report already.
void UndoAppend(TextWriter& log) {
  const PendingAppend& append = log.append;
  if (log.file.id < 0 || !append.active || !append.touched) return;
  long long ours_end = 0;
  if (log.file.fs->Tell(log.file.id, &ours_end) != dos::kOk) return;
  ours_end = std::max(ours_end, append.start);
  if (ours_end - append.start > append.written) return;
  uint16_t operation = 0;
  (void)PutOldEndBack(*log.file.fs, log.file.id, append.start,
                      std::max(ours_end, append.size), append.tail,
                      append.tail_len, operation);
}

// Undoes the append when the run ends before the log is closed; goes
// before the writer gives up its handle.
struct AppendUndo {
  TextWriter& log;
  ~AppendUndo() { UndoAppend(log); }
};

Str255 LogPath(const Config& config) {
  return JoinPath(config[kWorkPath], kCallersLogName, site::kCallersLogCheck);
}

}  // namespace

bool LoggingOn(const Config& config) {
  const Str255& flag = config[kLogFlag];
  return flag == "Y" || flag == "y";
}

void CheckCallersLogPath(const Config& config) {
  if (LoggingOn(config)) LogPath(config);
}

void AppendCallersLog(FileSystem& fs, const Config& config, const Str255& name,
                      LoggedEntry& entry) {
  if (!LoggingOn(config)) return;
  // The log is the BBS's: never created here.
  const Str255 path = LogPath(config);
  if (!FileExists(fs, path, site::kCallersLogCheck)) return;
  // Nodes take turns at the cut and the append, and at a rollback: the lock
  // outlives the writer.
  const FileHandle lock = LockFile(fs, path, site::kCallersLogLock);
  TextWriter log = AppendText(fs, path, site::kCallersLog);
  const AppendUndo undo{log};
  long long length = 0;
  const auto write = [&](std::string_view text) {
    WriteText(log, text);
    length += text.size();
  };
  const auto end_line = [&] {
    EndLine(log);
    length += 2;  // CR LF
  };
  const auto write_line = [&](const char* line) {
    write(line);
    end_line();
  };
  for (const char* line : kEntryHead) write_line(line);
  write(kNameLead);
  write(name.view());
  write(kNameTail);
  end_line();
  for (const char* line : kEntryFoot) write_line(line);
  // Known before the close: a close that fails has written the entry.
  const PendingAppend& append = log.append;
  entry = {true, path,           append.start, append.start + length,
           {},   append.tail_len};
  memcpy(entry.tail, append.tail, append.tail_len);
  CloseText(log);
}

void TakeBackCallersLog(FileSystem& fs, const LoggedEntry& entry) {
  if (!entry.written) return;
  const FileHandle lock = LockFile(fs, entry.path, site::kCallersLogLock);
  int id = -1;
  CheckDos(fs.OpenAppend(entry.path.view(), &id), site::kCallersLog, op::kOpen);
  FileHandle log(fs, id);
  uint16_t operation = 0;
  CheckDos(PutOldEndBack(fs, id, entry.start, entry.end, entry.tail,
                         entry.tail_len, operation),
           site::kCallersLog, operation);
  CheckDos(fs.Close(std::exchange(log.id, -1)), site::kCallersLog, op::kClose);
}
