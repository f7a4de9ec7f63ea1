#include "calibration/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <clocale>
#include <cwchar>
#include <cmath>
#include <limits>
#include <random>

#include "platform/cstring.h"

namespace {

// The stored text must be exactly what C printf makes of the value.
std::wstring Printf(const wchar_t* format, double value) {
  CString text;
  text.Format(format, value);
  return text.str();
}

TEST(NumberText, MatchesPrintf) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> values = {0.0,          -0.0,
                                0.1,          100.0,
                                -40.3125,     1e-7,
                                5e-7,         4.9999995e-7,
                                0.0000005,    123456789.0,
                                1e300,        -1e-300,
                                4.9e-324,     1.7976931348623157e308,
                                inf,          -inf,
                                std::nan(""), -std::nan(""),
                                0.5e-6,       2.5e-6,
                                0.0000015,    static_cast<float>(0.1),
                                // exact ties at the sixth decimal (k / 128), which printf rounds
                                // to even, and galvo units as a card's floats hold them
                                0.0078125,    -0.0234375,
                                1.0078125,    65535.9921875,
                                32767.9999995, 1099511627775.5,
                                static_cast<float>(2102.99023), -1e-7};
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> mm(-200.0, 200.0);
  std::uniform_int_distribution<int> exponent(-40, 40);
  for (int i = 0; i < 20000; ++i) values.push_back(mm(rng) * std::pow(10.0, exponent(rng)));
  for (double v : values) {
    SCOPED_TRACE(v);
    if (std::isnan(v) && std::signbit(v) && orv::kWindowsBuild) {
      // The MinGW runtime prints no sign on a NaN; the files keep the one glibc prints.
      EXPECT_EQ(orv::ExpText(v), L"-nan");
      EXPECT_EQ(orv::FixedText(v), L"-nan");
      continue;
    }
    EXPECT_EQ(orv::ExpText(v), Printf(L"%e", v));
    EXPECT_EQ(orv::FixedText(v), Printf(L"%03.6f", v));
  }
  for (int k = 0; k < 4096; ++k) values.push_back(k / 128.0 - 16.0);
  for (double v : values) {
    char buf[orv::kFixedCharsMax];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    char fast[orv::kFixedCharsMax];
    ASSERT_EQ(std::string(buf, r.ptr), std::string(fast, orv::WriteFixedChars(v, fast))) << v;
  }
  for (int v : {0, -1, 7, 123456, INT_MAX, INT_MIN}) {
    CString text;
    text.Format(L"%d", v);
    EXPECT_EQ(orv::IntText(v), text.str());
  }
}

// What the operator gives as a number must be one, whole: a decimal comma, a unit or a second
// value after it is refused, never read as its leading digits.
TEST(NumberText, ParsesOnlyWholeDecimalNumbers) {
  struct Case {
    const wchar_t* text;
    std::optional<double> value;
    bool decimal_comma;
  };
  const Case cases[] = {
      {L"-40.012", -40.012, false}, {L"+1.5e-3", 1.5e-3, false}, {L".5", 0.5, false},
      {L"5.", 5.0, false},          {L"0", 0.0, false},          {L"1E2", 100.0, false},
      {L"1,5", {}, true},           {L"-40,012", {}, true},      {L",5", {}, true},
      {L"1,5,0", {}, false},        {L"1.5,0", {}, false},       {L"1 5", {}, false},
      {L" 1", {}, false},           {L"1mm", {}, false},         {L"0x10", {}, false},
      {L"inf", {}, false},          {L"nan", {}, false},         {L"1e400", {}, false},
      {L"1e", {}, false},           {L"-", {}, false},           {L".", {}, false},
      {L"", {}, false},             {L"X", {}, false},           {L"１", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + wcslen(c.text)));
    EXPECT_EQ(orv::ParseNumberText(std::wstring_view(c.text)), c.value);
    EXPECT_EQ(orv::HasDecimalComma(c.text), c.decimal_comma);
  }
  // Plain decimals (read without from_chars) give the double from_chars gives, and so do those
  // beyond that reading: more than 19 digits, more than 22 decimals, above 2^53.
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> mm(-500.0, 500.0);
  std::vector<std::string> texts = {"9007199254740993", "12345678901234567890.5", "-0", "-0.0",
                                    "0.00000000000000000000001", "+7.25", "1.", "4.9e-3"};
  char buf[64];
  for (int i = 0; i < 20000; ++i) {
    const int n = std::snprintf(buf, sizeof buf, i % 2 ? "%.4f" : "%.17g", mm(rng));
    texts.emplace_back(buf, n);
  }
  for (const std::string& t : texts) {
    const double expected = std::strtod(t.c_str(), nullptr);
    const std::optional<double> v = orv::ParseNumberText(std::string_view(t));
    ASSERT_TRUE(v.has_value()) << t;
    EXPECT_EQ(*v, expected) << t;
    EXPECT_EQ(std::signbit(*v), std::signbit(expected)) << t;
  }
  // The process locale does not change the reading.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
    EXPECT_EQ(orv::ParseNumberText(std::string_view("2.25")), 2.25);
    std::setlocale(LC_NUMERIC, "C");
  }
}

}  // namespace
