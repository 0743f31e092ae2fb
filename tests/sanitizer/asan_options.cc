// Linked into the program only in the sanitizer build. The end-to-end tests
// preload libfaketime ahead of the sanitizer's runtime, which the runtime
// would refuse; the order is harmless here, since libfaketime replaces no
// allocator function.
extern "C" const char* __asan_default_options() {
  return "verify_asan_link_order=0";
}
