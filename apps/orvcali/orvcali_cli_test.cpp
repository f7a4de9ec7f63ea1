// The orvcali tool run as a user runs it: exit status, messages and the files it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "calibration/testing/data_folder.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace {

struct Result {
  int status;
  std::string out;
  std::string err;
};

class CliTest : public testing::Test {
 protected:
  Result Run(const std::string& args, const std::string& input = "") {
    Write("stdin.txt", input);
    const std::string cmd = "cd " + orv::ToUtf8(dir.Path(L"")) + " && " ORVCALI_BIN " " + args +
                            " <stdin.txt >stdout.txt 2>stderr.txt";
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read("stdout.txt"), Read("stderr.txt")};
  }
  void Write(const std::string& name, const std::string& bytes) {
    dir.Put(dir.Path(orv::FromUtf8(name)), bytes);
  }
  std::string Read(const std::string& name) { return dir.Get(dir.Path(orv::FromUtf8(name))); }
  bool Exists(const std::string& name) {
    const std::wstring path = dir.Path(orv::FromUtf8(name));
    return orv::Fs().FileExists(path) || orv::Fs().FolderExists(path);
  }
  // The nine points of a 3 x 3 grid over 80 mm, measured 0.1 % large.
  static std::string NineLines() {
    std::string text;
    int row = 1;
    for (int y : {40, 0, -40}) {
      for (int x : {-40, 0, 40}) {
        char line[64];
        std::snprintf(line, sizeof line, "%d %.4f %.4f\r\n", row++, x * 1.001 + 0.003,
                      y * 1.001 - 0.002);
        text += line;
      }
    }
    return text;
  }
  orv_testing::DataFolder dir;
};

TEST_F(CliTest, FitRejectsBadInputWithoutWritingAFile) {
  std::string four_fields = NineLines();
  four_fields.replace(four_fields.find("5 "), 2, "5 1 ");
  std::string letters = NineLines();
  letters.replace(letters.find("3 40.0430"), 9, "3 abc");
  std::string missing_row = NineLines();
  missing_row.replace(missing_row.find("9 "), 2, "5 ");
  struct Case {
    const char* what;
    std::string measured;
    std::string args;
    const char* message;
  };
  const std::string fit = "fit --points 3 --area 80 --field 100 ";
  const Case cases[] = {
      {"too few lines", NineLines().substr(0, NineLines().rfind("9 ")), fit + "-o out.cor m.txt",
       "m.txt: 文件行数不对"},
      {"too many lines", NineLines() + "1 2\n2 3\n3 4\n", fit + "-o out.cor m.txt", "文件行数不对"},
      {"four fields", four_fields, fit + "-o out.cor m.txt", "m.txt:5: 文件列数不对"},
      {"letters", letters, fit + "-o out.cor m.txt", "m.txt:3: 'abc' is not a number"},
      {"row without value", missing_row, fit + "-o out.cor m.txt", "no measured value for row 9"},
      {"missing -o folder", NineLines(), fit + "-o nowhere/out.cor m.txt", "does not exist"},
      {"no -o", NineLines(), fit + "m.txt", "missing -o"},
      {"bad point count", NineLines(), "fit --points 4 --area 80 --field 100 -o out.cor m.txt",
       "--points must be one of"},
      {"area beyond field", NineLines(), "fit --points 3 --area 120 --field 100 -o out.cor m.txt",
       "--area"},
      {"unknown option", NineLines(), fit + "--pionts 3 -o out.cor m.txt", "unknown option"},
      {"no measured file", "", fit + "-o out.cor none.txt", "none.txt: 文件打开失败"},
      {"missing base", NineLines(), fit + "--base none.cor -o out.cor m.txt", "none.cor"},
      {"missing through", NineLines(), fit + "--through none.cor -o out.cor m.txt", "none.cor"},
  };
  for (const Case& c : cases) {
    if (!c.measured.empty()) Write("m.txt", c.measured);
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, 2) << c.what << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << "\n" << r.err;
    EXPECT_FALSE(Exists("out.cor")) << c.what;
    EXPECT_FALSE(Exists("nowhere")) << c.what;
  }
}

TEST_F(CliTest, MapRejectsBadInput) {
  EXPECT_EQ(Run("map").status, 2);
  EXPECT_EQ(Run("map none.cor").status, 2);
  EXPECT_EQ(Run("frobnicate").status, 2);
}

TEST_F(CliTest, FitThenMapThroughTheResult) {
  Write("m.txt", "No X Y\r\n" + NineLines());
  const Result fit = Run("fit --points 3 --area 80 --field 100 -o out.cor m.txt");
  ASSERT_EQ(fit.status, 0) << fit.err;
  const std::string cor = Read("out.cor");
  EXPECT_NE(cor.find("[Cal3]"), std::string::npos);
  EXPECT_NE(cor.find("PNT0=-40.000000 40.000000 -40.037000 40.038000"), std::string::npos) << cor;

  // A point measured 0.1 % out is commanded 0.1 % in.
  const Result map = Run("map --mm out.cor", "40 0\n\n-40 -40\n");
  ASSERT_EQ(map.status, 0) << map.err;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_EQ(std::sscanf(map.out.c_str(), "%lf %lf %lf %lf", &x1, &y1, &x2, &y2), 4) << map.out;
  EXPECT_NEAR(x1, (40 - 0.003) / 1.001, 0.01);
  EXPECT_NEAR(x2, (-40 - 0.003) / 1.001, 0.01);
  EXPECT_NEAR(y2, (-40 + 0.002) / 1.001, 0.01);

  // A device that reports distances without sign: the nominal quadrant gives the sign.
  std::string unsigned_lines = NineLines();
  unsigned_lines.erase(std::remove(unsigned_lines.begin(), unsigned_lines.end(), '-'),
                       unsigned_lines.end());
  Write("u.txt", unsigned_lines);
  ASSERT_EQ(Run("fit --points 3 --area 80 --field 100 -o u.cor u.txt").status, 0);
  const std::string unsigned_cor = Read("u.cor");
  EXPECT_NE(unsigned_cor.find("PNT6=-40.000000 -40.000000 -40.037000 -40.042000"),
            std::string::npos)
      << unsigned_cor;

  const Result bad = Run("map out.cor", "1 2 3\n");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("stdin:1:"), std::string::npos);
}

// The simulated bench: measure, fit, verify, as the README shows it.
// Points the engine refuses are bad input: exit 2, the check, its figure and a hint, no file.
TEST_F(CliTest, FitNamesTheCheckThatRefusesThePoints) {
  std::string text;
  int row = 1;
  for (int y : {40, 0, -40}) {
    for (int x : {-40, 0, 40}) {
      char line[64];
      // X read 10 % large, as a wrong field size gives, on a head 0.06 mm off centre.
      std::snprintf(line, sizeof line, "%d %.4f %.4f\n", row++, x * 1.10 + 0.06, y * 1.0);
      text += line;
    }
  }
  Write("m.txt", text);
  const Result r = Run("fit --points 3 --area 80 --field 100 -o out.cor m.txt");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("refused by the distortion check: the fitted distortion reaches 5.06 mm"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("check the field size and the units"), std::string::npos) << r.err;
  EXPECT_FALSE(Exists("out.cor"));
}

TEST_F(CliTest, SimulatedRoundImprovesTheField) {
  const Result measured = Run("sim measure --points 9 --area 80 --field 100 --seed 3");
  ASSERT_EQ(measured.status, 0) << measured.err;
  EXPECT_EQ(std::count(measured.out.begin(), measured.out.end(), '\n'), 81);
  Write("m.txt", measured.out);
  const Result fit = Run("fit --points 9 --area 80 --field 100 -o c.cor m.txt");
  ASSERT_EQ(fit.status, 0) << fit.err;

  double rms = 0, max = 0;
  const Result verify = Run("sim verify c.cor --area 80 --field 100 --grid 21 --seed 3");
  ASSERT_EQ(verify.status, 0) << verify.err;
  ASSERT_EQ(std::sscanf(verify.out.c_str(),
                        "inside the area (%*g mm, %*d points): rms %lf um, max %lf", &rms, &max),
            2)
      << verify.out;
  EXPECT_LT(rms, 40.0) << verify.out;  // about 200 um uncorrected

  EXPECT_EQ(Run("sim verify none.cor --area 80 --field 100").status, 2);
  EXPECT_EQ(Run("sim measure --points 9 --area 80 --field 100 --through none.cor").status, 2);
  EXPECT_EQ(Run("sim measure --points 4 --area 80 --field 100").status, 2);
  EXPECT_EQ(Run("sim frobnicate").status, 2);
}

TEST_F(CliTest, DemoWritesItsCorrectionsAndTheTable) {
  ASSERT_TRUE(orv::Fs().CreateFolderPath(dir.Path(L"out")));
  const Result demo = Run("demo --out out");
  ASSERT_EQ(demo.status, 0) << demo.err;
  for (const char* file : {"out/demo_3x3.cor", "out/demo_9x9.cor", "out/demo_9x9_2.cor"}) {
    EXPECT_TRUE(Exists(file)) << file;
  }
  double before = 0, after = 0;
  const size_t first = demo.out.find("uncorrected");
  const size_t last = demo.out.find("9 x 9 through 9 x 9");
  ASSERT_NE(first, std::string::npos) << demo.out;
  ASSERT_NE(last, std::string::npos) << demo.out;
  ASSERT_EQ(std::sscanf(demo.out.c_str() + first, "uncorrected %lf", &before), 1);
  ASSERT_EQ(std::sscanf(demo.out.c_str() + last, "9 x 9 through 9 x 9 %lf", &after), 1);
  EXPECT_GT(before, 100.0) << demo.out;
  EXPECT_LT(after, 20.0) << demo.out;
  EXPECT_EQ(Run("demo --out missing").status, 2);
}

}  // namespace
