// A library with a few bytes of thread-local storage (as libjpeg keeps its SIMD flags), opened
// with dlopen by cmake/sanitizer_tls_test.cpp, so that its block is dynamic TLS.
namespace {
thread_local void* held = nullptr;
}

extern "C" __attribute__((visibility("default"))) void OrvHoldInThread(void* p) {
  held = p;
}
