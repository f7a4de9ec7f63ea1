#include "calibration/number_text.h"

#include <charconv>
#include <cmath>

namespace {

std::wstring Widen(const char* begin, const char* end) {
  return std::wstring(begin, end);
}

void AppendWide(const char* begin, const char* end, std::wstring* text) {
  text->append(begin, end);
}

// printf spells the non-finite values "inf" and "nan" with their sign; to_chars agrees, but the
// sign of a NaN is spelled out here so that the two never differ.
bool NonFinite(double value, std::wstring* text) {
  if (std::isfinite(value)) return false;
  *text = std::signbit(value) ? L"-" : L"";
  *text += std::isnan(value) ? L"nan" : L"inf";
  return true;
}

}  // namespace

void AppendIntText(int value, std::wstring* text) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  AppendWide(buf, r.ptr, text);
}

std::wstring IntText(int value) {
  std::wstring text;
  AppendIntText(value, &text);
  return text;
}

std::wstring ExpText(double value) {
  std::wstring text;
  if (NonFinite(value, &text)) return text;
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 6);
  return Widen(buf, r.ptr);
}

void AppendFixedText(double value, std::wstring* text) {
  std::wstring special;
  if (NonFinite(value, &special)) {
    *text += special;
    return;
  }
  char buf[400];  // the largest double has 309 digits before the point
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
  AppendWide(buf, r.ptr, text);
}

std::wstring FixedText(double value) {
  std::wstring text;
  AppendFixedText(value, &text);
  return text;
}
