#include "calibration/util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "calibration/engine_lib.h"
#include "calibration/run_log.h"
#include "calibration/testing/data_folder.h"
#include "calibration/testing/fake_engine.h"
#include "platform/clock.h"
#include "platform/text_codec.h"

namespace {

// One data folder for the whole binary: the process's run log is created once and keeps it.
// The log level is 3, so the loader's engine failures show in the log.
class LogHome : public testing::Environment {
 public:
  void SetUp() override {
    orv::SetProcessClock(&clock);
    home = std::make_unique<orv_testing::DataFolder>();
    home->Put(home->Path(L"config/KmtCAD.cfg"),
              "[FileBegin]\r\n[SYSPAR]\r\nILOGLEVEL=3\r\n[FileEnd]\r\n");
    RunLog::Instance();  // reads the settings and takes its folder now
  }
  void TearDown() override {
    home.reset();
    orv::SetProcessClock(nullptr);
  }
  static std::string LogText() { return home->Get(home->Path(L"Log/20240305/run.log")); }

  orv::VirtualClock clock;
  static std::unique_ptr<orv_testing::DataFolder> home;
};
std::unique_ptr<orv_testing::DataFolder> LogHome::home;
testing::Environment* const kLogHome = testing::AddGlobalTestEnvironment(new LogHome);

// A 3 x 3 correction file in use, its stack cut to points lines.
std::string CorFile(int points = 9) {
  std::string text = "[FileBegin]\r\n[CalCoefs]\r\ncaltype=2\r\norder=3\r\n[Cal3]\r\n";
  for (int j = 0; j < points; ++j) text += "PNT" + std::to_string(j) + "=1.0 2.0 1.01 2.01\r\n";
  return text + "[FileEnd]\r\n";
}

// Each test starts with a fresh process-wide engine hold and its own module folder.
class UtilTest : public testing::Test {
 protected:
  void SetUp() override { orv::ResetCUtilForTesting(); }
  void TearDown() override { orv::ResetCUtilForTesting(); }
  void PutEngine(const char* library) { orv_testing::PutEngine(dir.Path(L""), library); }
  orv_testing::DataFolder dir;  // the module folder
};

TEST_F(UtilTest, WithoutEngineMapsLinearlyAndClamps) {
  struct Case {
    float x, y;
    double work_size;
    float gx, gy;  // CUtil::CalibPoint
    float cx, cy;  // CalibPointClamped
  };
  const Case cases[] = {
      {0, 0, 100, 32768, 32768, 32768, 32768},
      {60, -60, 100, 72089, -6553, 65535, 0},
      {-50, 50, 100, 0.5f, 65535.5f, 0.5f, 65535},
      {10, 0, 200, 36044.75f, 32768, 36044.75f, 32768},
  };
  for (const Case& c : cases) {
    tagLmcPar card;
    card.CalPar.WorkSize = c.work_size;
    tagPOINTF out{};
    EXPECT_FALSE(CUtil::CalibPoint(card, {c.x, c.y}, out));
    EXPECT_FLOAT_EQ(out.x, c.gx) << c.x;
    EXPECT_FLOAT_EQ(out.y, c.gy) << c.y;
    EXPECT_TRUE(orv::CalibPointClamped(card, {c.x, c.y}, out));
    EXPECT_FLOAT_EQ(out.x, c.cx) << c.x;
    EXPECT_FLOAT_EQ(out.y, c.cy) << c.y;
  }
  EXPECT_NE(LogHome::LogText().find("CUtil::CalibPoint = 126"), std::string::npos);
}

TEST_F(UtilTest, ClampedNeverGivesANumberOutsideTheField) {
  tagLmcPar card;
  card.CalPar.WorkSize = 0.0;  // 0 / 0 in the fallback
  tagPOINTF out{};
  EXPECT_TRUE(orv::CalibPointClamped(card, {0.0f, 1.0f}, out));
  EXPECT_EQ(out.x, 32768.0f);
  EXPECT_EQ(out.y, 65535.0f);
}

TEST_F(UtilTest, InitCalParaWithoutACorrectionFile) {
  struct Case {
    const char* what;
    int32_t use_file;
    bool file_exists;
    int32_t caltype;
    bool restore;
    bool adjust_restored;
  };
  const Case cases[] = {
      {"flag set, file missing", 1, false, 1, true, false},
      {"flag 0, caltype 1, restore", 0, true, 1, true, true},
      {"flag 0, caltype 2, restore", 0, true, 2, true, false},
      {"flag 0, caltype 1, no restore", 0, true, 1, false, false},
  };
  dir.Put(dir.Path(L"card.cor"), "[FileBegin]\r\n[FileEnd]\r\n");
  for (const Case& c : cases) {
    tagLmcPar card;
    card.nUseCorFile = c.use_file;
    card.strCorFile = dir.Path(c.file_exists ? L"card.cor" : L"none.cor").c_str();
    card.CalPar.caltype = c.caltype;
    card.CalPar.bRestoreAdjust = c.restore;
    for (double& a : card.CalPar.Adjust) a = 3.0;
    EXPECT_TRUE(CUtil::InitCalPara(card)) << c.what;
    EXPECT_EQ(card.CalPar.caltype, c.caltype) << c.what;
    EXPECT_EQ(card.CalPar.Adjust[0], c.adjust_restored ? 1.0 : 3.0) << c.what;
    EXPECT_EQ(card.CalPar.Adjust[7], c.adjust_restored ? 100.0 : 3.0) << c.what;
  }
  EXPECT_EQ(LogHome::LogText().find("CUtil::InitCalPara"), std::string::npos)
      << "the engine was reached without a correction file";
}

TEST_F(UtilTest, InitCalParaNeedsTheEngineForAnExistingFile) {
  dir.Put(dir.Path(L"card.cor"), CorFile());
  tagLmcPar card;
  card.nUseCorFile = 1;
  card.strCorFile = dir.Path(L"card.cor").c_str();
  card.CalPar.caltype = 1;
  EXPECT_FALSE(CUtil::InitCalPara(card));
  EXPECT_EQ(card.CalPar.caltype, 2);
  EXPECT_NE(LogHome::LogText().find("CUtil::InitCalPara = 126"), std::string::npos);

  // A failed load is tried again at the next call.
  PutEngine(FAKE_ENGINE_FULL);
  EXPECT_TRUE(CUtil::InitCalPara(card));
  EXPECT_EQ(card.CalPar.EngineInt, static_cast<int32_t>(card.strCorFile.GetLength()));
}

// A file whose stack in use lost points, or is no correction file, never reaches the engine.
TEST_F(UtilTest, InitCalParaRefusesAFileThatIsNoUsableCorrection) {
  PutEngine(FAKE_ENGINE_FULL);
  const std::pair<std::string, const char*> cases[] = {
      {CorFile(5), "damaged: stack Cal3 in use holds 5 of 9 points"},
      {"[FileBegin]\r\n[FileEnd]\r\n", "not a correction file"},
  };
  for (const auto& [bytes, why] : cases) {
    dir.Put(dir.Path(L"card.cor"), bytes);
    tagLmcPar card;
    card.nUseCorFile = 1;
    card.strCorFile = dir.Path(L"card.cor").c_str();
    EXPECT_FALSE(CUtil::InitCalPara(card)) << why;
    EXPECT_EQ(card.CalPar.EngineInt, 0) << "the engine prepared it: " << why;
    EXPECT_NE(LogHome::LogText().find(std::string("CUtil::InitCalPara: ") +
                                      orv::ToUtf8(dir.Path(L"card.cor")) + ": " + why),
              std::string::npos)
        << LogHome::LogText();
  }
}

// Mended: a refused file left the card with the correction prepared before from another file,
// and the card marked through it without a word. From a card prepared with a good file, each
// refusal leaves it uncorrected, as the engine on the refused file alone does; the log line
// stays.
TEST_F(UtilTest, ARefusedFileLeavesTheCardUncorrected) {
  PutEngine(GALVOFIT_ENGINE);
  const std::string good = orv_testing::DataFolder::Get(orv::FromUtf8(SAMPLE_COR));
  std::string damaged;  // the sample's 17 x 17 stack in use without the points PNT2..
  for (size_t at = 0, end; at < good.size(); at = end + 1) {
    end = good.find('\n', at);
    if (end == std::string::npos) end = good.size();
    const std::string line = good.substr(at, end - at + 1);
    if (line.rfind("PNT2", 0) != 0 || at > good.find("[Cal3]")) damaged += line;
  }
  std::string adjusting = good;
  adjusting.replace(adjusting.find("caltype=2"), 9, "caltype=1");
  const std::string refused[] = {damaged, "[FileBegin]\r\n[FileEnd]\r\n", adjusting};
  const tagPOINTF point{40.0f, -40.0f};
  for (const std::string& bytes : refused) {
    dir.Put(dir.Path(L"good.cor"), good);
    dir.Put(dir.Path(L"refused.cor"), bytes);
    tagLmcPar card;
    card.nUseCorFile = 1;
    card.strCorFile = dir.Path(L"good.cor").c_str();
    ASSERT_TRUE(CUtil::InitCalPara(card));
    tagPOINTF through_good{}, uncorrected{};
    ASSERT_TRUE(CUtil::CalibPoint(card, point, through_good));

    tagLmcPar alone = card;  // the engine's own answer for the refused file
    alone.CalPar = GalvoCalRecord();
    alone.strCorFile = dir.Path(L"refused.cor").c_str();
    ASSERT_TRUE(orv::ProcessEngine()->InitCalib(alone.strCorFile.str(), &alone.CalPar) == false);
    CUtil::CalibPoint(alone, point, uncorrected);
    EXPECT_GT(std::fabs(through_good.x - uncorrected.x), 1.0f);

    card.strCorFile = alone.strCorFile;
    EXPECT_FALSE(CUtil::InitCalPara(card));
    tagPOINTF after{};
    CUtil::CalibPoint(card, point, after);
    EXPECT_FLOAT_EQ(after.x, uncorrected.x);
    EXPECT_FLOAT_EQ(after.y, uncorrected.y);
    EXPECT_FLOAT_EQ(after.x, 40.0f * 65535.0f / 100.0f + 32768.0f);
  }
  EXPECT_NE(LogHome::LogText().find("damaged: stack Cal17 in use"), std::string::npos);
}

TEST_F(UtilTest, CalibPointGoesThroughTheEngine) {
  tagLmcPar card;
  tagPOINTF out{};
  EXPECT_FALSE(CUtil::CalibPoint(card, {1.0f, 1.0f}, out));  // no engine yet
  PutEngine(FAKE_ENGINE_FULL);
  EXPECT_TRUE(CUtil::CalibPoint(card, {1.5f, -2.0f}, out));
  EXPECT_FLOAT_EQ(out.x, 32918.0f);
  EXPECT_FLOAT_EQ(out.y, 32568.0f);
}

TEST_F(UtilTest, EngineWithoutCalibPointFallsBack) {
  PutEngine(FAKE_ENGINE_NO_CALIBPOINT);
  tagLmcPar card;
  tagPOINTF out{};
  EXPECT_FALSE(CUtil::CalibPoint(card, {60.0f, -60.0f}, out));
  EXPECT_FLOAT_EQ(out.x, 72089.0f);
}

// The dialogs' workers may be the first users; under the sanitizer builds a racy first use shows.
TEST_F(UtilTest, ConcurrentFirstUseIsSafe) {
  PutEngine(FAKE_ENGINE_FULL);
  dir.Put(dir.Path(L"card.cor"), CorFile());
  const std::wstring cor = dir.Path(L"card.cor");
  const int threads = 8;
  std::atomic<int> ready{0};
  std::atomic<int> wrong{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      tagLmcPar card;
      card.nUseCorFile = 1;
      card.strCorFile = cor.c_str();
      ready.fetch_add(1);
      while (ready.load() < threads) {
      }
      for (int i = 0; i < 200; ++i) {
        tagPOINTF out{};
        const float x = static_cast<float>(t + i % 7);
        if (!CUtil::CalibPoint(card, {x, -x}, out) || out.x != x * 100.0f + 32768.0f) {
          wrong.fetch_add(1);
        }
        if (i % 50 == 0 && !CUtil::InitCalPara(card)) wrong.fetch_add(1);
      }
    });
  }
  for (std::thread& w : workers) w.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
