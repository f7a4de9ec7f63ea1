/*
 * Checks wtoi and wtof against tables of text and expected value, covering partial numbers, text
 * without digits, overflow and null.
 */
#include "platform/numconv.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

TEST(NumConv, Wtoi) {
  struct Case {
    const wchar_t* text;
    int value;
  };
  // The limits are tested on both sides: 2147483647 fits, 2147483648 saturates. "- 5" gives 0
  // because digits must follow the sign directly, and "0x10" stops at the x.
  const Case cases[] = {
      {L"42", 42},
      {L"  \t-17xyz", -17},
      {L"+8", 8},
      {L"", 0},
      {L"abc", 0},
      {L"- 5", 0},
      {L"3.9", 3},
      {L"2147483647", INT_MAX},
      {L"2147483648", INT_MAX},
      {L"99999999999999999999999", INT_MAX},
      {L"-2147483648", INT_MIN},
      {L"-2147483649", INT_MIN},
      {L"-99999999999999999999999", INT_MIN},
      {L"0x10", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(orv::wtoi(c.text), c.value) << "\"" << c.text << "\"";
  EXPECT_EQ(orv::wtoi(nullptr), 0);
}

TEST(NumConv, Wtof) {
  struct Case {
    const wchar_t* text;
    double value;
  };
  const Case cases[] = {
      {L"80", 80.0},
      {L"  -1.5e2junk", -150.0},
      {L"1.000000e+02", 100.0},
      {L".25", 0.25},
      {L"", 0.0},
      {L"abc", 0.0},
      {L"1,5", 1.0},
      {L"1e400", HUGE_VAL},
      {L"-1e400", -HUGE_VAL},
      {L"inf", HUGE_VAL},
      {L"1e-400", 0.0},
  };
  for (const auto& c : cases) EXPECT_EQ(orv::wtof(c.text), c.value) << "\"" << c.text << "\"";
  // NaN is unequal even to itself, so it cannot be a row of the table above.
  EXPECT_TRUE(std::isnan(orv::wtof(L"nan")));
  EXPECT_EQ(orv::wtof(nullptr), 0.0);
}

}  // namespace
