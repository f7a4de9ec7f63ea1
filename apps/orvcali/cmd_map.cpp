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
#include "calibration/cor_open.h"
#include "calibration/util.h"

namespace orvcali {

namespace {

struct MapOptions {
  bool mm = false;
  std::string file;
};

// A line of points is a few dozen bytes; a longer one is no input of this kind (and /dev/zero,
// which has no line end at all, must not be read into memory without end).
constexpr size_t kMaxLineBytes = 4096;

// Reads one line without its '\n' into *line; false at the end of the input. *too_long when no
// line end came within kMaxLineBytes.
bool ReadLine(std::istream& in, std::string* line, bool* too_long) {
  line->clear();
  *too_long = false;
  std::streambuf* buf = in.rdbuf();
  for (;;) {
    const int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) return !line->empty();
    if (c == '\n') return true;
    if (line->size() >= kMaxLineBytes) {
      *too_long = true;
      return true;
    }
    line->push_back(static_cast<char>(c));
  }
}

int RunMap(const MapOptions& o) {
  std::string error;
  if (o.file == "-") return Fail(2, "FILE.cor cannot be '-': standard input holds the points");
  if (!JudgeInput(o.file, &error).Usable()) return Fail(2, error);
  tagLmcPar card;
  // The integrators' door: the file read-only, its own field size (the correction was fitted for
  // it), the record prepared by the engine as a card's is.
  if (!OpenCorFileWithItsFieldSize(AbsolutePath(o.file), &card.CalPar, &error)) {
    return Fail(1, error);
  }
  card.nUseCorFile = 1;
  card.strCorFile = AbsolutePath(o.file).c_str();
  card.dFieldSize = card.CalPar.WorkSize;
  const double field = card.CalPar.WorkSize;
  std::string line;
  bool too_long = false;
  for (int number = 1; ReadLine(std::cin, &line, &too_long) && !StdoutFailed(); ++number) {
    if (too_long) {
      return Fail(2, "stdin:" + std::to_string(number) + ": a line longer than " +
                         std::to_string(kMaxLineBytes) + " bytes; expected \"x y\" in mm");
    }
    if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);  // UTF-8 mark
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
      ->type_name("")
      ->required();
  sub->footer("Example: echo \"40 -40\" | orvcali map --mm field.cor");
  SetRun(sub, [o] { return RunMap(*o); });
}

}  // namespace orvcali
