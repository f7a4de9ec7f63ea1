// A loadable library with a single entry, for the dynamic-loading tests.
extern "C" __attribute__((visibility("default"))) int OrvFixtureAnswer() {
  return 42;
}
