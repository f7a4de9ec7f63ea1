// orvcali map: field points on standard input mapped through a correction file, as a card marks.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "apps/orvcali/calib_steps.h"
#include "apps/orvcali/cli_args.h"
#include "apps/orvcali/cli_io.h"
#include "apps/orvcali/cli_text.h"
#include "apps/orvcali/commands.h"
#include "calibration/cor_open.h"
#include "calibration/number_text.h"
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

// Lines of standard input read in large blocks (a million points a second: the stream
// extraction of a synchronised std::cin costs more than the mapping itself). A line is handed
// out without its '\n'; NUL bytes stay part of it.
class LineReader {
 public:
  // Points *line at the next line; false at the end of the input. *too_long when no line end
  // came within kMaxLineBytes.
  bool Next(std::string_view* line, bool* too_long) {
    *too_long = false;
    for (;;) {
      const char* end = static_cast<const char*>(std::memchr(buf_ + pos_, '\n', len_ - pos_));
      if (end != nullptr) {
        const size_t n = static_cast<size_t>(end - (buf_ + pos_));
        *line = std::string_view(buf_ + pos_, n);
        pos_ += n + 1;
        *too_long = n > kMaxLineBytes;
        return true;
      }
      if (len_ - pos_ > kMaxLineBytes) {
        *too_long = true;
        *line = std::string_view();
        return true;
      }
      if (eof_) {
        if (pos_ == len_) return false;
        *line = std::string_view(buf_ + pos_, len_ - pos_);
        pos_ = len_;
        return true;
      }
      std::memmove(buf_, buf_ + pos_, len_ - pos_);
      len_ -= pos_;
      pos_ = 0;
      const size_t got = std::fread(buf_ + len_, 1, sizeof buf_ - len_, stdin);
      len_ += got;
      if (got == 0) eof_ = true;
    }
  }

 private:
  char buf_[1 << 16];
  size_t pos_ = 0, len_ = 0;
  bool eof_ = false;
};

bool IsBlank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');  // tab, line feed, vertical tab, form feed, CR
}

// The next field of *rest, separated by blanks; empty when none is left.
std::string_view NextField(std::string_view* rest) {
  size_t i = 0;
  while (i < rest->size() && IsBlank((*rest)[i])) ++i;
  size_t j = i;
  while (j < rest->size() && !IsBlank((*rest)[j])) ++j;
  const std::string_view field = rest->substr(i, j - i);
  rest->remove_prefix(j);
  return field;
}

// The mapped points' lines, formatted into one block and written with one fwrite when it fills:
// writing and checking stdout on every line was a quarter of map's time. A failed write (a full
// disk, a closed pipe) is found at the block it happened in.
class BlockOutput {
 public:
  // Adds "x y\n" with six decimals, the bytes printf("%.6f %.6f\n") gives. False once stdout
  // failed.
  bool Pair(double x, double y) {
    if (len_ + kLineMax > sizeof buf_ && !Flush()) return false;
    char* p = orv::WriteFixedChars(x, buf_ + len_);
    *p++ = ' ';
    p = orv::WriteFixedChars(y, p);
    *p++ = '\n';
    len_ = static_cast<size_t>(p - buf_);
    return true;
  }
  // Hands the block to stdout; false when stdout has failed.
  bool Flush() {
    if (len_ > 0) std::fwrite(buf_, 1, len_, stdout);
    len_ = 0;
    return !StdoutFailed();
  }

 private:
  static constexpr size_t kLineMax = 2 * orv::kFixedCharsMax + 2;
  char buf_[1 << 16];
  size_t len_ = 0;
};

// Points are mapped in batches: the engine's entry is looked up once per batch, not per point.
constexpr size_t kBatch = 1024;

int RunMap(const MapOptions& o) {
  std::string error;
  if (o.file == "-") return Fail(2, ToolText("IDS_CLI_MAP_NOT_STDIN", {"FILE.cor"}));
  const orv::CorVerdict verdict = JudgeInput(o.file, &error);
  if (!verdict.Usable()) return Fail(2, error);
  // The same verdict info gives: a card could use the file with its own field size, map cannot.
  if (!verdict.own_field_size) return Fail(2, ToolText("IDS_CLI_MAP_NO_FIELD", {o.file}));
  tagLmcPar card;
  // The integrators' door: the file read-only, its own field size (the correction was fitted for
  // it), the record prepared by the engine as a card's is.
  if (!orv::OpenCorFileWithItsFieldSize(AbsolutePath(o.file), &card.CalPar, &error)) {
    return Fail(1, error);
  }
  card.nUseCorFile = 1;
  card.strCorFile = AbsolutePath(o.file).c_str();
  card.dFieldSize = card.CalPar.WorkSize;
  const double field = card.CalPar.WorkSize;
  LineReader reader;
  BlockOutput output;
  tagPOINTF in[kBatch], out[kBatch];
  size_t pending = 0;
  // Maps and prints the points read so far; false once stdout failed.
  auto drain = [&] {
    orv::CalibPointsClamped(card, in, out, pending);
    bool ok = true;
    for (size_t i = 0; i < pending && ok; ++i) {
      ok = o.mm ? output.Pair((out[i].x - 32768.0) * field / 65535.0,
                              (out[i].y - 32768.0) * field / 65535.0)
                : output.Pair(out[i].x, out[i].y);
    }
    pending = 0;
    return ok;
  };
  // A bad line ends the run after the points before it are printed.
  auto fail = [&](const std::string& why) {
    if (drain()) output.Flush();
    return Fail(2, why);
  };
  std::string_view line;
  bool too_long = false;
  for (int number = 1; reader.Next(&line, &too_long); ++number) {
    if (too_long) {
      return fail(ToolText("IDS_CLI_MAP_LONG_LINE",
                           {std::to_string(number), std::to_string(kMaxLineBytes)}));
    }
    if (number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);  // UTF-8 mark
    const std::string_view xs = NextField(&line);
    if (xs.empty()) continue;  // empty line
    const std::string_view ys = NextField(&line);
    const std::optional<double> x = orv::ParseNumberText(xs);
    const std::optional<double> y = orv::ParseNumberText(ys);
    if (!x || !y || !NextField(&line).empty()) {
      return fail(ToolText("IDS_CLI_MAP_EXPECTED", {std::to_string(number)}));
    }
    // A point is two single-precision numbers: one beyond their range would become infinite and
    // map to nothing (the field's centre), so the line is refused as a bad line is.
    for (const auto& [value, text] : {std::pair{*x, xs}, std::pair{*y, ys}}) {
      if (!std::isfinite(static_cast<float>(value)))
        return fail(ToolText("IDS_CLI_MAP_RANGE", {std::to_string(number), std::string(text)}));
    }
    in[pending++] = {static_cast<float>(*x), static_cast<float>(*y)};
    if (pending == kBatch && !drain()) return 0;  // stdout failed: main reports it
  }
  if (drain()) output.Flush();
  return 0;
}

}  // namespace

void AddMapCommand(CLI::App& app) {
  CLI::App* sub = app.add_subcommand("map", HelpText(orv::Fault("IDS_CLI_CMD_MAP")));
  auto o = std::make_shared<MapOptions>();
  sub->add_flag("--mm", o->mm, HelpText(orv::Fault("IDS_CLI_OPT_MAP_MM")));
  sub->add_option("FILE", o->file, HelpText(orv::Fault("IDS_CLI_OPT_MAP_FILE")))
      ->type_name("")
      ->required();
  sub->footer(
      HelpText(orv::Fault("IDS_CLI_HELP_EXAMPLE", {"echo \"40 -40\" | orvcali map --mm field.cor"})));
  SetRun(sub, [o] { return RunMap(*o); });
}

}  // namespace orvcali
