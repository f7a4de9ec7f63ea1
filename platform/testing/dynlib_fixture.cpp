// A loadable library with a single entry, for the dynamic-loading tests.
#if defined(_WIN32)
#define ORV_FIXTURE_ENTRY __declspec(dllexport)
#else
#define ORV_FIXTURE_ENTRY __attribute__((visibility("default")))
#endif

extern "C" ORV_FIXTURE_ENTRY int OrvFixtureAnswer() {
  return 42;
}
