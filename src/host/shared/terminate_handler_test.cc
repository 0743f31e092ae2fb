// Ends by an exception that escapes, for terminate_handler_test.sh to read
// what the program's own terminate handler says: none, a std::exception, or
// another kind as the first argument asks.

#include <stdexcept>
#include <string_view>

int main(int argc, char** argv) {
  const std::string_view kind = argc > 1 ? argv[1] : "";
  if (kind == "none") std::terminate();
  if (kind == "std") throw std::runtime_error("the reason");
  throw 5;
}
