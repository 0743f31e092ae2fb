// The C++ library's handler for an exception that escapes, replaced: it
// names the exception's type with the demangler, whose tables cost every
// run of the program hundreds of relocations at start-up. This one says
// what it can without it, then ends the program as the library's does.
// Not std::set_terminate: the library's handler, its default, would stay
// linked in with the demangler. tests/build/terminate_handler_test.sh checks.

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <exception>

namespace {

void Say(const char* text) {
  [[maybe_unused]] const ssize_t n = write(2, text, strlen(text));
}

}  // namespace

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  const std::exception_ptr escaped = std::current_exception();
  if (escaped == nullptr) {
    Say("terminate called without an active exception\n");
    abort();
  }
  Say("terminate called after throwing an exception\n");
  try {
    std::rethrow_exception(escaped);
  } catch (const std::exception& e) {
    Say("  what():  ");
    Say(e.what());
    Say("\n");
  } catch (...) {
  }
  abort();
}

}  // namespace __gnu_cxx
