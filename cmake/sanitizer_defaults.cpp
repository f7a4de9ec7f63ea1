// The options every program of the sanitizer build (ORV_SANITIZE) starts with, whoever starts it
// and with whatever environment (a test's child run through `env -i` too). ASAN_OPTIONS still
// overrides them. Linked into each executable (cmake/OrvTargets.cmake): the runtime looks this
// function up in the program itself, not in its libraries.
//
// intercept_tls_get_addr=0: the leak checker stops guessing the bounds of each dynamic
// thread-local block (the block glibc makes per thread for a library opened with dlopen, such as
// libjpeg's, which the picture codecs bring in) on __tls_get_addr. GCC 12's guess takes a block
// that starts 16 bytes past a 4 KiB boundary for one of glibc 2.19's own allocator and reads its
// bounds from the 16 bytes before it; glibc 2.36 takes these blocks from malloc, so under ASan
// those bytes are a heap chunk's header, the range is bogus (0x24b6 onwards, 32 GiB) and the
// checker's tracer faults on it: "Tracer caught signal 11 ... LeakSanitizer has encountered a
// fatal error". One small block in 128 lands there; the allocations before it decide which.
// Without the guess the blocks are the heap blocks they are and still reached: a pointer held
// only in one is no leak, and one dropped is reported (cmake/sanitizer_tls_test.cpp).
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
