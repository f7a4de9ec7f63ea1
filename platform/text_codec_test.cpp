#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/debug_sink.h"
#include "platform/process.h"

namespace {

// Sets ORVCALI_CODEPAGE for one test and restores it after.
class CodePage {
 public:
  explicit CodePage(const char* name) {
    const char* old = getenv("ORVCALI_CODEPAGE");
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (name)
      orv::SetEnvironment("ORVCALI_CODEPAGE", name);
    else
      orv::SetEnvironment("ORVCALI_CODEPAGE", nullptr);
  }
  ~CodePage() {
    if (had_)
      orv::SetEnvironment("ORVCALI_CODEPAGE", old_.c_str());
    else
      orv::SetEnvironment("ORVCALI_CODEPAGE", nullptr);
  }

 private:
  bool had_;
  std::string old_;
};

// POSIX: the setting names the code page. Windows: the system's, 936 when the test runs under a
// Chinese locale (platform_cp936_test).
TEST(TextCodec, GbkRoundTrip) {
  CodePage cp(orv::kWindowsBuild ? nullptr : "GBK");
  if (orv::kWindowsBuild && orv::AnsiCodePage() != "CP936")
    GTEST_SKIP() << "needs code page 936 (platform_cp936_test)";
  EXPECT_EQ(orv::AnsiCodePage(), orv::kWindowsBuild ? "CP936" : "GBK");
  const std::string gbk = "\xD5\xF1\xBE\xB5\xBC\xEC\xB6\xA8";
  EXPECT_EQ(orv::ToAnsi(L"振镜检定"), gbk);
  EXPECT_EQ(orv::FromAnsi(gbk), L"振镜检定");
  EXPECT_EQ(orv::FromAnsi("Cal3=" + gbk + "\r\n"), L"Cal3=振镜检定\r\n");
}

TEST(TextCodec, GbkReplacesWhatDoesNotConvert) {
  if (orv::kWindowsBuild) GTEST_SKIP() << "the system's conversion picks its own replacements";
  CodePage cp("GBK");
  // Not in GBK: the emoji becomes '?'; NUL passes through.
  EXPECT_EQ(orv::ToAnsi(std::wstring(L"a\U0001F600b\0c", 5)), std::string("a?b\0c", 5));
  struct Case {
    std::string bytes;
    std::wstring wide;
  };
  const Case cases[] = {
      {"\x81", L"\xFFFD"},                // lead byte cut off at the end
      {"x\xFF\xFFy", L"x\xFFFD\xFFFDy"},  // bytes that are never valid
      {"\xD5\xF1\x81", L"振\xFFFD"},      // good text, then a truncated sequence
      {std::string("\0\xD5\xF1", 3), std::wstring(L"\0振", 2)},
  };
  for (const auto& c : cases) EXPECT_EQ(orv::FromAnsi(c.bytes), c.wide) << c.bytes.size();
}

TEST(TextCodec, Utf8DecodingReplacesEachBadByte) {
  struct Case {
    std::string bytes;
    std::wstring wide;
  };
  const Case cases[] = {
      {"\xE6\x8C\xAF", L"振"},
      {"\xF0\x9F\x98\x80", L"\U0001F600"},
      {"\xC3", L"\xFFFD"},                      // truncated
      {"\xE2\x82z", L"\xFFFD\xFFFDz"},          // truncated, then more text
      {"\xC0\xAF", L"\xFFFD\xFFFD"},            // overlong
      {"\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},  // surrogate
      {"\x80", L"\xFFFD"},                      // lone continuation byte
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(orv::FromUtf8(c.bytes), c.wide) << c.bytes.size();
  EXPECT_EQ(orv::ToUtf8(L"振镜\U0001F600"), "\xE6\x8C\xAF\xE9\x95\x9C\xF0\x9F\x98\x80");
  EXPECT_EQ(orv::ToUtf8(std::wstring(1, wchar_t(0xD800))), "?");
  if (sizeof(wchar_t) == 4) {  // a wide character beyond Unicode fits 32 bits only
    EXPECT_EQ(orv::ToUtf8(std::wstring(1, wchar_t(0x110000))), "?");
  }
}

TEST(TextCodec, AFileWithTheUtf16MarkIsReadAsUtf16) {
  struct Case {
    std::string bytes;
    std::wstring wide;
  };
  const Case cases[] = {
      {std::string("\xFF\xFE" "a\0\x2F\x63\r\0\n\0", 10), L"a振\r\n"},
      {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), L"\U0001F600"},  // a surrogate pair
      {std::string("\xFF\xFE\x3D\xD8" "b\0", 6), L"\xFFFD" L"b"},    // a lone surrogate
      {std::string("\xFF\xFE" "a\0b", 5), L"a\xFFFD"},                // an odd last byte
      {"plain", L"plain"},                                               // no mark: the code page
  };
  for (const auto& c : cases) EXPECT_EQ(orv::TextOfFile(c.bytes), c.wide) << c.bytes.size();
}

// A file name is any bytes: each byte that is no part of well-formed UTF-8 travels as U+DC80 +
// byte and comes back as itself, whatever surrounds it; UTF-8 decodes as usual. Messages (ToUtf8)
// show such a byte as '?'.
TEST(TextCodec, FileNamesRoundTripWhateverTheirBytes) {
  if (orv::kWindowsBuild) GTEST_SKIP() << "Windows names are wide; its paths are UTF-8 text";
  struct Case {
    std::string bytes;
    std::wstring wide;
  };
  const Case cases[] = {
      {"caf\xE9.cor", L"caf\xDCE9.cor"},            // Latin-1
      {"x\x80y", L"x\xDC80y"},                      // lone continuation byte
      {"cut\xE4\xB8", L"cut\xDCE4\xDCB8"},          // truncated sequence
      {"\xC0\xAF", L"\xDCC0\xDCAF"},                // overlong '/'
      {"\xED\xB2\x80", L"\xDCED\xDCB2\xDC80"},      // a surrogate's own UTF-8
      {"caf\xC3\xA9", L"caf\xE9"},                   // UTF-8
      {"\xE6\xA0\x87\xE5\xAE\x9A", L"标定"},        // CJK
  };
  for (const Case& c : cases) {
    EXPECT_EQ(orv::DecodePath(c.bytes), c.wide) << c.bytes;
    EXPECT_EQ(orv::EncodePath(c.wide), c.bytes) << c.bytes;
  }
  std::string every;
  for (int b = 1; b < 256; ++b) every += char(b), every += "\xC3";
  EXPECT_EQ(orv::EncodePath(orv::DecodePath(every)), every);
  EXPECT_EQ(orv::ToUtf8(orv::DecodePath("caf\xE9.cor")), "caf?.cor");
  EXPECT_EQ(orv::FromUtf8("caf\xE9"), L"caf\xFFFD");  // text keeps its replacement character
}

TEST(TextCodec, CodePageFallsBackToUtf8) {
  if (orv::kWindowsBuild) GTEST_SKIP() << "Windows has no code page setting: the system's is used";
  {
    CodePage cp("NO-SUCH-CODE-PAGE");
    std::string said;
    orv::DebugSink previous = orv::SetDebugSink([&](const std::string& text) { said += text; });
    EXPECT_EQ(orv::AnsiCodePage(), "UTF-8");
    orv::SetDebugSink(previous);
    EXPECT_NE(said.find("NO-SUCH-CODE-PAGE"), std::string::npos);
    EXPECT_EQ(orv::ToAnsi(L"振"), "\xE6\x8C\xAF");
  }
  {
    // Unset in the C locale (ASCII): UTF-8. A new thread resolves the code page afresh.
    CodePage cp(nullptr);
    const char* lc_all = getenv("LC_ALL");
    std::string saved = lc_all ? lc_all : "";
    orv::SetEnvironment("LC_ALL", "C");
    std::string code_page;
    std::thread([&] { code_page = orv::AnsiCodePage(); }).join();
    EXPECT_EQ(code_page, "UTF-8");
    if (lc_all)
      orv::SetEnvironment("LC_ALL", saved.c_str());
    else
      orv::SetEnvironment("LC_ALL", nullptr);
  }
}

TEST(TextCodec, ConvertsOnManyThreadsAtOnce) {
  CodePage cp("GBK");
  // Text the code page holds: Windows has the system's, which may be a Western one.
  const std::wstring text =
      !orv::kWindowsBuild || orv::AnsiCodePage() == "CP936" ? L"振镜检定 " : L"calibr\u00E9 ";
  std::vector<std::thread> threads;
  std::vector<int> good(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&good, &text, t] {
      for (int i = 0; i < 200; ++i)
        good[t] += orv::FromAnsi(orv::ToAnsi(text + std::to_wstring(i))) ==
                   text + std::to_wstring(i);
    });
  }
  for (auto& th : threads) th.join();
  for (int g : good) EXPECT_EQ(g, 200);
}

}  // namespace
