/*
 * Checks CString's printf formatting, its search and edit operations, and its copy and move
 * behaviour. The real-number cases run from a table through one loop, while the other tests carry
 * one string through several calls. Order matters there, because each expectation starts from the
 * text the previous call left.
 */
#include "platform/cstring.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct FormatCase {
  const wchar_t* format;
  double value;
  const wchar_t* expected;
};

TEST(CStringFormat, RealsFollowPrintf) {
  // Width is only a minimum: "%3.05f" asks for five decimals, so -40.00000 is already wider than 3
  // and gets no padding. 20.05 gives 20.1 because the nearest double lies slightly above the
  // halfway point.
  const FormatCase cases[] = {
      {L"%e", 100.0, L"1.000000e+02"},  {L"%e", 0.10000000149011612, L"1.000000e-01"},
      {L"%3.05f", -40.0, L"-40.00000"}, {L"%3.05f", 1.5, L"1.50000"},
      {L"%03.6f", 0.0, L"0.000000"},    {L"%03.6f", -40.3125, L"-40.312500"},
      {L"%3.04f", 2.0, L"2.0000"},      {L"%3.0f", 80.0, L" 80"},
      {L"%0.1f", 20.05, L"20.1"},       {L"%.3f", HUGE_VAL, L"inf"},
  };
  for (const auto& c : cases) {
    CString s;
    s.Format(c.format, c.value);
    EXPECT_EQ(s.str(), c.expected)
        << "format " << CString(c.format).GetLength() << " value " << c.value;
  }
}

TEST(CStringFormat, StringsAndIntegers) {
  CString s;
  s.Format(L"%s=%s\r\n", L"Key", L"值");
  EXPECT_EQ(s.str(), L"Key=值\r\n");
  s.Format(L"Cal%d", 25);
  EXPECT_EQ(s.str(), L"Cal25");
  // The cast comes before the shift, since shifting a 32-bit int by 40 is undefined; 2^40 is
  // 1099511627776.
  s.Format(L"%hs|%S|%c|%I64d|%%", "narrow", "N", L'x', static_cast<long long>(1) << 40);
  EXPECT_EQ(s.str(), L"narrow|N|x|1099511627776|%");
  s.AppendFormat(L"%5d", 7);
  EXPECT_EQ(s.Right(5).str(), L"    7");
  std::wstring big(100000, L'a');
  s.Format(L"%s", big.c_str());
  EXPECT_EQ(s.GetLength(), 100000);
}

TEST(CStringOps, FindMidTrimCase) {
  CString s(L"  C:/dir/AutoSave/file.COR \r\n");
  s.Trim();
  EXPECT_EQ(s.str(), L"C:/dir/AutoSave/file.COR");
  EXPECT_EQ(s.ReverseFind(L'/'), 15);
  EXPECT_EQ(s.Find(L"dir"), 3);
  EXPECT_EQ(s.Find(L'/', 100), -1);
  EXPECT_EQ(s.Mid(16).str(), L"file.COR");
  EXPECT_EQ(s.Mid(16, 100).str(), L"file.COR");
  EXPECT_EQ(s.Mid(100).str(), L"");
  EXPECT_EQ(s.Left(-1).str(), L"");
  EXPECT_EQ(s.Right(3).str(), L"COR");
  CString u(L"ÄBC-Cal");
  u.MakeLower();
  EXPECT_EQ(u.str(), L"Äbc-cal");  // only A-Z are folded
  EXPECT_EQ(CString(L"CalCoefs").CompareNoCase(L"CALCOEFS"), 0);
  // Digits compare as characters, not as numbers: after "cal", '1' sorts before '3', so 17 comes
  // first.
  EXPECT_LT(CString(L"Cal17").CompareNoCase(L"cal3"), 0);
  EXPECT_EQ(s.GetAt(1000), 0);
}

TEST(CStringOps, ReplaceInsertDelete) {
  CString s(L"a;b;c");
  EXPECT_EQ(s.Replace(L";", L"; "), 2);
  EXPECT_EQ(s.str(), L"a; b; c");
  s.Insert(0, L">");
  // Takes "a; " out of ">a; b; c", the three characters after the inserted one.
  s.Delete(1, 3);
  EXPECT_EQ(s.str(), L">b; c");
  EXPECT_EQ(s.Replace(L"", L"x"), 0);
}

}  // namespace

namespace {

// One pointer in size, with value semantics: copies are independent, a moved-from object is
// empty and usable again.
TEST(CStringValue, CopiesAndMoves) {
  static_assert(sizeof(CString) == sizeof(void*));
  CString a = L"first";
  CString copy = a;
  copy += L"!";
  EXPECT_EQ(a, L"first");
  const CString& same = copy;
  copy = same;  // self-assignment keeps the text
  EXPECT_EQ(copy, L"first!");

  CString moved = std::move(a);
  EXPECT_EQ(moved, L"first");
  EXPECT_TRUE(a.IsEmpty());  // NOLINT: a moved-from object is empty
  EXPECT_STREQ(a.GetString(), L"");
  // The move left a null pointer in a; this append allocates a new string through Text().
  a += L"again";
  EXPECT_EQ(a, L"again");

  CString target = L"old";
  target = std::move(a);
  EXPECT_EQ(target, L"again");
  EXPECT_TRUE(a.IsEmpty());  // NOLINT: not the target's old text
  a.Format(L"%d", 7);
  EXPECT_EQ(a, L"7");

  const CString empty;
  EXPECT_EQ(empty.GetLength(), 0);
  EXPECT_EQ(empty.str(), std::wstring());
}

}  // namespace
