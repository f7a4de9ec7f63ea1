#include "calibration/run_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "calibration/test_folder.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace {

namespace fs = std::filesystem;

// 2024-03-05 14:07:09.042 UTC on the virtual clock; the module's folder is a fresh temp folder.
class RunLogTest : public testing::Test {
 protected:
  void SetUp() override {
    unsetenv("ORVCALI_HOME");
    orv::SetModuleFolderForTesting(dir.wpath());
    orv::SetProcessClock(&clock);
  }
  void TearDown() override {
    orv::SetProcessClock(nullptr);
    orv::SetModuleFolderForTesting(L"");
  }
  void Configure(int level, int keep_code) {
    dir.Write("config/KmtCAD.cfg", "[FileBegin]\r\n[SYSPAR]\r\nILOGLEVEL=" + std::to_string(level) +
                                       "\r\nILOGLEAVEDAY=" + std::to_string(keep_code) +
                                       "\r\n[FileEnd]\r\n");
  }
  bool HasDay(const std::string& day) const { return dir.Exists("Log/" + day); }

  orv::TestFolder dir;
  orv::VirtualClock clock{1709647629, 42};
};

TEST_F(RunLogTest, DefaultLevelDropsTheModulesMessages) {
  RunLog log;  // no configuration file: level 2, all days kept
  EXPECT_EQ(log.Level(), 2);
  EXPECT_EQ(log.KeepDays(), 99999);
  log.Write(3, L"CUtil::CalibPoint = %d", 126);
  EXPECT_FALSE(dir.Exists("Log"));
  log.Write(2, L"kept");
  EXPECT_EQ(dir.Read("Log/20240305/run.log"), "[2024-03-05 14:07:09.042]kept\r\n");
}

TEST_F(RunLogTest, LineCarriesTheTimeStampAndTheFormattedText) {
  Configure(3, 4);
  RunLog log;
  log.Write(3, L"CUtil::InitCalPara = %d", 126);
  clock.Advance(1500);
  log.Write(1, L"%s|%hs", L"wide", "narrow");
  EXPECT_EQ(dir.Read("Log/20240305/run.log"),
            "[2024-03-05 14:07:09.042]CUtil::InitCalPara = 126\r\n"
            "[2024-03-05 14:07:10.542]wide|narrow\r\n");
}

TEST_F(RunLogTest, LongMessagesAreCut) {
  Configure(3, 4);
  RunLog log;
  log.Write(1, L"%ls", std::wstring(5000, L'x').c_str());
  const std::string text = dir.Read("Log/20240305/run.log");
  EXPECT_EQ(text.size(), std::string("[2024-03-05 14:07:09.042]").size() + 2047 + 2);
}

TEST_F(RunLogTest, KeepOneDayLeavesOnlyToday) {
  Configure(3, 0);
  for (const char* day : {"20240301", "20240302", "20240304"})
    dir.Write(std::string("Log/") + day + "/run.log", "old\r\n");
  dir.Write("Log/20240303/sub/file", "x");  // a folder holding a folder stays
  RunLog log;
  log.Write(3, L"first");
  EXPECT_TRUE(HasDay("20240305"));
  EXPECT_FALSE(HasDay("20240301"));
  EXPECT_FALSE(HasDay("20240302"));
  EXPECT_FALSE(HasDay("20240304"));
  EXPECT_TRUE(HasDay("20240303"));
}

TEST_F(RunLogTest, RetentionRunsOnceADay) {
  Configure(3, 0);
  RunLog log;
  log.Write(3, L"first");  // the pass runs here
  dir.Write("Log/20240101/run.log", "old\r\n");
  clock.Advance(1000);
  log.Write(3, L"a second later");
  EXPECT_TRUE(HasDay("20240101")) << "the pass ran twice";

  clock.Advance(86400 * 1000);
  log.Write(3, L"re-arms the pass");
  EXPECT_TRUE(HasDay("20240101"));
  log.Write(3, L"runs it");
  EXPECT_FALSE(HasDay("20240101"));
  EXPECT_TRUE(HasDay("20240306"));
  EXPECT_FALSE(HasDay("20240305"));
}

TEST(RunLogKeepDays, Codes) {
  const int expected[][2] = {{0, 1}, {1, 7}, {2, 30}, {3, 30}, {4, 99999}, {5, 99999}, {-1, 99999}};
  for (const auto& e : expected) EXPECT_EQ(KeepDaysOfCode(e[0]), e[1]) << e[0];
}

}  // namespace
