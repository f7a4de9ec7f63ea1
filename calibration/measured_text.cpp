#include "calibration/measured_text.h"

#include "platform/cstring.h"
#include "platform/numconv.h"
#include "platform/text_codec.h"

namespace orvcali {

std::vector<tagCalPoint> ResetGrid(int n, double val_size) {
  const double step = val_size / (n - 1);
  const double half = (n / 2) * step;
  // The edges are kept in single precision and the table shows four decimals.
  const double x0 = static_cast<float>(-half);
  const double y0 = static_cast<float>(half);
  auto as_shown = [](double v) {
    CString text;
    text.Format(L"%3.04f", v);
    return orv::wtof(text);
  };
  std::vector<tagCalPoint> points;
  points.reserve(static_cast<size_t>(n) * n);
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const double x = as_shown(c * step + x0);
      const double y = as_shown(y0 - r * step);
      points.push_back({x, y, x, y});
    }
  }
  return points;
}

namespace {

std::vector<std::wstring> SplitFields(const std::wstring& line) {
  std::vector<std::wstring> fields;
  std::wstring current;
  for (wchar_t c : line) {
    if (c == L' ') {
      if (!current.empty()) fields.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) fields.push_back(current);
  return fields;
}

}  // namespace

std::vector<MeasuredLine> SplitMeasuredLines(const std::string& bytes) {
  // Editors on other systems may start a UTF-8 file with a byte-order mark; it is no part of the
  // first field.
  const bool bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
  const std::wstring text = orv::FromAnsi(bom ? bytes.substr(3) : bytes);
  std::vector<MeasuredLine> lines;
  int number = 1;
  std::wstring current;
  auto flush = [&] {
    if (!current.empty()) lines.push_back({number, current, SplitFields(current)});
    current.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'\r' || c == L'\n') {
      flush();
      if (c == L'\n' || i + 1 >= text.size() || text[i + 1] != L'\n') ++number;
    } else {
      current += c;
    }
  }
  flush();
  return lines;
}

}  // namespace orvcali
