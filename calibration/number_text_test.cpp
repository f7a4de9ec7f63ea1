#include "calibration/number_text.h"

#include <gtest/gtest.h>

#include <climits>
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
                                0.0000015,    static_cast<float>(0.1)};
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> mm(-200.0, 200.0);
  std::uniform_int_distribution<int> exponent(-40, 40);
  for (int i = 0; i < 20000; ++i) values.push_back(mm(rng) * std::pow(10.0, exponent(rng)));
  for (double v : values) {
    SCOPED_TRACE(v);
    if (std::isnan(v) && std::signbit(v) && orv::kWindowsBuild) {
      // The MinGW runtime prints no sign on a NaN; the files keep the one glibc prints.
      EXPECT_EQ(ExpText(v), L"-nan");
      EXPECT_EQ(FixedText(v), L"-nan");
      continue;
    }
    EXPECT_EQ(ExpText(v), Printf(L"%e", v));
    EXPECT_EQ(FixedText(v), Printf(L"%03.6f", v));
  }
  for (int v : {0, -1, 7, 123456, INT_MAX, INT_MIN}) {
    CString text;
    text.Format(L"%d", v);
    EXPECT_EQ(IntText(v), text.str());
  }
}

}  // namespace
