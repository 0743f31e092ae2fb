#ifndef NATALBOX_FUZZ_FUZZ_CHECK_H_
#define NATALBOX_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

// A broken property is a crash to libFuzzer, which keeps the input.
#define FUZZ_CHECK(condition)                                               \
  do {                                                                      \
    if (!(condition)) {                                                     \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, \
                   #condition);                                             \
      std::abort();                                                         \
    }                                                                       \
  } while (0)

#endif  // NATALBOX_FUZZ_FUZZ_CHECK_H_
