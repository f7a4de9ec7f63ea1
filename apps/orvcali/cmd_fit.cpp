// orvcali fit: a correction file from measured values, as the verification dialog saves one.
#include <cmath>
#include <cstdio>

#include "apps/orvcali/calib_steps.h"
#include "apps/orvcali/cli_args.h"
#include "apps/orvcali/commands.h"
#include "apps/orvcali/measured_file.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace orvcali {

int CmdFit(int argc, char** argv) {
  Args args;
  std::string error;
  if (!ParseArgs(argc, argv, {"--points", "--area", "--field", "--base", "--through", "-o"}, {},
                 &args, &error)) {
    return Fail(2, "fit: " + error);
  }
  double points = 0, area = 0, field = 0;
  if (!NumberOption(args, "--field", true, 1e-3, 1e4, &field, &error) ||
      !NumberOption(args, "--area", true, 1e-3, field, &area, &error) ||
      !NumberOption(args, "--points", true, 3, 65, &points, &error)) {
    return Fail(2, "fit: " + error);
  }
  const int n = static_cast<int>(points);
  if (n != points || SlotOfOrder(n) < 0) {
    return Fail(2, "fit: --points must be one of 3, 5, 9, 17, 33, 65, 25");
  }
  if (!args.Has("-o")) return Fail(2, "fit: missing -o OUT.cor");
  if (args.positional.size() != 1) return Fail(2, "fit: expected one MEASURED.txt file");

  const std::wstring out = AbsolutePath(args.Get("-o"));
  const std::string measured_name = args.positional[0];
  if (!orv::Fs().FolderExists(orv::FolderOf(out))) {
    return Fail(2,
                args.Get("-o") + ": folder " + orv::ToUtf8(orv::FolderOf(out)) + " does not exist");
  }
  std::string bytes;
  if (!orv::Fs().ReadFile(AbsolutePath(measured_name), &bytes)) {
    return Fail(2, measured_name + ": 文件打开失败 (cannot read the file)");
  }

  GalvoCalRecord rec;
  if (args.Has("--base") && !ReadCorrectionFile(AbsolutePath(args.Get("--base")), &rec)) {
    return Fail(2, args.Get("--base") + ": cannot read the correction file");
  }
  if (args.Has("--through")) {
    const std::wstring through = AbsolutePath(args.Get("--through"));
    if (!orv::Fs().FileExists(through)) {
      return Fail(2, args.Get("--through") + ": no such correction file");
    }
    if (!PrepareThrough(through, &rec)) {
      return Fail(1, args.Get("--through") + ": the correction engine cannot use this file");
    }
  }

  std::vector<tagCalPoint> grid = ResetGrid(n, area);
  std::vector<std::string> warnings;
  if (!ImportMeasured(measured_name, bytes, n, &grid, &warnings, &error)) return Fail(2, error);
  for (const std::string& w : warnings) std::fprintf(stderr, "orvcali: warning: %s\n", w.c_str());
  if (std::fabs(grid[0].xMeasured) < 0.000001) {
    return Fail(2, measured_name + ": 数据无效，请检查并更正! (the first measured X is 0)");
  }
  StoreStack(&rec, n, area, field, std::move(grid));
  return FitAndWrite(rec, out, false);
}

}  // namespace orvcali
