// orvcali-host's start against a minimal Qt Widgets program (minimal_qt_program.cpp), each pair
// interleaved in one run so that the ratio holds on a busy machine:
//   BM_HostVersion  orvcali-host --version against the minimal program's --version (target:
//                   at most 1.5 x): what the host loads and sets up before it answers.
//   BM_HostShot     orvcali-host --time-factor 1000000 --shot OUT.png (the window with the
//                   maximum figure marked on the simulated laser, grabbed and written) against
//                   the minimal program opening, drawing, grabbing and writing one window of the
//                   same size (target: at most 2.5 x).
//   BM_HostCcdRoad  orvcali-host --time-factor 1000 --shot-ccd DIR: the CCD wizard's scripted road
//                   on the simulated camera, its four stages with their camera switches and
//                   settles, against the same yardstick as BM_HostShot (target: at most 5 s of
//                   wall time, the benchmark's own time; its waits follow the time factor).
// Both run on Qt's offscreen platform, the host in a data folder of its own. The counter "ratio"
// is the host's time over the yardstick's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/child_process.h"

namespace {

std::string g_work;  // the host's data folder and the screenshots

std::string Bin(const char* name) {
  return std::string(ORV_BIN_DIR) + "/" + name;
}

void BM_HostVersion(benchmark::State& state) {
  bench::Compare(state, {Bin("orvcali-host"), "--version"},
                 {Bin("minimal_qt_program"), "--version"});
}
BENCHMARK(BM_HostVersion)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_HostShot(benchmark::State& state) {
  bench::Compare(state,
                 {Bin("orvcali-host"), "--time-factor", "1000000", "--shot", g_work + "/host.png"},
                 {Bin("minimal_qt_program"), "--shot", g_work + "/minimal.png"});
}
BENCHMARK(BM_HostShot)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_HostCcdRoad(benchmark::State& state) {
  bench::Compare(state,
                 {Bin("orvcali-host"), "--time-factor", "1000", "--shot-ccd", g_work + "/ccd"},
                 {Bin("minimal_qt_program"), "--shot", g_work + "/minimal.png"});
}
BENCHMARK(BM_HostCcdRoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/orvcali-host-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::perror("host_start_bench: a temporary folder");
    return 1;
  }
  g_work = folder;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("ORVCALI_HOME", folder, 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::system(("rm -rf " + g_work).c_str());
  return 0;
}
