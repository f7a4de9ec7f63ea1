// camera calibrate against a Python script making the same OpenCV calls one picture after
// another (camera_calibrate_reference.py, python3-opencv), both as whole processes:
//   BM_ToolCalibrate, BM_PythonReference  wall time on the five 9 x 6 photographs (target: the
//                   tool within half the script's time).
//   BM_PeakMemory/N the largest resident set of each on 160 pictures (the five photographs, each
//                   picture a pixel apart from the others) with N cores allowed to both, so that
//                   both run as many threads (target: the tool at most 1.2 x the script's).
//                   Counters: tool_MB, peer_MB, ratio, and each one's seconds for scale.
// Bench only: without python3-opencv the reference reports an error.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "bench/child_process.h"

namespace {

constexpr int kManyPictures = 160;
std::string g_folder;  // the pictures, removed at the end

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

// kManyPictures distinct pictures in a temporary folder, made once.
const std::vector<std::string>& ManyPictures() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    char folder[] = "/tmp/orvcali-calibrate-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) return out;
    g_folder = folder;
    for (int k = 0; k < kManyPictures; ++k) {
      cv::Mat photo = cv::imread(ORV_TESTDATA "/left0" + std::to_string(1 + k % 5) + ".jpg",
                                 cv::IMREAD_GRAYSCALE);
      if (photo.empty()) return std::vector<std::string>();
      photo.at<uint8_t>(k / photo.cols, k % photo.cols) ^= 1;  // another picture, the same view
      out.push_back(std::string(folder) + "/p" + std::to_string(k) + ".png");
      if (!cv::imwrite(out.back(), photo)) return std::vector<std::string>();
    }
    return out;
  }();
  return names;
}

void BM_PeakMemory(benchmark::State& state) {
  const std::vector<std::string>& pictures = ManyPictures();
  if (pictures.empty()) {
    state.SkipWithError("cannot write the pictures");
    return;
  }
  // The first N cores this process may use, for it and the children it starts.
  cpu_set_t whole, some;
  sched_getaffinity(0, sizeof whole, &whole);
  CPU_ZERO(&some);
  for (int cpu = 0, n = 0; cpu < CPU_SETSIZE && n < state.range(0); ++cpu) {
    if (CPU_ISSET(cpu, &whole)) {
      CPU_SET(cpu, &some);
      ++n;
    }
  }
  if (CPU_COUNT(&some) != state.range(0) || sched_setaffinity(0, sizeof some, &some) != 0) {
    state.SkipWithError("not so many cores allowed");
    return;
  }
  std::vector<std::string> tool{ORVCALI_BIN, "camera",    "calibrate", "--board",
                                "9x6",       "--spacing", "25"};
  std::vector<std::string> peer{"/usr/bin/python3", ORV_REFERENCE, "9", "6", "25"};
  tool.insert(tool.end(), pictures.begin(), pictures.end());
  peer.insert(peer.end(), pictures.begin(), pictures.end());
  bench::ChildRun t, p;
  for (auto _ : state) {
    t = bench::RunChild(tool);
    p = bench::RunChild(peer);
    if (t.seconds < 0 || p.seconds < 0) {
      state.SkipWithError(t.seconds < 0 ? "the tool failed" : "the Python reference failed");
      break;
    }
    state.SetIterationTime(t.seconds);
  }
  sched_setaffinity(0, sizeof whole, &whole);
  state.counters["tool_MB"] = t.peak_kb / 1024.0;
  state.counters["peer_MB"] = p.peak_kb / 1024.0;
  state.counters["ratio"] = p.peak_kb > 0 ? static_cast<double>(t.peak_kb) / p.peak_kb : 0;
  state.counters["tool_s"] = t.seconds;
  state.counters["peer_s"] = p.seconds;
}
BENCHMARK(BM_PeakMemory)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_folder.empty()) std::system(("rm -rf " + g_folder).c_str());
  return 0;
}
