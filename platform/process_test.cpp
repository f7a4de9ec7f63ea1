// CoresAllowed follows the affinity mask, not the machine's core count.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

namespace {

#ifdef _WIN32
// The cores allowed as a list of processor numbers, and a way to allow only some of them.
using Mask = DWORD_PTR;
Mask Allowed() {
  DWORD_PTR process = 0, system = 0;
  GetProcessAffinityMask(GetCurrentProcess(), &process, &system);
  return process;
}
bool Allow(Mask mask) {
  return SetProcessAffinityMask(GetCurrentProcess(), mask) != 0;
}
std::vector<Mask> Singles(Mask mask) {
  std::vector<Mask> cores;
  for (; mask != 0; mask &= mask - 1) cores.push_back(mask & ~(mask - 1));
  return cores;
}
#else
// The calling thread's mask: the test narrows it on a thread of its own.
using Mask = cpu_set_t;
Mask Allowed() {
  cpu_set_t set;
  CPU_ZERO(&set);
  sched_getaffinity(0, sizeof set, &set);
  return set;
}
bool Allow(const Mask& mask) {
  return sched_setaffinity(0, sizeof mask, &mask) == 0;
}
std::vector<Mask> Singles(const Mask& mask) {
  std::vector<Mask> cores;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &mask)) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    cores.push_back(one);
  }
  return cores;
}
#endif

Mask Union(const Mask& a, const Mask& b) {
#ifdef _WIN32
  return a | b;
#else
  Mask both;
  CPU_OR(&both, &a, &b);
  return both;
#endif
}

}  // namespace

TEST(Process, CoresAllowedFollowsTheAffinityMask) {
  std::thread([] {
    const Mask whole = Allowed();
    const std::vector<Mask> singles = Singles(whole);
    ASSERT_FALSE(singles.empty());
    EXPECT_EQ(orv::CoresAllowed(), static_cast<int>(singles.size()));
    EXPECT_LE(orv::CoresAllowed(), static_cast<int>(std::thread::hardware_concurrency()));
    ASSERT_TRUE(Allow(singles.front()));
    EXPECT_EQ(orv::CoresAllowed(), 1);
    if (singles.size() > 1) {
      ASSERT_TRUE(Allow(Union(singles.front(), singles.back())));
      EXPECT_EQ(orv::CoresAllowed(), 2);
    }
    ASSERT_TRUE(Allow(whole));
    EXPECT_EQ(orv::CoresAllowed(), static_cast<int>(singles.size()));
  }).join();
}
