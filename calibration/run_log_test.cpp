/*
 * Runs RunLog on a temporary data folder with a clock the tests move by hand, and checks
 * filtering, line format, the length cut and retention through the files left behind. Tests that
 * need settings write the configuration first and then build their own RunLog, because the
 * constructor is where it is read.
 */
#include "calibration/run_log.h"

#include <gtest/gtest.h>

#include <string>

#include "calibration/testing/data_folder.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

// 2024-03-05 14:07:09.042 UTC on the virtual clock; the module's folder is a fresh temp folder.
class RunLogTest : public testing::Test {
 protected:
  void SetUp() override { orv::SetProcessClock(&clock); }
  // Runs before the fixture's members are destroyed, so the process clock is reset while the
  // virtual clock still exists.
  void TearDown() override { orv::SetProcessClock(nullptr); }
  void Configure(int level, int keep_code) {
    dir.Put(dir.Path(L"config/KmtCAD.cfg"),
            "[FileBegin]\r\n[SYSPAR]\r\nILOGLEVEL=" + std::to_string(level) +
                "\r\nILOGLEAVEDAY=" + std::to_string(keep_code) + "\r\n[FileEnd]\r\n");
  }
  bool HasDay(const std::wstring& day) const {
    return orv::Fs().FolderExists(dir.Path(L"Log/" + day));
  }
  std::string Today() const { return dir.Get(dir.Path(L"Log/20240305/run.log")); }
  void PutOld(const std::wstring& name) const { dir.Put(dir.Path(L"Log/" + name), "old\r\n"); }

  orv_testing::DataFolder dir;  // the module folder
  orv::VirtualClock clock{1709647629, 42};
};

TEST_F(RunLogTest, DefaultLevelDropsTheModulesMessages) {
  RunLog log;  // no configuration file: level 2, all days kept
  EXPECT_EQ(log.Level(), 2);
  EXPECT_EQ(log.KeepDays(), 99999);
  log.Write(3, L"CUtil::CalibPoint = %d", 126);
  // The level check comes before any file work, so a dropped message does not even create the Log
  // folder.
  EXPECT_FALSE(orv::Fs().FolderExists(dir.Path(L"Log")));
  log.Write(2, L"kept");
  EXPECT_EQ(Today(), "[2024-03-05 14:07:09.042]kept\r\n");
}

TEST_F(RunLogTest, LineCarriesTheTimeStampAndTheFormattedText) {
  Configure(3, 4);
  RunLog log;
  log.Write(3, L"CUtil::InitCalPara = %d", 126);
  // Milliseconds: 09.042 plus 1.5 s gives the 10.542 expected in the second line.
  clock.Advance(1500);
  // In a wide format, %hs takes a narrow string.
  log.Write(1, L"%s|%hs", L"wide", "narrow");
  EXPECT_EQ(Today(),
            "[2024-03-05 14:07:09.042]CUtil::InitCalPara = 126\r\n"
            "[2024-03-05 14:07:10.542]wide|narrow\r\n");
}

TEST_F(RunLogTest, LongMessagesAreCut) {
  Configure(3, 4);
  RunLog log;
  log.Write(1, L"%ls", std::wstring(5000, L'x').c_str());
  const std::string text = Today();
  // The cut applies to the message alone, before the stamp is put in front: 25 + 2047 + 2 = 2074
  // bytes.
  EXPECT_EQ(text.size(), std::string("[2024-03-05 14:07:09.042]").size() + 2047 + 2);
}

TEST_F(RunLogTest, KeepOneDayLeavesOnlyToday) {
  Configure(3, 0);
  for (const wchar_t* day : {L"20240301", L"20240302", L"20240304"}) {
    PutOld(std::wstring(day) + L"/run.log");
  }
  // The pass deletes only files directly inside a day folder, so the subfolder keeps this one from
  // being removed.
  PutOld(L"20240303/sub/file");  // a folder holding a folder stays
  RunLog log;
  // Creates the fifth day folder and then runs the pass, which goes through the four older ones.
  log.Write(3, L"first");
  EXPECT_TRUE(HasDay(L"20240305"));
  EXPECT_FALSE(HasDay(L"20240301"));
  EXPECT_FALSE(HasDay(L"20240302"));
  EXPECT_FALSE(HasDay(L"20240304"));
  EXPECT_TRUE(HasDay(L"20240303"));
}

TEST_F(RunLogTest, RetentionRunsOnceADay) {
  Configure(3, 0);
  RunLog log;
  // Only today's folder exists at this point, so the pass drops nothing but marks itself done.
  log.Write(3, L"first");  // the pass runs here
  PutOld(L"20240101/run.log");
  clock.Advance(1000);
  log.Write(3, L"a second later");
  EXPECT_TRUE(HasDay(L"20240101")) << "the pass ran twice";

  // Now 86401 s after the pass, just over the limit. The next write only clears the flag; the one
  // after it cleans, dropping two of three folders.
  clock.Advance(86400 * 1000);
  log.Write(3, L"re-arms the pass");
  EXPECT_TRUE(HasDay(L"20240101"));
  log.Write(3, L"runs it");
  EXPECT_FALSE(HasDay(L"20240101"));
  EXPECT_TRUE(HasDay(L"20240306"));
  EXPECT_FALSE(HasDay(L"20240305"));
}

TEST(RunLogKeepDays, Codes) {
  // 4 is the code used when the setting is absent; 5 and -1 stand for unknown codes.
  const int expected[][2] = {{0, 1}, {1, 7}, {2, 30}, {3, 30}, {4, 99999}, {5, 99999}, {-1, 99999}};
  for (const auto& e : expected) EXPECT_EQ(orv::KeepDaysOfCode(e[0]), e[1]) << e[0];
}

}  // namespace
