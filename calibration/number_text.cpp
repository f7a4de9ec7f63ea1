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

namespace {

// sign? (digits [. digits*] | . digits) ([eE] sign? digits)?, the whole text.
bool IsDecimalSyntax(std::string_view t) {
  size_t i = 0;
  auto digits = [&] {
    const size_t start = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i - start;
  };
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t mantissa = digits();
  if (i < t.size() && t[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == t.size();
}

}  // namespace

std::optional<double> ParseNumberText(std::string_view text) {
  if (!IsDecimalSyntax(text)) return std::nullopt;
  // from_chars takes no leading '+'.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> ParseNumberText(std::wstring_view text) {
  // A number is plain ASCII; any other character makes it none.
  std::string narrow;
  narrow.reserve(text.size());
  for (wchar_t c : text) {
    if (c <= 0 || c > 0x7F) return std::nullopt;
    narrow += static_cast<char>(c);
  }
  return ParseNumberText(std::string_view(narrow));
}

bool HasDecimalComma(std::wstring_view text) {
  const size_t comma = text.find(L',');
  if (comma == std::wstring_view::npos || text.find(L',', comma + 1) != std::wstring_view::npos ||
      text.find(L'.') != std::wstring_view::npos) {
    return false;
  }
  std::wstring with_point(text);
  with_point[comma] = L'.';
  return ParseNumberText(std::wstring_view(with_point)).has_value();
}
