#include "platform/numconv.h"

#include <climits>
#include <cstdio>
#include <cwchar>

#include "platform/system.h"

namespace orv {
namespace {

bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

}  // namespace

int wtoi(const wchar_t* text) {
  if (text == nullptr) return 0;
  const wchar_t* p = text;
  while (IsBlank(*p)) ++p;
  bool negative = false;
  if (*p == L'+' || *p == L'-') negative = *p++ == L'-';
  // Accumulate the magnitude and saturate once it leaves the int range, as the Windows runtime
  // does (INT_MAX, or INT_MIN for a negative number), instead of wrapping around.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long value = 0;
  for (; *p >= L'0' && *p <= L'9'; ++p) {
    value = value * 10 + (*p - L'0');
    if (value > limit) {
      value = limit;
      // Keep reading digits without growing the value further.
      while (p[1] >= L'0' && p[1] <= L'9') ++p;
    }
  }
  return static_cast<int>(negative ? -value : value);
}

double wtof(const wchar_t* text) {
  if (text == nullptr) return 0.0;
  return sys::WideToDouble(text);
}

std::string Fixed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace orv
