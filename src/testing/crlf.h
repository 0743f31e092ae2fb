#ifndef NATALBOX_TESTING_CRLF_H_
#define NATALBOX_TESTING_CRLF_H_

#include <string>
#include <vector>

// The lines as a DOS text file holds them: each one, the last too, ends in
// CR LF.
inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

#endif  // NATALBOX_TESTING_CRLF_H_
