#include "apps/orvcali/measured_file.h"

#include <cstdio>

#include "apps/orvcali/cli_args.h"
#include "calibration/measured_text.h"
#include "platform/numconv.h"
#include "platform/text_codec.h"

namespace orvcali {

namespace {

std::string Where(const std::string& label, int line) {
  return label + ":" + std::to_string(line) + ": ";
}

}  // namespace

bool ImportMeasured(const std::string& label, const std::string& bytes, int n,
                    std::vector<tagCalPoint>* points, std::vector<std::string>* warnings,
                    std::string* error) {
  const std::vector<MeasuredLine> lines = SplitMeasuredLines(bytes);
  const int rows = n * n;
  if (static_cast<int>(lines.size()) < rows || static_cast<int>(lines.size()) > rows + 2) {
    char text[160];
    std::snprintf(text, sizeof text, "%zu lines, a %d x %d file has %d to %d", lines.size(), n, n,
                  rows, rows + 2);
    *error = label + ": 文件行数不对 (" + text + ")";
    return false;
  }
  std::vector<bool> filled(rows, false);
  int k = 0;
  for (const MeasuredLine& line : lines) {
    const std::vector<std::wstring>& fields = line.fields;
    std::wstring x_text, y_text;
    if (fields.size() == 2) {
      ++k;
      x_text = fields[0];
      y_text = fields[1];
    } else if (fields.size() == 3) {
      k = orv::wtoi(fields[0].c_str());
      if (k <= 0) {
        warnings->push_back(Where(label, line.number) + "no row number, line skipped");
        continue;
      }
      x_text = fields[1];
      y_text = fields[2];
    } else {
      std::string why = std::to_string(fields.size()) + " fields, expected X Y or N X Y";
      if (line.text.find(L'\t') != std::wstring::npos) why += "; tabs do not separate fields";
      *error = Where(label, line.number) + "文件列数不对 (" + why + ")";
      return false;
    }
    if (k > rows) {
      warnings->push_back(Where(label, line.number) + "row " + std::to_string(k) +
                          " is beyond the " + std::to_string(rows) + " points, line skipped");
      continue;
    }
    const std::optional<double> x = ParseNumber(orv::ToUtf8(x_text));
    const std::optional<double> y = ParseNumber(orv::ToUtf8(y_text));
    if (!x || !y) {
      *error =
          Where(label, line.number) + "'" + orv::ToUtf8(!x ? x_text : y_text) + "' is not a number";
      return false;
    }
    if (filled[k - 1]) {
      warnings->push_back(Where(label, line.number) + "row " + std::to_string(k) +
                          " is given again; this line replaces the earlier one");
    }
    tagCalPoint& p = (*points)[k - 1];
    // A device that reports distances without sign: the nominal quadrant gives it.
    const bool x_flip = TakesNominalSign(p.xNominal, *x);
    const bool y_flip = TakesNominalSign(p.yNominal, *y);
    p.xMeasured = x_flip ? -*x : *x;
    p.yMeasured = y_flip ? -*y : *y;
    filled[k - 1] = true;
  }
  std::string missing;
  int missing_count = 0;
  for (int r = 0; r < rows; ++r) {
    if (filled[r]) continue;
    if (++missing_count <= 10) missing += (missing.empty() ? "" : ", ") + std::to_string(r + 1);
  }
  if (missing_count > 0) {
    *error = label + ": no measured value for row" + (missing_count > 1 ? "s " : " ") + missing +
             (missing_count > 10 ? ", ..." : "");
    return false;
  }
  return true;
}

}  // namespace orvcali
