// Start-up and throughput of the orvcali tool against yardsticks, each measured in one run with
// the yardstick interleaved, so that the ratio holds on a busy machine:
//   BM_Start/<command>  the start of the tool's command against an empty C++ program linked with
//                       the C++ runtime (target: at most 2 x): --version, and "COMMAND --help"
//                       for info, fit and map, which loads and initialises all a command starts
//                       with and parses. "ratio_c" is the same against an empty program that
//                       loads the C library alone, for scale: the C++ runtime's own loading is
//                       most of the gap between the two.
//   BM_Run/<command>    the whole run, for scale: fit of 9 x 9 points, map of no point (these
//                       load the correction engine and build its tables).
//   BM_Run/info/N       info of a file fitted at N x N points (9, 17, 33, 65; target: at most
//                       2 x): it reads and checks what the file stores and fits nothing.
//   BM_Map              orvcali map on 10^7 points against a plain fgets/strtod/printf loop
//                       (target: at most 0.2 x); both write to /dev/null. The tool's fixed cost
//                       (loading the engine, fitting the file, building its table: about 20 ms)
//                       is a tenth of its run there.
// The counter "ratio" is the tool's time over the yardstick's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/child_process.h"

namespace {

using bench::Compare;

std::string g_work;  // a temporary folder with the inputs

std::string Tool() {
  return std::string(ORV_BIN_DIR) + "/orvcali";
}

void BM_Start(benchmark::State& state, std::vector<std::string> args) {
  std::vector<std::string> command{Tool()};
  for (const std::string& a : args) command.push_back(a);
  Compare(state, command, {std::string(ORV_BIN_DIR) + "/startup_empty_program"}, "/dev/null",
          {std::string(ORV_BIN_DIR) + "/startup_empty_c_program"});
}

void BM_Map(benchmark::State& state) {
  Compare(state, {Tool(), "map", g_work + "/field.cor"},
          {std::string(ORV_BIN_DIR) + "/map_baseline"}, g_work + "/points.txt");
}

// The inputs: a 9 x 9 measurement, its correction file, 10^7 points over the field.
bool MakeInputs() {
  char tmpl[] = "/tmp/orvcali-bench-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return false;
  g_work = tmpl;
  const std::string tool = Tool();
  const std::string make =
      tool + " sim measure --points 9 --area 80 --field 100 > " + g_work + "/measured.txt && " +
      tool + " fit --points 9 --area 80 --field 100 -o " + g_work + "/field.cor " + g_work +
      "/measured.txt > /dev/null 2>&1";
  if (std::system(make.c_str()) != 0) return false;
  for (int n : {9, 17, 33, 65}) {
    const std::string points = " --points " + std::to_string(n) + " --area 80 --field 100";
    const std::string base = g_work + "/" + std::to_string(n);
    const std::string one = tool + " sim measure" + points + " > " + base + ".txt && " + tool +
                            " fit" + points + " -o " + base + ".cor " + base +
                            ".txt > /dev/null 2>&1";
    if (std::system(one.c_str()) != 0) return false;
  }
  std::FILE* f = std::fopen((g_work + "/points.txt").c_str(), "w");
  if (f == nullptr) return false;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-50.0, 50.0);
  for (int i = 0; i < 10000000; ++i) std::fprintf(f, "%.4f %.4f\n", u(rng), u(rng));
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!MakeInputs()) {
    std::fprintf(stderr, "startup_bench: cannot make the inputs in %s\n", g_work.c_str());
    return 1;
  }
  const std::string cor = g_work + "/field.cor";
  const std::string measured = g_work + "/measured.txt";
  const std::string out = g_work + "/out.cor";
  struct {
    const char* name;
    std::vector<std::string> args;
  } starts[] = {
      {"BM_Start/version", {"--version"}},
      {"BM_Start/info", {"info", "--help"}},
      {"BM_Start/fit", {"fit", "--help"}},
      {"BM_Start/map", {"map", "--help"}},
      {"BM_Run/info/9", {"info", g_work + "/9.cor"}},
      {"BM_Run/info/17", {"info", g_work + "/17.cor"}},
      {"BM_Run/info/33", {"info", g_work + "/33.cor"}},
      {"BM_Run/info/65", {"info", g_work + "/65.cor"}},
      {"BM_Run/fit", {"fit", "--points", "9", "--area", "80", "--field", "100", "-o", out,
                      measured}},
      {"BM_Run/map", {"map", cor}},
  };
  for (const auto& s : starts) {
    benchmark::RegisterBenchmark(s.name, BM_Start, s.args)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
  }
  benchmark::RegisterBenchmark("BM_Map", BM_Map)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::system(("rm -rf " + g_work).c_str());
  return 0;
}
