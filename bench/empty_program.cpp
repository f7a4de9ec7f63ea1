// The yardstick of the start-up benchmark: an empty C++ program. Built twice (bench/CMakeLists):
// linked with the C++ runtime, and with the C library alone.
#include <cstdio>

int main() {
  std::puts("empty");
  return 0;
}
