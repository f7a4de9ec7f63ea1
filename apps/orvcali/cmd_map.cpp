// orvcali map: field points on standard input mapped through a correction file, as a card marks.
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "apps/orvcali/calib_steps.h"
#include "apps/orvcali/cli_args.h"
#include "apps/orvcali/cli_io.h"
#include "apps/orvcali/commands.h"
#include "calibration/util.h"

namespace orvcali {

namespace {

struct MapOptions {
  bool mm = false;
  std::string file;
};

int RunMap(const MapOptions& o) {
  std::string error;
  if (o.file == "-") return Fail(2, "FILE.cor cannot be '-': standard input holds the points");
  if (!JudgeInput(o.file, &error).Usable()) return Fail(2, error);
  tagLmcPar card;
  card.nUseCorFile = 1;
  card.strCorFile = AbsolutePath(o.file).c_str();
  // The card's field size is the file's own: the correction was fitted for it.
  if (!ReadCorrectionFile(card.strCorFile.str(), &card.CalPar, true)) {
    return Fail(2, o.file + ": cannot read the correction file");
  }
  card.dFieldSize = card.CalPar.WorkSize;
  if (!CUtil::InitCalPara(card)) {
    return Fail(1, o.file + ": the correction engine cannot use this file");
  }
  const double field = card.CalPar.WorkSize;
  std::string line;
  for (int number = 1; std::getline(std::cin, line) && !StdoutFailed(); ++number) {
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
    if (o.mm) {
      std::printf("%.6f %.6f\n", (out.x - 32768.0) * field / 65535.0,
                  (out.y - 32768.0) * field / 65535.0);
    } else {
      std::printf("%.6f %.6f\n", out.x, out.y);
    }
  }
  return 0;
}

}  // namespace

void AddMapCommand(CLI::App& app) {
  CLI::App* sub = app.add_subcommand(
      "map",
      "map the points \"x y\" (mm) read from standard input through a correction file, "
      "as a card marks them; one mapped point per line");
  auto o = std::make_shared<MapOptions>();
  sub->add_flag("--mm", o->mm,
                "print the corrected command in field mm, (g - 32768) W / 65535, instead of "
                "galvo units g (0 to 65535)");
  sub->add_option("FILE", o->file, "the correction file (.cor); its WorkSize is the field W")
      ->required();
  SetRun(sub, [o] { return RunMap(*o); });
}

}  // namespace orvcali
