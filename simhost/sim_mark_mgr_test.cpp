#include "simhost/sim_mark_mgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "calibration/ini_file.h"
#include "calibration/testing/data_folder.h"
#include "calibration/testing/fake_engine.h"
#include "calibration/util.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace {

using orv::host::BurntLine;
using orv::host::PointMm;
using orv::sim::Point2;

std::vector<tagPathData> Square(float half) {
  return {Polyline({{-half, -half}, {half, -half}, {half, half}, {-half, half}, {-half, -half}})};
}

// Each test runs on the virtual clock with its own module folder (and so its own engine, or
// none) and a fresh engine hold.
class SimMarkMgrTest : public testing::Test {
 protected:
  void SetUp() override {
    orv::SetProcessClock(&clock);
    orv::ResetCUtilForTesting();
    mgr.AddDefaultCards();
  }
  void TearDown() override {
    orv::ResetCUtilForTesting();
    orv::SetProcessClock(nullptr);
  }
  tagLmcPar& Card(int i) { return (*mgr.m_pLmcPars)[i]; }

  orv::VirtualClock clock;
  orv_testing::DataFolder dir;  // the module's folder: its engine, or none
  CSimMarkMgr mgr;
  tagMarkCtlData ctl;
};

void ExpectNear(PointMm got, Point2 want, double tol, const char* what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
}

TEST_F(SimMarkMgrTest, MarksThroughTheCardCorrectionOntoTheHead) {
  // The stand-in engine maps x mm to 100 x + 32768 galvo units: a known correction that
  // shrinks the figure to 100 * 100 / 65535 of its size on the 100 mm card.
  orv_testing::PutEngine(dir.Path(L""), FAKE_ENGINE_FULL);
  wchar_t device[] = L"0";
  ASSERT_TRUE(mgr.MarkPathsSDK(device, Square(200.0f), &ctl, Card(0), nullptr));

  const orv::sim::ScanHead& head = mgr.HeadOf(0);
  const std::vector<BurntLine> lines = mgr.Surface().LinesOfRun(mgr.LastRun());
  ASSERT_EQ(lines.size(), 1u);
  const std::vector<PointMm>& pts = lines[0].points;
  auto landed = [&](double gx, double gy) {
    const Point2 c = head.FromGalvo(gx, gy);
    return head.Landed(c.x, c.y);
  };
  const double lo = -200.0 * 100.0 + 32768.0, hi = 200.0 * 100.0 + 32768.0;
  const double tol = 0.012;  // six sigma of the 2 um jitter
  ExpectNear(pts.front(), landed(lo, lo), tol, "first corner");
  ExpectNear(pts.back(), landed(lo, lo), tol, "closing corner");
  // The first side is straight in galvo units: its middle sample lands where the head puts
  // the galvo midpoint, not on the chord between the landed corners.
  const size_t per_side = (pts.size() - 1) / 4, mid = per_side / 2;
  const double t = static_cast<double>(mid) / per_side;
  ExpectNear(pts[mid], landed(lo + (hi - lo) * t, lo), tol, "middle of the first side");
  ExpectNear(pts[per_side], landed(hi, lo), tol, "second corner");
}

TEST_F(SimMarkMgrTest, WithoutEngineMapsLinearlyAndClampsToTheField) {
  wchar_t device[] = L"1";  // the 160 mm card with a distorted head
  std::vector<tagPathData> paths = {Polyline({{0.0f, 0.0f}, {30.0f, -20.0f}}),
                                    Polyline({{500.0f, 0.0f}, {500.0f, 10.0f}})};
  ASSERT_TRUE(mgr.MarkPathsSDK(device, paths, &ctl, Card(1), nullptr));
  const orv::sim::ScanHead& head = mgr.HeadOf(1);
  const std::vector<BurntLine> lines = mgr.Surface().Lines();
  ASSERT_EQ(lines.size(), 2u);
  ExpectNear(lines[0].points.back(), head.Landed(30.0, -20.0), 0.012, "inside the field");
  // x = 500 mm is beyond the 80 mm half field: the galvo stops at its end.
  ExpectNear(lines[1].points.front(), head.Landed(80.0, 0.0), 0.012, "clamped");

  // The run's landing errors, where each point was meant to go and where it went: every vertex
  // of the 36 mm line, and one at the centre of the 10 mm one (a mark), the mean of its two.
  int run = 0;
  const std::vector<orv::host::LandingError> errors = mgr.Surface().LastLandingErrors(&run);
  EXPECT_EQ(run, mgr.LastRun());
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[1].nominal.x, 30.0);
  EXPECT_EQ(errors[1].nominal.y, -20.0);
  const Point2 at = head.Landed(30.0, -20.0);
  EXPECT_DOUBLE_EQ(errors[1].landed.x, at.x);
  EXPECT_DOUBLE_EQ(errors[1].landed.y, at.y);
  EXPECT_EQ(errors[2].nominal.y, 5.0);
  // Clamped: 420 mm short.
  EXPECT_NEAR(errors[2].landed.x, (head.Landed(80.0, 0.0).x + head.Landed(80.0, 10.0).x) / 2, 0.005);
}

TEST_F(SimMarkMgrTest, RunTakesTheTimeOfTheCardSpeeds) {
  wchar_t device[] = L"0";
  // A 40 mm square: 160 mm at 2000 mm/s, plus the jump of 20*sqrt(2) mm at 5000 mm/s.
  const int64_t start = clock.NowMs();
  ASSERT_TRUE(mgr.MarkPathsSDK(device, Square(20.0f), &ctl, Card(0), nullptr));
  EXPECT_NEAR(clock.NowMs() - start, 80 + 5.66, 2);
  // Ten times faster simulated time, half the marking speed.
  mgr.SetTimeFactor(10.0);
  Card(0).dMarkSpeed = 1000.0;
  const int64_t second = clock.NowMs();
  ASSERT_TRUE(mgr.MarkPathsSDK(device, Square(20.0f), &ctl, Card(0), nullptr));
  EXPECT_NEAR(clock.NowMs() - second, (160 + 5.66) / 10, 2);
}

TEST_F(SimMarkMgrTest, StopMarkFromAnotherThreadEndsALongRunEarly) {
  wchar_t device[] = L"0";
  std::vector<tagPathData> paths;
  for (int i = 0; i < 400; ++i) {  // 400 lines of 80 mm: 16 s at 2000 mm/s
    const float y = -40.0f + 0.2f * i;
    paths.push_back(Polyline({{-40.0f, y}, {40.0f, y}}));
  }
  // The worker's own stop request before its run must not end that run.
  EXPECT_FALSE(mgr.StopMark(device, 1));

  std::atomic<bool> done{false}, result{true};
  std::thread worker([&] {
    result = mgr.MarkPathsSDK(device, paths, &ctl, Card(0), nullptr);
    done = true;
  });
  while (mgr.Surface().LineCount() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  wchar_t all[] = L"";
  EXPECT_TRUE(mgr.StopMark(all, 1));
  worker.join();
  EXPECT_TRUE(done);
  EXPECT_FALSE(result);
  const size_t burnt = mgr.Surface().LinesOfRun(mgr.LastRun()).size();
  EXPECT_GE(burnt, 3u);
  EXPECT_LT(burnt, 20u);
  EXPECT_FALSE(mgr.IsMarking());
}

TEST_F(SimMarkMgrTest, StopOnAnotherDeviceLeavesTheRun) {
  std::atomic<bool> result{false};
  wchar_t first[] = L"0", second[] = L"1";
  std::thread worker(
      [&] { result = mgr.MarkPathsSDK(first, Square(10.0f), &ctl, Card(0), nullptr); });
  while (!mgr.IsMarking() && mgr.LastRun() == 0) std::this_thread::yield();
  mgr.StopMark(second, 1);
  worker.join();
  EXPECT_TRUE(result);
}

TEST_F(SimMarkMgrTest, DevicesAndCards) {
  wchar_t doc[] = L"Untitled";
  EXPECT_EQ(mgr.GetFirstValidDevNoByDocId(doc), L"0");
  EXPECT_EQ(mgr.GetFirstValidDevNoByDocId(nullptr), L"0");
  wchar_t unknown[] = L"7", garbage[] = L"0x";
  EXPECT_FALSE(mgr.MarkPathsSDK(unknown, Square(5.0f), &ctl, Card(0), nullptr));
  EXPECT_FALSE(mgr.MarkPathsSDK(garbage, Square(5.0f), &ctl, Card(0), nullptr));
  EXPECT_EQ(mgr.Surface().LineCount(), 0u);
  EXPECT_EQ(FindCardByName(&mgr, L"card2")->dFieldSize, 160.0);
  EXPECT_EQ(FindCardByName(&mgr, L"none")->strName, L"Card1");

  CSimMarkMgr empty;
  EXPECT_TRUE(empty.GetFirstValidDevNoByDocId(doc).IsEmpty());
  EXPECT_EQ(FindCardByName(&empty, L"Card1"), nullptr);
}

TEST_F(SimMarkMgrTest, NewSheetKeepsRunNumbersGoing) {
  wchar_t device[] = L"0";
  mgr.MarkPathsSDK(device, Square(5.0f), &ctl, Card(0), nullptr);
  mgr.Surface().Clear();
  mgr.MarkPathsSDK(device, Square(5.0f), &ctl, Card(0), nullptr);
  const std::vector<BurntLine> lines = mgr.Surface().Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].run, 2);
}


// The host's configuration reaches its file at each change, whether the file was there (a
// cached store) or not yet (the direct mode), and the host hears of it with the store in hand.
TEST_F(SimMarkMgrTest, TheConfigurationReachesItsFileAtEachChange) {
  for (bool existing : {false, true}) {
    const std::wstring file = dir.Path(L"config/KmtCAD.cfg");
    orv::Fs().DeleteFile(file);
    if (existing) {
      orv_testing::DataFolder::Put(file, "[FileBegin]\r\n[SYSPAR]\r\nLEVEL=3\r\n[FileEnd]\r\n");
    }
    CSimMarkMgr host;
    std::vector<std::wstring> heard;
    host.SetConfigurationObserver([&](CIniFile& cfg) {
      heard.push_back(cfg.GetString(L"default", L"COR_FILENAME", L"").str());
    });
    const std::wstring name = existing ? L"/data/b.cor" : L"/data/a.cor";
    host.InstanceOfIni(L"config/KmtCAD.cfg", 0, 0)
        .SetString(L"default", L"COR_FILENAME", name.c_str());
    const std::string bytes = orv_testing::DataFolder::Get(file);
    EXPECT_NE(bytes.find("COR_FILENAME=" + orv::ToUtf8(name)), std::string::npos) << bytes;
    if (existing) {
      EXPECT_NE(bytes.find("LEVEL=3"), std::string::npos) << bytes;
    }
    EXPECT_EQ(heard, std::vector<std::wstring>{name}) << existing;
    // Another file's store is not the configuration.
    host.InstanceOfIni(dir.Path(L"other.cor").c_str(), 0, 0).SetString(L"a", L"b", L"c");
    EXPECT_EQ(heard.size(), 1u);
  }
}

}  // namespace
