#include "calibration/cor_verdict.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "calibration/cor_plain_text.h"
#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"

namespace {

using orv::testing::ReadBytes;
using orv::testing::TempFolder;
using orv::testing::WriteBytes;

// A 3 x 3 correction file in use (order 3), line by line, with the point lines of Cal3 given.
std::string Cor(const std::string& points, int order = 3, const char* eol = "\r\n",
                const std::string& caltype = "caltype=2\n") {
  std::string text =
      "[FileBegin]\n[CalCoefs]\nWorkSize=1.000000e+02\norder=" + std::to_string(order) + "\n" +
      caltype + "[Cal3]\n" + points + "order=3\n[Cal5]\nPNT0=1 2 3 4\n[FileEnd]\n";
  std::string out;
  for (char c : text) c == '\n' ? out += eol : out += c;
  return out;
}

std::string Points(int count, int odd = -1, const std::string& odd_value = "") {
  std::string text;
  for (int j = 0; j < count; ++j) {
    const std::string value =
        j == odd ? odd_value : std::to_string(j) + ".5 -40.000000 " + std::to_string(j) + ".51 -40";
    text += "PNT" + std::to_string(j) + "=" + value + "\n";
  }
  return text;
}

std::string WithWorkSize(const std::string& value) {
  std::string text = Cor(Points(9));
  return text.replace(text.find("1.000000e+02"), 12, value);
}

std::string WithValSize(const std::string& value) {
  std::string text = Cor(Points(9));
  return text.insert(text.find("order="), "ValSize=" + value + "\r\n");
}

TEST(CorVerdict, OneVerdictForEachKindOfFile) {
  TempFolder dir;
  struct Case {
    const char* what;
    std::string bytes;  // written as f.cor
    orv::CorState state;
    const char* why;  // part of the reason
  };
  const Case cases[] = {
      {"complete", Cor(Points(9)), orv::CorState::kUsable, ""},
      {"edited nominal points", Cor(Points(9, 4, "0.25 0.125 0.3 0.1")), orv::CorState::kUsable, ""},
      {"an extra point beyond n x n", Cor(Points(10)), orv::CorState::kUsable, ""},
      {"cut after PNT4", Cor(Points(5)), orv::CorState::kDamaged,
       "stack Cal3 in use holds 5 of 9 points (no PNT5"},
      {"three fields", Cor(Points(9, 4, "1 2 3")), orv::CorState::kDamaged, "PNT4: 3 fields"},
      {"five fields", Cor(Points(9, 4, "1 2 3 4 5")), orv::CorState::kDamaged, "PNT4: 5 or more fields"},
      {"empty point line", Cor(Points(9, 4, "")), orv::CorState::kDamaged, "PNT4: 0 fields"},
      {"NaN", Cor(Points(9, 8, "1 2 nan 4")), orv::CorState::kDamaged, "'nan' is no finite number"},
      {"no number", Cor(Points(9, 0, "1 2 3 4x")), orv::CorState::kDamaged, "'4x'"},
      {"field size no number", WithWorkSize("nan"), orv::CorState::kDamaged,
       "damaged: WorkSize 'nan' is no field size"},
      {"field size 0", WithWorkSize("0"), orv::CorState::kDamaged, "WorkSize '0'"},
      {"field size 150", WithWorkSize("1.5e2"), orv::CorState::kUsable, ""},
      {"field size 1e30", WithWorkSize("1e30"), orv::CorState::kDamaged, "WorkSize '1e30'"},
      {"field size 1e-30", WithWorkSize("1e-30"), orv::CorState::kDamaged, "WorkSize '1e-30'"},
      {"area 80", WithValSize("8.0e1"), orv::CorState::kUsable, ""},
      {"area no number", WithValSize("nan"), orv::CorState::kDamaged, "ValSize 'nan'"},
      {"area negative", WithValSize("-80"), orv::CorState::kDamaged, "ValSize '-80'"},
      {"area 1e300", WithValSize("1e300"), orv::CorState::kDamaged, "ValSize '1e300'"},
      {"order names no stack", Cor(Points(9), 4), orv::CorState::kDamaged, "order 4 names no stack"},
      {"stack in use absent", Cor(Points(9), 5), orv::CorState::kDamaged,
       "stack Cal5 in use holds 1 of 25"},
      {"LF-only lines", Cor(Points(9), 3, "\n"), orv::CorState::kNotCorFile, "LF only"},
      {"empty", "", orv::CorState::kNotCorFile, "empty"},
      {"caltype 1", Cor(Points(9), 3, "\r\n", "caltype=1\n"), orv::CorState::kNotCorFile,
       "holds no field correction"},
      {"no caltype", Cor(Points(9), 3, "\r\n", ""), orv::CorState::kNotCorFile,
       "holds no field correction"},
      {"another keyed file", "[FileBegin]\r\n[default]\r\nCOR_FILENAME=a.cor\r\n[FileEnd]\r\n",
       orv::CorState::kNotCorFile, "no [CalCoefs] values"},
  };
  for (const Case& c : cases) {
    WriteBytes(dir.File(L"f.cor"), c.bytes);
    const orv::CorVerdict v = orv::JudgeCorFile(dir.File(L"f.cor"));
    EXPECT_EQ(v.state, c.state) << c.what << ": " << v.English();
    EXPECT_NE(v.English().find(c.why), std::string::npos) << c.what << ": " << v.English();
    EXPECT_EQ(v.Usable(), *c.why == 0) << c.what;
  }
  // A text file that is no correction file is not blamed on its line ends.
  WriteBytes(dir.File(L"f.cor"), "40 -40\n1 2\n");
  const orv::CorVerdict text = orv::JudgeCorFile(dir.File(L"f.cor"));
  EXPECT_EQ(text.state, orv::CorState::kNotCorFile);
  EXPECT_EQ(text.English().find("LF"), std::string::npos) << text.English();

  // What is no file at all: named as such.
  const std::pair<std::wstring, const char*> others[] = {
      {dir.File(L"none.cor"), "no such file"},
      {dir.path(), "is a folder"},
      {L"/dev/null", "is a character device"},
  };
  for (const auto& [path, why] : others) {
    const orv::CorVerdict v = orv::JudgeCorFile(path);
    EXPECT_EQ(v.state, orv::CorState::kUnreadable) << orv::ToUtf8(path);
    EXPECT_NE(v.English().find(why), std::string::npos) << v.English();
  }
}

// The complete 3 x 3 file with the first `from` replaced by `to`.
std::string Edited(const std::string& from, const std::string& to) {
  std::string text = Cor(Points(9));
  return text.replace(text.find(from), from.size(), to);
}

// Files that the store reads as a usable correction and the engine's reader (the profile
// functions) reads otherwise: another caltype or order, lost points, other scale lines. Each was
// called usable, and the card was then prepared from what the engine made of it. The files the
// differential fuzz target found are its seeds too.
TEST(CorVerdict, FilesTheTwoReadersReadOtherwiseAreDamaged) {
  TempFolder dir;
  struct Case {
    const char* what;
    std::string bytes;
    const char* why;   // part of the reason
    const char* seed;  // the file in fuzz/corpus/, or null
  };
  const std::string no_caltype = Cor(Points(9), 3, "\r\n", "");
  const Case cases[] = {
      // The store joins the two, the engine reads the first alone: no caltype.
      {"a repeated section header",
       Edited("WorkSize=1.000000e+02\r\n", "WorkSize=1.000000e+02\r\n[CalCoefs]\r\n"),
       "line 4: section [CalCoefs] comes a second time", "diff_repeated_section.cor"},
      // The store keeps "x\norder" as one key, the engine reads order 5.
      {"a line end LF alone", Edited("order=3\r\n", "x\norder=5\r\norder=3\r\n"),
       "line 4: a line end other than CR LF", "diff_lone_lf.cor"},
      // The store passes over "[CalCoefs] old", the engine takes it for the first [CalCoefs].
      {"text after a header's ']'",
       Edited("[CalCoefs]\r\n", "[CalCoefs] old\r\norder=5\r\n[CalCoefs]\r\n"),
       "line 2: a section header with text after its ']'", "diff_text_after_header.cor"},
      // The store gives the key to the first section, the engine to none.
      {"a key before the first header",
       "caltype=2\r\n" + no_caltype.substr(no_caltype.find("[CalCoefs]")),
       "line 1: key caltype before the first section header", nullptr},
      // "==3": the store reads 3, the engine "=3", which is 0.
      {"a second '='", Edited("order=3\r\n", "order==3\r\n"),
       "line 4: a second '=' in the line of order", "diff_second_equals.cor"},
      {"a value in quotes", Edited("caltype=2", "caltype=\"1\""),
       "line 5: the value of caltype is in quotes", nullptr},
      // The engine reads 255 characters of a value: three fields.
      {"a value beyond 255 characters",
       Edited("0.51 -40\r\n", "0.51" + std::string(260, ' ') + "-40\r\n"),
       "line 7: the value of PNT0 is longer than 255 characters", nullptr},
      {"a byte beyond ASCII", Edited("order=3\r\n", "order=3\r\nunit=\xb5m\r\n"),
       "line 5: a byte that is no printable ASCII", nullptr},
      // Whole numbers: the store reads 0 from hex and from nothing, the engine 1.
      {"caltype in hex", Edited("caltype=2", "caltype=0x1"),
       "CalCoefs caltype '0x1' is no whole number", "diff_hex_caltype.cor"},
      {"caltype empty", Edited("caltype=2", "caltype="), "CalCoefs caltype '' is no whole number",
       nullptr},
      {"grid in hex", Edited("[Cal3]\r\n", "[Cal3]\r\ngrid=0x1\r\n"),
       "Cal3 grid '0x1' is no whole number", nullptr},
      // The store keeps 10000 scale lines, the engine none. No seed: a file of 10000 scale lines
      // takes seconds a run under the fuzzer's sanitizers.
      {"more scale lines than are kept", Edited("[Cal3]\r\n", "[Cal3]\r\nLineCount=20000\r\n"),
       "LineCount 20000 is more than 10000 scale lines", nullptr},
  };
  const bool update = std::getenv("ORV_UPDATE_SAMPLES") != nullptr;
  for (const Case& c : cases) {
    WriteBytes(dir.File(L"f.cor"), c.bytes);
    const orv::CorVerdict v = orv::JudgeCorFile(dir.File(L"f.cor"));
    EXPECT_EQ(v.state, orv::CorState::kDamaged) << c.what << ": " << v.English();
    EXPECT_NE(v.English().find(c.why), std::string::npos) << c.what << ": " << v.English();
    if (c.seed == nullptr) continue;
    const std::wstring seed = orv::FromUtf8(std::string(ORV_SOURCE_DIR "/fuzz/corpus/") + c.seed);
    if (update) WriteBytes(seed, c.bytes);
    EXPECT_TRUE(ReadBytes(seed) == c.bytes)
        << c.seed << " differs from the case; regenerate with ORV_UPDATE_SAMPLES=1";
  }

  // What both read alike stays usable: blanks around a header, a line without '=', a value with
  // blanks inside, no line end after the last line.
  std::string plain = Edited("[Cal3]\r\n", "  [Cal3]\t\r\n; written by hand\r\n");
  plain.resize(plain.size() - 2);
  EXPECT_FALSE(orv::PlainCorTextProblem(plain));
  WriteBytes(dir.File(L"f.cor"), plain);
  EXPECT_TRUE(orv::JudgeCorFile(dir.File(L"f.cor")).Usable()) << orv::JudgeCorFile(dir.File(L"f.cor")).English();
}

}  // namespace
