/*
 * Starts programs with posix_spawn and turns their wall times into benchmark counters. In each
 * iteration Compare calls RunChild for the yardstick, the command and, if given, the second
 * program, and sums the seconds; the quotients are formed after the loop. A negative time stops
 * the benchmark before any counter is set.
 */
#include "bench/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>

extern char** environ;

namespace bench {

ChildRun RunChild(const std::vector<std::string>& argv, const std::string& in) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // As a wait status, -1 does not read as a normal exit, so a failed spawn takes the same early
  // return as a crashed child.
  int status = -1;
  rusage usage{};
  if (posix_spawn(&pid, args[0], &files, nullptr, args.data(), environ) == 0) {
    // wait4 reports this child's usage alone, so an earlier, larger child cannot raise the peak.
    wait4(pid, &status, 0, &usage);
  }
  const auto stop = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&files);
  ChildRun run;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
  run.seconds = std::chrono::duration<double>(stop - start).count();
  run.peak_kb = usage.ru_maxrss;
  return run;
}

void Compare(benchmark::State& state, const std::vector<std::string>& command,
             const std::vector<std::string>& yardstick, const std::string& in,
             const std::vector<std::string>& second) {
  double tool = 0, base = 0, base2 = 0;
  for (auto _ : state) {
    const double b = RunChild(yardstick, in).seconds;
    const double t = RunChild(command, in).seconds;
    // Without a second program the 0 passes the failure check and leaves base2 at 0, which drops
    // ratio_c.
    const double b2 = second.empty() ? 0 : RunChild(second, in).seconds;
    if (t < 0 || b < 0 || b2 < 0) {
      state.SkipWithError(("failed: " + command[0] + " " + command[1]).c_str());
      return;
    }
    base += b;
    base2 += b2;
    tool += t;
    state.SetIterationTime(t);
  }
  // Equal run counts make the sums' quotient that of the means: 3 s over 2 s gives 1.5.
  state.counters["ratio"] = base > 0 ? tool / base : 0;
  if (base2 > 0) state.counters["ratio_c"] = tool / base2;
  state.counters["yardstick_ms"] = benchmark::Counter(
      base * 1000 / static_cast<double>(state.iterations()), benchmark::Counter::kDefaults);
}

}  // namespace bench
