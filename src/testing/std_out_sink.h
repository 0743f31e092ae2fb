#ifndef NATALBOX_TESTING_STD_OUT_SINK_H_
#define NATALBOX_TESTING_STD_OUT_SINK_H_

#include <string>

#include "host/std_out.h"

// Standard output kept in memory. With `fail_code` set, every write fails
// with it and keeps nothing, as a full disk or a closed pipe would.
class StdOutBytes final : public StdOutSink {
 public:
  std::string bytes;
  int fail_code = 0;
  int writes = 0;

  int Write(const char* data, int n) override {
    ++writes;
    if (fail_code != 0) return fail_code;
    bytes.append(data, static_cast<size_t>(n));
    return 0;
  }
};

#endif  // NATALBOX_TESTING_STD_OUT_SINK_H_
