// orvcali map: field points on standard input mapped through a correction file, as a card marks.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "apps/orvcali/calib_steps.h"
#include "apps/orvcali/cli_args.h"
#include "apps/orvcali/commands.h"
#include "calibration/util.h"
#include "platform/files.h"

namespace orvcali {

int CmdMap(int argc, char** argv) {
  Args args;
  std::string error;
  if (!ParseArgs(argc, argv, {}, {"--mm"}, &args, &error)) return Fail(2, "map: " + error);
  if (args.positional.size() != 1) return Fail(2, "map: expected one FILE.cor");
  const std::string name = args.positional[0];
  tagLmcPar card;
  card.nUseCorFile = 1;
  card.strCorFile = AbsolutePath(name).c_str();
  if (!ReadCorrectionFile(card.strCorFile.str(), &card.CalPar)) {
    return Fail(2, name + ": cannot read the correction file");
  }
  if (!CUtil::InitCalPara(card)) {
    return Fail(1, name + ": the correction engine cannot use this file");
  }
  const bool mm = args.flags.count("--mm") != 0;
  const double field = card.CalPar.WorkSize;
  std::string line;
  for (int number = 1; std::getline(std::cin, line); ++number) {
    std::istringstream fields(line);
    std::string xs, ys, extra;
    if (!(fields >> xs)) continue;  // empty line
    fields >> ys;
    const std::optional<double> x = ParseNumber(xs);
    const std::optional<double> y = ParseNumber(ys);
    if (!x || !y || (fields >> extra)) {
      return Fail(2, "stdin:" + std::to_string(number) + ": expected \"x y\" in mm");
    }
    tagPOINTF out{};
    CalibPointClamped(card, {static_cast<float>(*x), static_cast<float>(*y)}, out);
    if (mm) {
      std::printf("%.6f %.6f\n", (out.x - 32768.0) * field / 65535.0,
                  (out.y - 32768.0) * field / 65535.0);
    } else {
      std::printf("%.6f %.6f\n", out.x, out.y);
    }
  }
  return 0;
}

}  // namespace orvcali
