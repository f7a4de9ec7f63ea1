// The yardstick of the start-up benchmark: a C++ program linked with the C++ runtime alone.
#include <cstdio>

int main() {
  std::puts("empty");
  return 0;
}
