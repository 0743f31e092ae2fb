#include "door/callers_log.h"

#include <algorithm>

#include "support/helpers.h"
#include "support/text_file.h"

namespace {

constexpr std::string_view kLogName = "\\callers.log";

constexpr const char* kRule =
    "   -------------------------------------------------";

// The entry, line by line; the caller's name goes between the two parts of
// the third line.
constexpr const char* kEntryHead[] = {kRule, "       Natalbox v2.5"};
constexpr const char* kNameLead = "        ";
constexpr const char* kNameTail = " Received a Gift!";
constexpr const char* kEntryFoot[] = {kRule, " "};

// An append that did not reach its close is put back as it was, but only
// this run's own bytes go, and only while nothing lies after them: what
// another writer added, the BBS included, stays where it is.
void UndoAppend(TextWriter& log) {
  const PendingAppend& append = log.append;
  if (log.file.id < 0 || !append.active || !append.touched) return;
  FileSystem& fs = *log.file.fs;
  long long ours_end = 0;
  long long size = 0;
  if (fs.Tell(log.file.id, &ours_end) != dos::kOk ||
      fs.Size(log.file.id, &size) != dos::kOk)
    return;
  ours_end = std::max(ours_end, append.start);
  if (ours_end - append.start > append.written ||
      size != std::max(ours_end, append.size))
    return;
  if (append.start < append.size &&
      fs.Seek(log.file.id, append.start) == dos::kOk)
    fs.Write(log.file.id, append.tail, append.tail_len);
  fs.Truncate(log.file.id, append.size);
}

// Undoes the append when the run ends before the log is closed; goes
// before the writer gives up its handle.
struct AppendUndo {
  TextWriter& log;
  ~AppendUndo() { UndoAppend(log); }
};

void WriteLine(TextWriter& log, const char* text) {
  WriteText(log, text);
  EndLine(log);
}

}  // namespace

void AppendCallersLog(FileSystem& fs, const Config& config,
                      const Str255& name) {
  const Str255& flag = config[kLogFlag];
  if (flag != "Y" && flag != "y") return;
  // The log is the BBS's: never created here.
  const Str255 path =
      JoinPath(config[kWorkPath], kLogName, site::kCallersLogCheck);
  if (!FileExists(fs, path, site::kCallersLogCheck)) return;
  // Nodes take turns at the cut and the append, and at a rollback: the lock
  // outlives the writer.
  const FileHandle lock = LockFile(fs, path, site::kCallersLogLock);
  TextWriter log = AppendText(fs, path, site::kCallersLog);
  const AppendUndo undo{log};
  for (const char* line : kEntryHead) WriteLine(log, line);
  WriteText(log, kNameLead);
  WriteText(log, name.view());
  WriteText(log, kNameTail);
  EndLine(log);
  for (const char* line : kEntryFoot) WriteLine(log, line);
  CloseText(log);
}
