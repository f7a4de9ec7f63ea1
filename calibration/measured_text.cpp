#include "calibration/measured_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "calibration/number_text.h"
#include "platform/cstring.h"
#include "platform/numconv.h"
#include "platform/text_codec.h"

namespace orv {

// n must be at least 2, because the spacing divides by n - 1. For n = 3 over 80 the step is 40 and
// n / 2 is one whole step, so x runs -40, 0, 40 and y runs 40, 0, -40.
std::vector<tagCalPoint> ResetGrid(int n, double val_size) {
  const double step = val_size / (n - 1);
  const double half = (n / 2) * step;
  // The edges are kept in single precision and the table shows four decimals.
  const double x0 = static_cast<float>(-half);
  const double y0 = static_cast<float>(half);
  // Formats and parses back, so that a point equals the number its four-decimal text reads as, not
  // the unrounded product.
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

std::string FormatMeasuredText(const std::vector<tagCalPoint>& points, int decimals) {
  std::string text = "No X Y\r\n";
  char buf[64];
  // With 4 decimals the limit is 0.00005: -0.00004 becomes "0.0000", while -0.00006 becomes
  // "-0.0001".
  auto append = [&](double v) {
    // A value that rounds to zero is written without a sign ("-0.000" would read as zero too,
    // but looks like a fault).
    if (std::fabs(v) < 0.5 * std::pow(10.0, -decimals)) v = 0.0;
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    text.append(buf, r.ptr);
  };
  for (size_t k = 0; k < points.size(); ++k) {
    text += std::to_string(k + 1);
    text += ' ';
    append(points[k].xMeasured);
    text += ' ';
    append(points[k].yMeasured);
    text += "\r\n";
  }
  return text;
}

namespace {

// Runs of spaces give no empty fields. A tab stays inside its field, which then fails to parse as
// a number.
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

namespace {

// The file's text: a leading UTF-8 byte-order mark (editors on other systems may start a file
// with one) is no part of the first field.
std::wstring MeasuredTextOf(const std::string& bytes) {
  const bool bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
  return orv::FromAnsi(bom ? bytes.substr(3) : bytes);
}

// Calls fn(number, line) for each line of text that holds any character, in order, numbered as
// the file's lines (CR LF, a lone CR or a lone LF end one), until fn returns false. Nothing is
// kept, so a file of millions of lines costs no more than its text.
template <typename Fn>
void ForEachLine(const std::wstring& text, Fn fn) {
  int number = 1;
  size_t begin = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size();
    const wchar_t c = end ? L'\n' : text[i];
    if (c != L'\r' && c != L'\n') continue;
    if (i > begin && !fn(number, std::wstring_view(text).substr(begin, i - begin))) return;
    begin = i + 1;
    if (c == L'\n' || i + 1 >= text.size() || text[i + 1] != L'\n') ++number;
  }
}

}  // namespace

std::vector<MeasuredLine> SplitMeasuredLines(const std::string& bytes) {
  std::vector<MeasuredLine> lines;
  ForEachLine(MeasuredTextOf(bytes), [&](int number, std::wstring_view line) {
    std::wstring text(line);
    std::vector<std::wstring> fields = SplitFields(text);
    lines.push_back({number, std::move(text), std::move(fields)});
    return true;
  });
  return lines;
}

size_t CountMeasuredLines(const std::string& bytes, size_t stop_after) {
  size_t count = 0;
  ForEachLine(MeasuredTextOf(bytes), [&](int, std::wstring_view) { return ++count <= stop_after; });
  return count;
}

namespace {

orv::Fault MeasuredWhyNot(const std::string& content, bool whole) {
  if (!whole) {
    return orv::Fault("IDS_WRITE_NOT_MEASURED_LARGE",
                      {std::to_string(orv::kMaxTextFileBytes >> 20)});
  }
  if (content.find('\0') != std::string::npos) return orv::Fault("IDS_WRITE_NOT_MEASURED_TEXT");
  // Each line after the first holds two or three numbers; the first may be a header of two or
  // three words; and there is at least one line of numbers, no more than the largest grid has.
  orv::Fault why;
  size_t lines = 0, values = 0;
  ForEachLine(MeasuredTextOf(content), [&](int number, std::wstring_view line) {
    const std::vector<std::wstring> fields = SplitFields(std::wstring(line));
    const bool numbers =
        std::all_of(fields.begin(), fields.end(),
                    [](const std::wstring& f) { return ParseNumberText(f).has_value(); });
    if (fields.size() < 2 || fields.size() > 3 || (lines > 0 && !numbers) ||
        ++lines > kMaxMeasuredLines) {
      why = orv::Fault("IDS_WRITE_NOT_MEASURED_LINE", {std::to_string(number)});
      return false;
    }
    if (numbers) ++values;
    return true;
  });
  if (!why && values == 0) why = orv::Fault("IDS_WRITE_NOT_MEASURED_NONE");
  return why;
}

const orv::WrittenKind kMeasuredKind{"IDS_KIND_MEASURED_FILE", MeasuredWhyNot,
                                     orv::kMaxTextFileBytes};

}  // namespace

const orv::WrittenKind& MeasuredFileKind() {
  return kMeasuredKind;
}

MeasuredImport ImportMeasuredText(const std::string& bytes, int points_per_side,
                                  const std::vector<NominalRow>& rows) {
  MeasuredImport result;
  // The lines are counted before any is kept: a file of millions of lines is refused by its
  // count, not split first.
  const size_t n2 = static_cast<size_t>(points_per_side) * points_per_side;
  const size_t most = points_per_side > 0 ? n2 + 2 : kMaxMeasuredLines;
  const size_t count = CountMeasuredLines(bytes, most);
  if (count > most || (points_per_side > 0 && count < n2)) {
    result.fault.kind = MeasuredFault::kLineCount;
    result.fault.count = count;
    result.fault.more = count > most;
    return result;
  }
  const std::vector<MeasuredLine> lines = SplitMeasuredLines(bytes);
  std::vector<bool> filled(rows.size(), false);
  auto refuse_value = [&](const MeasuredLine& line, int row, const std::wstring& text) {
    result.fault.kind =
        HasDecimalComma(text) ? MeasuredFault::kDecimalComma : MeasuredFault::kNotANumber;
    result.fault.line = line.number;
    result.fault.row = row;
    result.fault.text = text;
    result.values.clear();
  };
  int k = 0;
  for (const MeasuredLine& line : lines) {
    std::wstring x_text, y_text;
    if (line.fields.size() == 2) {
      ++k;
      x_text = line.fields[0];
      y_text = line.fields[1];
    } else if (line.fields.size() == 3) {
      // The row number is read as its leading digits: a header "No X Y" gives 0 and is skipped.
      k = orv::wtoi(line.fields[0].c_str());
      if (k <= 0) {
        result.notes.push_back({MeasuredNote::kNoRowNumber, line.number, k});
        continue;
      }
      x_text = line.fields[1];
      y_text = line.fields[2];
    } else {
      result.fault.kind = MeasuredFault::kFieldCount;
      result.fault.line = line.number;
      result.fault.text = line.text;
      result.fault.count = line.fields.size();
      return result;
    }
    const std::optional<double> x = ParseNumberText(std::wstring_view(x_text));
    const std::optional<double> y = ParseNumberText(std::wstring_view(y_text));
    if (!x || !y) {
      refuse_value(line, k, !x ? x_text : y_text);
      return result;
    }
    // The record and the engine hold points in single precision: a value beyond it would reach
    // the fit as no number at all.
    if (!std::isfinite(static_cast<float>(*x)) || !std::isfinite(static_cast<float>(*y))) {
      refuse_value(line, k, !std::isfinite(static_cast<float>(*x)) ? x_text : y_text);
      result.fault.kind = MeasuredFault::kOutOfRange;
      return result;
    }
    if (static_cast<size_t>(k) > rows.size()) {
      result.notes.push_back({MeasuredNote::kBeyondGrid, line.number, k});
      continue;
    }
    const NominalRow& nominal = rows[k - 1];
    if (!nominal.present) continue;
    if (filled[k - 1]) result.notes.push_back({MeasuredNote::kRowAgain, line.number, k});
    filled[k - 1] = true;
    MeasuredValue v{k, line.number, x_text, y_text, *x, *y};
    if (TakesNominalSign(nominal.x, *x)) {
      v.x_text = L"-" + v.x_text;
      v.x = -v.x;
      v.x_signed = true;
    }
    if (TakesNominalSign(nominal.y, *y)) {
      v.y_text = L"-" + v.y_text;
      v.y = -v.y;
      v.y_signed = true;
    }
    v.x_on_axis = static_cast<float>(nominal.x) == 0.0f;
    v.y_on_axis = static_cast<float>(nominal.y) == 0.0f;
    result.values.push_back(std::move(v));
  }
  return result;
}

}  // namespace orv
