#include "calibration/cor_verdict.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"

namespace {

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
    CorState state;
    const char* why;  // part of the reason
  };
  const Case cases[] = {
      {"complete", Cor(Points(9)), CorState::kUsable, ""},
      {"edited nominal points", Cor(Points(9, 4, "0.25 0.125 0.3 0.1")), CorState::kUsable, ""},
      {"an extra point beyond n x n", Cor(Points(10)), CorState::kUsable, ""},
      {"cut after PNT4", Cor(Points(5)), CorState::kDamaged,
       "stack Cal3 in use holds 5 of 9 points (no PNT5"},
      {"three fields", Cor(Points(9, 4, "1 2 3")), CorState::kDamaged, "PNT4: 3 fields"},
      {"five fields", Cor(Points(9, 4, "1 2 3 4 5")), CorState::kDamaged, "PNT4: 5 or more fields"},
      {"empty point line", Cor(Points(9, 4, "")), CorState::kDamaged, "PNT4: 0 fields"},
      {"NaN", Cor(Points(9, 8, "1 2 nan 4")), CorState::kDamaged, "'nan' is no finite number"},
      {"no number", Cor(Points(9, 0, "1 2 3 4x")), CorState::kDamaged, "'4x'"},
      {"field size no number", WithWorkSize("nan"), CorState::kDamaged,
       "damaged: WorkSize 'nan' is no field size"},
      {"field size 0", WithWorkSize("0"), CorState::kDamaged, "WorkSize '0'"},
      {"field size 150", WithWorkSize("1.5e2"), CorState::kUsable, ""},
      {"field size 1e30", WithWorkSize("1e30"), CorState::kDamaged, "WorkSize '1e30'"},
      {"field size 1e-30", WithWorkSize("1e-30"), CorState::kDamaged, "WorkSize '1e-30'"},
      {"area 80", WithValSize("8.0e1"), CorState::kUsable, ""},
      {"area no number", WithValSize("nan"), CorState::kDamaged, "ValSize 'nan'"},
      {"area negative", WithValSize("-80"), CorState::kDamaged, "ValSize '-80'"},
      {"area 1e300", WithValSize("1e300"), CorState::kDamaged, "ValSize '1e300'"},
      {"order names no stack", Cor(Points(9), 4), CorState::kDamaged, "order 4 names no stack"},
      {"stack in use absent", Cor(Points(9), 5), CorState::kDamaged,
       "stack Cal5 in use holds 1 of 25"},
      {"LF-only lines", Cor(Points(9), 3, "\n"), CorState::kNotCorFile, "LF only"},
      {"empty", "", CorState::kNotCorFile, "empty"},
      {"caltype 1", Cor(Points(9), 3, "\r\n", "caltype=1\n"), CorState::kNotCorFile,
       "holds no field correction"},
      {"no caltype", Cor(Points(9), 3, "\r\n", ""), CorState::kNotCorFile,
       "holds no field correction"},
      {"another keyed file", "[FileBegin]\r\n[default]\r\nCOR_FILENAME=a.cor\r\n[FileEnd]\r\n",
       CorState::kNotCorFile, "no [CalCoefs] values"},
  };
  for (const Case& c : cases) {
    WriteBytes(dir.File(L"f.cor"), c.bytes);
    const CorVerdict v = JudgeCorFile(dir.File(L"f.cor"));
    EXPECT_EQ(v.state, c.state) << c.what << ": " << v.why;
    EXPECT_NE(v.why.find(c.why), std::string::npos) << c.what << ": " << v.why;
    EXPECT_EQ(v.Usable(), *c.why == 0) << c.what;
  }
  // A text file that is no correction file is not blamed on its line ends.
  WriteBytes(dir.File(L"f.cor"), "40 -40\n1 2\n");
  const CorVerdict text = JudgeCorFile(dir.File(L"f.cor"));
  EXPECT_EQ(text.state, CorState::kNotCorFile);
  EXPECT_EQ(text.why.find("LF"), std::string::npos) << text.why;

  // What is no file at all: named as such.
  const std::pair<std::wstring, const char*> others[] = {
      {dir.File(L"none.cor"), "no such file"},
      {dir.path(), "is a folder"},
      {L"/dev/null", "is a character device"},
  };
  for (const auto& [path, why] : others) {
    const CorVerdict v = JudgeCorFile(path);
    EXPECT_EQ(v.state, CorState::kUnreadable) << orv::ToUtf8(path);
    EXPECT_NE(v.why.find(why), std::string::npos) << v.why;
  }
}

}  // namespace
