#include "door/callers_log.h"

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
  const auto write_line = [&](const char* line) {
    WriteText(log, line);
    EndLine(log);
  };
  for (const char* line : kEntryHead) write_line(line);
  WriteText(log, kNameLead);
  WriteText(log, name.view());
  WriteText(log, kNameTail);
  EndLine(log);
  for (const char* line : kEntryFoot) write_line(line);
  // Known before the close: a close that fails has written the entry.
  entry = {true, path, AppendSoFar(log)};
  CloseText(log);
}

void TakeBackCallersLog(FileSystem& fs, const LoggedEntry& entry) {
  if (!entry.written) return;
  const FileHandle lock = LockFile(fs, entry.path, site::kCallersLogLock);
  TakeBackAppend(fs, entry.path, entry.append, site::kCallersLog);
}
