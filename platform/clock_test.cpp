/*
 * Checks the clocks and the events that wait through them. The fixture swaps a virtual clock in
 * for each of its tests and puts the previous one back, so simulated hours pass without real
 * delay. The gated clock test steps a worker thread through sleeps and waits by moving time from
 * the test thread. The remaining tests run real threads against the process clock or a real clock
 * of their own.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/event.h"
#include "platform/testing/gated_clock.h"

namespace {

// Installs a virtual clock as the process clock for one test.
class VirtualTime : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = orv::SetProcessClock(&clock_); }
  void TearDown() override { orv::SetProcessClock(previous_); }
  orv::VirtualClock clock_;
  orv::Clock* previous_ = nullptr;
};

TEST_F(VirtualTime, LocalTimeIsUtcOfTheSetTime) {
  orv::LocalTime t = clock_.Local();
  EXPECT_EQ(t.year, 2024);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.day, 5);
  EXPECT_EQ(t.hour, 14);
  EXPECT_EQ(t.minute, 7);
  EXPECT_EQ(t.second, 9);
  EXPECT_EQ(t.millisecond, 42);
  // One day less the 42 ms already on the clock lands on a whole second: 14:07:09.000 on the next
  // day.
  clock_.SleepMs(86400 * 1000 - 42);
  t = clock_.Local();
  EXPECT_EQ(t.day, 6);
  EXPECT_EQ(t.millisecond, 0);
  EXPECT_EQ(clock_.UnixSeconds(), 1709647629 + 86400);
  EXPECT_EQ(clock_.NowMs(), 86400 * 1000 - 42);
}

TEST_F(VirtualTime, LongTimedWaitTimesOutAtOnceAndAdvancesTime) {
  orv::Event event(false, false);
  const auto real_start = std::chrono::steady_clock::now();
  const int64_t start = clock_.NowMs();
  EXPECT_FALSE(event.Wait(10000));
  EXPECT_EQ(clock_.NowMs() - start, 10000);
  // The real limit is half the simulated wait, so a wait that truly slept 10 s would fail, while a
  // slow machine has room.
  EXPECT_LT(std::chrono::steady_clock::now() - real_start, std::chrono::seconds(5));
  // A zero time-out only polls, so the clock must stay where it was.
  EXPECT_FALSE(event.Wait(0));
  EXPECT_EQ(clock_.NowMs() - start, 10000);
}

TEST_F(VirtualTime, WaitEndsWhenSetBeforeTheDeadline) {
  orv::Event event(false, true);
  EXPECT_TRUE(event.Wait(10000));
  // The event is already set, so the wait succeeds on its first look and no virtual time passes.
  EXPECT_EQ(clock_.NowMs(), 0);
}

// Another thread's sleeps and timed waits are held until the test moves the clock past them; the
// creating thread's sleep moves it; once open, nothing is held.
TEST(GatedClock, HoldsOtherThreadsUntilTheTestMovesTime) {
  orv::testing::GatedClock clock;
  orv::Clock* previous = orv::SetProcessClock(&clock);
  std::atomic<int> stage{0};
  std::thread worker([&] {
    clock.SleepMs(1000);
    stage = 1;
    orv::Event event(false, false);
    EXPECT_FALSE(event.Wait(500));
    stage = 2;
    clock.SleepMs(60000);
    stage = 3;
  });
  // Real time for the worker to reach its next blocking call, or to run on wrongly if it were not
  // held.
  auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };
  settle();
  EXPECT_EQ(stage, 0);
  // Stops 1 ms short of the worker's 1000 ms sleep; the Advance(1) below completes it.
  clock.SleepMs(999);  // the test's own sleep moves time
  settle();
  EXPECT_EQ(stage, 0);
  clock.Advance(1);
  while (stage < 1) std::this_thread::yield();
  // Lets the worker enter its 500 ms wait before time moves again, so that the whole advance
  // counts towards that wait.
  settle();
  EXPECT_EQ(stage, 1);
  clock.Advance(500);
  while (stage < 2) std::this_thread::yield();
  // Without this the worker would stay in its 60 s sleep and join would not return.
  clock.Open();
  worker.join();
  EXPECT_EQ(stage, 3);
  // The worker's three delays add up: 1000 + 500 + 60000 ms.
  EXPECT_GE(clock.NowMs(), 61500);
  orv::SetProcessClock(previous);
}

TEST(Event, AutoResetReleasesOneWaiterPerSet) {
  orv::Event event(false, false);
  std::atomic<int> released{0};
  std::thread a([&] { released += event.Wait(-1); });
  std::thread b([&] { released += event.Wait(-1); });
  event.Set();
  while (released < 1) std::this_thread::yield();
  // Gives the second waiter a chance to wake wrongly before the count is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(released, 1);
  // The second Set frees the remaining thread, without which one of the joins would hang.
  event.Set();
  a.join();
  b.join();
  EXPECT_EQ(released, 2);
  EXPECT_FALSE(event.Wait(0));  // each Set was taken
}

TEST(Event, ManualResetStaysSetUntilReset) {
  orv::Event event(true, false);
  std::thread setter([&] { event.Set(); });
  // The setter may run before or after the wait begins; a manual-reset event stays set, so both
  // orders pass.
  EXPECT_TRUE(event.Wait(INT64_MAX));  // no overflow in the deadline
  setter.join();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_TRUE(event.Wait(0));
  event.Reset();
  EXPECT_FALSE(event.Wait(0));
}

TEST(RealClock, TimedWaitSeesTheCondition) {
  orv::RealClock clock;
  std::mutex mu;
  std::condition_variable cv;
  bool ready = false;
  // Sets the flag under the mutex the wait uses, so the change is either seen by the first check
  // or announced to a thread already waiting.
  std::thread t([&] {
    std::lock_guard<std::mutex> lock(mu);
    ready = true;
    cv.notify_all();
  });
  std::unique_lock<std::mutex> lock(mu);
  EXPECT_TRUE(clock.WaitFor(cv, lock, 60000, [&] { return ready; }));
  lock.unlock();
  t.join();
  const int64_t a = clock.NowMs();
  EXPECT_GE(clock.NowMs(), a);
  EXPECT_GT(clock.UnixSeconds(), 1700000000);
  EXPECT_GE(clock.Local().year, 2024);
}

}  // namespace
