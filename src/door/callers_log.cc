#include "door/callers_log.h"

#include "support/dos_path.h"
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

void WriteLine(TextWriter& log, const char* text) {
  WriteText(log, text);
  EndLine(log);
}

bool LoggingOn(const Config& config) {
  const Str255& flag = config[kLogFlag];
  return flag == "Y" || flag == "y";
}

Str255 LogPath(const Config& config) {
  return JoinPath(config[kWorkPath], kLogName, site::kCallersLogCheck);
}

}  // namespace

void CheckCallersLogPath(const Config& config) {
  if (LoggingOn(config)) LogPath(config);
}

void AppendCallersLog(FileSystem& fs, const Config& config,
                      const Str255& name) {
  if (!LoggingOn(config)) return;
  // The log is the BBS's: never created here.
  const Str255 path = LogPath(config);
  if (!FileExists(fs, path, site::kCallersLogCheck)) return;
  // Nodes take turns at the cut and the append, and at a rollback: the lock
  // outlives the writer.
  const FileHandle lock = LockFile(fs, path, site::kCallersLogLock);
  TextWriter log = AppendText(fs, path, site::kCallersLog);
  for (const char* line : kEntryHead) WriteLine(log, line);
  WriteText(log, kNameLead);
  WriteText(log, name.view());
  WriteText(log, kNameTail);
  EndLine(log);
  for (const char* line : kEntryFoot) WriteLine(log, line);
  CloseText(log);
}
