// camera calibrate on the five 9 x 6 photographs against a Python script making the same OpenCV
// calls one picture after another (camera_calibrate_reference.py, python3-opencv; target: the
// tool within half the script's wall time). Both as whole processes, wall time. Bench only:
// without python3-opencv the reference reports an error.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

std::string Photos() {
  std::string s;
  for (int k = 1; k <= 5; ++k) s += " " ORV_TESTDATA "/left0" + std::to_string(k) + ".jpg";
  return s;
}

void RunCommand(benchmark::State& state, const std::string& command) {
  for (auto _ : state) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
      state.SkipWithError(("failed: " + command).c_str());
      return;
    }
  }
}

void BM_ToolCalibrate(benchmark::State& state) {
  RunCommand(state, ORVCALI_BIN " camera calibrate --board 9x6 --spacing 25" + Photos());
}
BENCHMARK(BM_ToolCalibrate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_PythonReference(benchmark::State& state) {
  RunCommand(state, "/usr/bin/python3 " ORV_REFERENCE " 9 6 25" + Photos());
}
BENCHMARK(BM_PythonReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
