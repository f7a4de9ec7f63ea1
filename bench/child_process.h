// Whole programs as a benchmark's subject and yardstick: each run as a child process with its
// standard input from a file and its output to /dev/null, timed by the wall clock, with the
// child's peak resident memory. Pairing the two in one run (Compare) keeps their ratio true on a
// busy machine. POSIX; one benchmark thread.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace bench {

struct ChildRun {
  double seconds = -1;  // -1: it did not start or did not exit with 0
  long peak_kb = 0;     // its largest resident set, KiB
};

// Runs argv (argv[0] a path) with standard input from in and waits for it.
ChildRun RunChild(const std::vector<std::string>& argv, const std::string& in = "/dev/null");

// Times command, interleaved with yardstick (and with second, when given), as manual time;
// "ratio" their means' quotient, "ratio_c" the one against second, "yardstick_ms" the
// yardstick's mean.
void Compare(benchmark::State& state, const std::vector<std::string>& command,
             const std::vector<std::string>& yardstick, const std::string& in = "/dev/null",
             const std::vector<std::string>& second = {});

}  // namespace bench
