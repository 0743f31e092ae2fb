#ifndef NATALBOX_PROGRAM_SETUP_LINE_ENDS_H_
#define NATALBOX_PROGRAM_SETUP_LINE_ENDS_H_

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "base/str255.h"
#include "host/file_system.h"
#include "program/setup_report.h"
#include "support/number_text.h"
#include "support/text_file.h"

namespace setup_check {

// A text file's lines as the door reads them: what ended each of the first
// N, and how many the file has, a last one without CR LF counted.
template <int N>
struct ReadFile {
  LineFile<N> lines;
  bool ended_by_cr[N] = {};
  int count = 0;  // lines in the whole file, up to a byte 26
};

template <int N>
void ReadWithEnds(FileSystem& fs, const Str255& path, uint16_t read_site,
                  ReadFile<N>& file) {
  LineReader reader = OpenLineReader(fs, path, read_site);
  Str255 rest;
  for (int n = 1; !TextEnded(reader); ++n) {
    Str255& line = n <= N ? file.lines[n] : rest;
    ReadLine(reader, line);
    const bool cr = FinishLine(reader, nullptr);
    if (n <= N) file.ended_by_cr[n - 1] = cr;
    file.count = n;
  }
  CloseLineReader(reader);
}

// Whether a line holds a line feed.
inline bool HoldsLineFeed(const Str255& line) {
  return line.view().find('\n') != std::string_view::npos;
}

// The line ends of a file as the door reads them: a line ends at a CR only,
// an LF right after it belonging to the end; any other LF is a byte of a
// line. `used` are the lines the door takes from the file, in order; a
// finding that changes what one of them holds is a problem, any other a
// note. `effect` says what LF alone does to the file in a run, `fix` how
// the file gets its CR LF.
template <int N>
void ShowLineEnds(Report& report, const char* name, const ReadFile<N>& file,
                  std::initializer_list<int> used, const char* effect,
                  const char* fix) {
  const int read = file.count < N ? file.count : N;
  int with_lf = 0;
  bool any_cr = false;
  for (int n = 1; n <= read; ++n) {
    with_lf += HoldsLineFeed(file.lines[n]);
    any_cr = any_cr || file.ended_by_cr[n - 1];
  }
  if (with_lf == 0) return;
  if (!any_cr) {
    return Problem(report, name,
                   ": its lines end in LF alone, and a line ends only at a "
                   "CR: the door reads the file as one line, line 1 (its "
                   "first 255 bytes), and lines 2 to ",
                   IntToText(N), " as empty", effect,
                   "; the door needs CR LF line ends", fix);
  }
  // Every line read that ends in LF before its CR: LF CR line ends.
  int lf_cr = 0;
  for (int n = 1; n <= read; ++n) {
    const std::string_view text = file.lines[n].view();
    lf_cr += file.ended_by_cr[n - 1] && text.ends_with('\n') &&
             text.find('\n') == text.size() - 1;
  }
  if (lf_cr == with_lf && with_lf > 1) {
    const int shown = *used.begin() <= read ? *used.begin() : 1;
    return Problem(report, name,
                   ": its lines end in LF CR: a line ends at the CR, so each "
                   "line the door reads ends in a line feed, line ",
                   IntToText(shown), " as ", Quote{file.lines[shown]},
                   "; the door needs CR LF line ends");
  }
  // A stray line feed: which line holds it, as the door reads it; a
  // problem where the door uses the line.
  for (int n = 1; n <= read; ++n) {
    const std::string_view text = file.lines[n].view();
    const size_t at = text.find('\n');
    if (at == std::string_view::npos) continue;
    bool is_used = false;
    for (int u : used) is_used = is_used || u == n;
    Line(report, is_used ? "problem: " : "note: ", name, ": line ",
         IntToText(n), " holds a line feed that ends no line: the door reads ",
         Quote{file.lines[n]}, " as line ", IntToText(n),
         at == 0 ? ""
                 : "; were it meant to end a line, each line after it is "
                   "read one number early");
    report.problems += is_used;
  }
}

}  // namespace setup_check

#endif  // NATALBOX_PROGRAM_SETUP_LINE_ENDS_H_
