#include "calibration/number_text.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orv {

namespace {

// ASCII characters widened in place: an append of a char range would build a temporary string.
void AppendWide(const char* begin, const char* end, std::wstring* text) {
  const size_t old = text->size();
  text->resize(old + static_cast<size_t>(end - begin));
  wchar_t* out = text->data() + old;
  for (const char* p = begin; p != end; ++p) *out++ = static_cast<wchar_t>(*p);
}

std::wstring Widen(const char* begin, const char* end) {
  std::wstring text;
  AppendWide(begin, end, &text);
  return text;
}

// printf spells the non-finite values "inf" and "nan" with their sign; to_chars agrees, but the
// sign of a NaN is spelled out here so that the two never differ.
bool NonFinite(double value, std::wstring* text) {
  if (std::isfinite(value)) return false;
  *text = std::signbit(value) ? L"-" : L"";
  *text += std::isnan(value) ? L"nan" : L"inf";
  return true;
}

// m 10^6 2^-s rounded half to even, for m below 2^53 and s from 1 to 79 (the product is below
// 2^73, its quotient below 2^60).
uint64_t ScaledDown(uint64_t m, int s) {
#if defined(__SIZEOF_INT128__)
  const unsigned __int128 p = static_cast<unsigned __int128>(m) * 1000000u;
  const uint64_t q = static_cast<uint64_t>(p >> s);
  const unsigned __int128 rest = p - (static_cast<unsigned __int128>(q) << s);
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (s - 1);
  return rest > half || (rest == half && (q & 1) != 0) ? q + 1 : q;
#else
  // No 128-bit integer (32-bit builds): the product as two 64-bit halves, hi:lo.
  const uint64_t low = (m & 0xffffffffu) * 1000000u;  // below 2^52
  const uint64_t high = (m >> 32) * 1000000u;         // below 2^41
  const uint64_t lo = low + (high << 32);
  const uint64_t hi = (high >> 32) + (lo < low ? 1 : 0);
  uint64_t q, rest_hi, rest_lo, half_hi, half_lo;
  if (s >= 64) {
    q = hi >> (s - 64);
    rest_hi = hi & ((uint64_t{1} << (s - 64)) - 1);
    rest_lo = lo;
    half_hi = s == 64 ? 0 : uint64_t{1} << (s - 65);
    half_lo = s == 64 ? uint64_t{1} << 63 : 0;
  } else {
    q = (lo >> s) | (hi << (64 - s));
    rest_hi = 0;
    rest_lo = lo & ((uint64_t{1} << s) - 1);
    half_hi = 0;
    half_lo = uint64_t{1} << (s - 1);
  }
  const bool above = rest_hi != half_hi ? rest_hi > half_hi : rest_lo > half_lo;
  const bool tie = rest_hi == half_hi && rest_lo == half_lo;
  return above || (tie && (q & 1) != 0) ? q + 1 : q;
#endif
}

}  // namespace

void AppendIntText(int value, std::wstring* text) {
  // The digits from the last, straight into wide characters.
  wchar_t buf[12];
  wchar_t* p = buf + 12;
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    *--p = static_cast<wchar_t>(L'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = L'-';
  text->append(p, static_cast<size_t>(buf + 12 - p));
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

char* WriteFixedChars(double value, char* out) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased >= 1023 + 40) {  // 2^40 and beyond, and the non-finite values
    return std::to_chars(out, out + kFixedCharsMax, value, std::chars_format::fixed, 6).ptr;
  }
  // value = m 2^e exactly, m odd (or 0); q = value 10^6 rounded half to even, as printf and
  // to_chars round. A float's m has at most 24 bits, so its product fits 64 bits.
  uint64_t m = bits & ((uint64_t{1} << 52) - 1);
  int e = 1 - 1075;
  if (biased != 0) {
    m |= uint64_t{1} << 52;
    e = biased - 1075;
  }
  if (m != 0) {
    const int zeros = __builtin_ctzll(m);
    m >>= zeros;
    e += zeros;
  }
  uint64_t q = 0;  // below 2^60: value is below 2^40
  if (e >= 0) {
    q = (m * 1000000u) << e;
  } else if (m < (uint64_t{1} << 44)) {
    const uint64_t p = m * 1000000u;
    const int s = -e;
    if (s < 64) {
      q = p >> s;
      const uint64_t rest = p & ((uint64_t{1} << s) - 1), half = uint64_t{1} << (s - 1);
      if (rest > half || (rest == half && (q & 1) != 0)) ++q;
    } else if (s == 64 && p > (uint64_t{1} << 63)) {
      q = 1;
    }
  } else if (-e < 80) {  // beyond, the product is below half a unit: q stays 0
    q = ScaledDown(m, -e);
  }
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  if (bits >> 63) *out++ = '-';
  const uint64_t whole = q / 1000000;
  if (whole < 100) {  // the digits of galvo units and millimetres, two at a time
    if (whole >= 10) *out++ = kPairs[2 * whole];
    *out++ = kPairs[2 * whole + 1];
  } else if (whole < 100000) {
    const uint32_t w = static_cast<uint32_t>(whole);
    const int digits = w < 1000 ? 3 : (w < 10000 ? 4 : 5);
    char d[6];
    std::memcpy(d, &kPairs[2 * (w / 10000)], 2);
    std::memcpy(d + 2, &kPairs[2 * (w / 100 % 100)], 2);
    std::memcpy(d + 4, &kPairs[2 * (w % 100)], 2);
    std::memcpy(out, d + 6 - digits, static_cast<size_t>(digits));
    out += digits;
  } else {
    out = std::to_chars(out, out + 24, whole).ptr;
  }
  *out++ = '.';
  const uint32_t frac = static_cast<uint32_t>(q % 1000000);
  std::memcpy(out, &kPairs[2 * (frac / 10000)], 2);
  std::memcpy(out + 2, &kPairs[2 * (frac / 100 % 100)], 2);
  std::memcpy(out + 4, &kPairs[2 * (frac % 100)], 2);
  return out + 6;
}

void AppendFixedText(double value, std::wstring* text) {
  std::wstring special;
  if (NonFinite(value, &special)) {
    *text += special;
    return;
  }
  char buf[kFixedCharsMax];
  AppendWide(buf, WriteFixedChars(value, buf), text);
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

// The plain decimals that measured values and points are ("-40.0125"): at most 19 digits, no
// exponent, and a value that m / 10^k gives exactly rounded (m below 2^53, k at most 22: both
// exact doubles, and one division rounds correctly), so the same double from_chars reads.
// False for any other text, which the full reading then takes.
template <class C>
bool ScanPlainDecimal(const C*& at, const C* end, double* value) {
  const C* p = at;  // kept in a register: at is written once
  bool negative = false;
  if (p != end && (*p == C('-') || *p == C('+'))) negative = *p++ == C('-');
  // Digits beyond 19 may wrap m around: such a text is refused below anyway.
  uint64_t m = 0;
  const C* const first = p;
  for (; p != end && static_cast<unsigned>(*p - C('0')) < 10; ++p)
    m = m * 10 + static_cast<uint64_t>(*p - C('0'));
  const std::ptrdiff_t whole = p - first;
  std::ptrdiff_t decimals = 0;
  if (p != end && *p == C('.')) {
    const C* const fraction = ++p;
    for (; p != end && static_cast<unsigned>(*p - C('0')) < 10; ++p)
      m = m * 10 + static_cast<uint64_t>(*p - C('0'));
    decimals = p - fraction;
  }
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  at = p;
  const std::ptrdiff_t digits = whole + decimals;
  if (digits == 0 || digits > 19 || m > (uint64_t{1} << 53)) return false;
  // m is exact as a signed integer, whose conversion is one instruction.
  const double v = static_cast<double>(static_cast<int64_t>(m)) / kPowers[decimals];
  *value = negative ? -v : v;
  return true;
}

template <class C>
bool PlainDecimal(std::basic_string_view<C> t, double* value) {
  const C* p = t.data();
  const C* const end = p + t.size();
  return ScanPlainDecimal(p, end, value) && p == end;
}

}  // namespace

std::optional<double> ParseNumberText(std::string_view text) {
  double plain = 0;
  if (PlainDecimal(text, &plain)) return plain;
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

bool ParsePlainNumbers(std::string_view text, int count, double* values) {
  const char* p = text.data();
  const char* const end = p + text.size();
  for (int k = 0; k < count; ++k) {
    if (k > 0 && (p == end || *p++ != ' ')) return false;
    if (!ScanPlainDecimal(p, end, &values[k]) || (p != end && *p != ' ')) return false;
  }
  return p == end;
}

bool ParsePlainDecimal(std::string_view text, double* value) {
  return PlainDecimal(text, value);
}

bool ParsePlainDecimal(std::wstring_view text, double* value) {
  return PlainDecimal(text, value);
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

}  // namespace orv
