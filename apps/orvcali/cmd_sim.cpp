// orvcali sim measure / sim verify: the correction-point grid marked on the simulated head and
// read back with the measuring device, or a dense grid's error through a correction.
#include <cstdio>
#include <string>

#include "apps/orvcali/calib_steps.h"
#include "apps/orvcali/cli_args.h"
#include "apps/orvcali/cmd_camera.h"
#include "apps/orvcali/commands.h"
#include "apps/orvcali/sim_lab.h"
#include "platform/files.h"

namespace orvcali {

namespace {

bool SeedOption(const Args& args, uint64_t* seed, std::string* error) {
  double value = 1;
  if (!NumberOption(args, "--seed", false, 0, 4294967295.0, &value, error)) return false;
  if (value != static_cast<double>(static_cast<uint64_t>(value))) {
    *error = "option --seed: expected a whole number";
    return false;
  }
  *seed = static_cast<uint64_t>(value);
  return true;
}

int SimMeasure(int argc, char** argv) {
  Args args;
  std::string error;
  if (!ParseArgs(argc, argv, {"--points", "--area", "--field", "--through", "--seed", "--noise"},
                 {}, &args, &error) ||
      !args.positional.empty()) {
    return Fail(2, "sim measure: " + (error.empty() ? "unexpected argument" : error));
  }
  double points = 0, area = 0, field = 0, noise = -1;
  uint64_t seed = 1;
  if (!NumberOption(args, "--field", true, 1e-3, 1e4, &field, &error) ||
      !NumberOption(args, "--area", true, 1e-3, field, &area, &error) ||
      !NumberOption(args, "--points", true, 3, 65, &points, &error) ||
      !NumberOption(args, "--noise", false, 0, 10, &noise, &error) ||
      !SeedOption(args, &seed, &error)) {
    return Fail(2, "sim measure: " + error);
  }
  const int n = static_cast<int>(points);
  if (n != points || SlotOfOrder(n) < 0) {
    return Fail(2, "sim measure: --points must be one of 3, 5, 9, 17, 33, 65, 25");
  }
  tagLmcPar card;
  std::wstring through;
  if (args.Has("--through")) {
    through = AbsolutePath(args.Get("--through"));
    if (!orv::Fs().FileExists(through)) {
      return Fail(2, args.Get("--through") + ": no such correction file");
    }
  }
  if (!CardThrough(args.Has("--through") ? &through : nullptr, field, &card)) {
    return Fail(1, args.Get("--through") + ": cannot mark through this correction file");
  }
  SimLab lab(field, seed, noise);
  const std::vector<tagCalPoint> grid = ResetGrid(n, area);
  for (size_t i = 0; i < grid.size(); ++i) {
    const FieldPoint landed = lab.MarkThrough(card, {grid[i].xNominal, grid[i].yNominal});
    const FieldPoint read = lab.Measure(landed);
    std::printf("%zu %.3f %.3f\n", i + 1, read.x, read.y);
  }
  return 0;
}

int SimVerify(int argc, char** argv) {
  Args args;
  std::string error;
  if (!ParseArgs(argc, argv, {"--area", "--field", "--grid", "--seed"}, {}, &args, &error)) {
    return Fail(2, "sim verify: " + error);
  }
  if (args.positional.size() != 1) return Fail(2, "sim verify: expected one FILE.cor");
  double area = 0, field = 0, grid = 41;
  uint64_t seed = 1;
  if (!NumberOption(args, "--field", true, 1e-3, 1e4, &field, &error) ||
      !NumberOption(args, "--area", true, 1e-3, field, &area, &error) ||
      !NumberOption(args, "--grid", false, 2, 1001, &grid, &error) ||
      !SeedOption(args, &seed, &error)) {
    return Fail(2, "sim verify: " + error);
  }
  if (grid != static_cast<int>(grid)) return Fail(2, "sim verify: --grid: expected a whole number");
  const std::string name = args.positional[0];
  const std::wstring path = AbsolutePath(name);
  if (!orv::Fs().FileExists(path)) return Fail(2, name + ": no such correction file");
  tagLmcPar card;
  if (!CardThrough(&path, field, &card)) {
    return Fail(1, name + ": the correction engine cannot use this file");
  }
  SimLab lab(field, seed);
  const ErrorStats e = VerifyGrid(lab, card, static_cast<int>(grid), area, field);
  std::printf("inside the area (%g mm, %d points): rms %.1f um, max %.1f um\n", area, e.area_points,
              e.area_rms_um, e.area_max_um);
  std::printf("whole field (%g mm, %d points): rms %.1f um, max %.1f um\n", field, e.field_points,
              e.field_rms_um, e.field_max_um);
  return 0;
}

}  // namespace

int CmdSim(int argc, char** argv) {
  const std::string what = argc > 0 ? argv[0] : "";
  if (what == "measure") return SimMeasure(argc - 1, argv + 1);
  if (what == "verify") return SimVerify(argc - 1, argv + 1);
  if (what == "ccd") return CmdSimCcd(argc - 1, argv + 1);
  return Fail(2, "sim: expected 'measure', 'verify' or 'ccd'");
}

}  // namespace orvcali
