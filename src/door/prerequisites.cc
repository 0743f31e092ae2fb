/*
 * Turns steps that could stop a run into findings, so that a caller learns the outcome without the
 * run ending there. Each check passes its step through one wrapper that catches ProgramEnd and
 * keeps it; a file that is merely absent sets a screen instead. EndOnError goes the other way and
 * throws the kept end again.
 */
#include "door/prerequisites.h"

#include "door/callers_log.h"
#include "door/drop_files.h"
#include "support/dos_path.h"

namespace {

// A step that would end the run, made a finding: the end it would meet.
template <typename Step>
Finding Found(Step step) {
  Finding finding;
  try {
    step(finding);
  } catch (const ProgramEnd& end) {
    finding.end = end;
  }
  return finding;
}

Finding FindDropFile(FileSystem& fs, const Str255& drop_dir,
                     std::string_view name, uint16_t site, StopScreen missing,
                     Str255& path) {
  return Found([&](Finding& finding) {
    // The path is stored before the search, so the run state has it even when the file is missing;
    // a join that throws leaves it unassigned.
    path = JoinPath(drop_dir, name, site);
    if (!FileExists(fs, path, site)) finding.screen = missing;
  });
}

}  // namespace

Finding FindDoorSys(FileSystem& fs, const Str255& drop_dir, RunState& run) {
  return FindDropFile(fs, drop_dir, kDoorSysFile, site::kDoorSysCheck,
                      StopScreen::kNoDoorSys, run.door_sys);
}

Finding FindSfDoors(FileSystem& fs, const Str255& drop_dir, RunState& run) {
  return FindDropFile(fs, drop_dir, kSfDoorsFile, site::kSfDoorsCheck,
                      StopScreen::kNoSfDoors, run.sf_doors);
}

Finding FindConfigFile(FileSystem& fs, const Str255&, RunState&) {
  return Found([&](Finding& finding) {
    if (!ConfigFileExists(fs, site::kConfigCheck))
      finding.screen = StopScreen::kNoConfig;
  });
}

Finding CheckServingPaths(FileSystem& fs, const Config& config,
                          BulletinVariant variant) {
  return Found([&](Finding&) {
    CheckDisplayDirectory(fs, variant,
                          {config[kDisplayPath], config[kExtraMinutes]});
    if (variant == BulletinVariant::WithGift) CheckCallersLogPath(config);
  });
}

void EndOnError(const Finding& finding) {
  // A finding with only a screen passes here without effect, as its status is still 0.
  if (finding.end.status != 0) throw finding.end;
}
