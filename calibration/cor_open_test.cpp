#include "calibration/cor_open.h"

#include <gtest/gtest.h>

#include <cmath>

#include "calibration/cal_alg.h"
#include "calibration/cor_file.h"
#include "calibration/engine_lib.h"
#include "calibration/ini_file.h"
#include "calibration/testing/data_folder.h"
#include "calibration/testing/fake_engine.h"
#include "calibration/store_only_mgr.h"

namespace {

class CorOpenTest : public testing::Test {
 protected:
  void SetUp() override {
    orv::ResetProcessEngineForTesting();
    orv_testing::PutEngine(dir.Path(L""), GALVOFIT_ENGINE);
  }
  void TearDown() override { orv::ResetProcessEngineForTesting(); }

  // A 3 x 3 correction of a 160 mm field over 120 mm, measured 0.2 % large, as the module writes
  // it into a new file (the direct form, which a cached store would rewrite sorted).
  std::wstring Write160() {
    const std::wstring path = dir.Path(L"f160.cor");
    CCalAlg alg;
    GalvoCalRecord& rec = alg.m_CalPar;
    rec.caltype = 2;
    rec.order = 3;
    rec.WorkSize = 160.0;
    rec.ValSize = 120.0;
    rec.Stacks[0].order = 3;
    for (double y : {60.0, 0.0, -60.0})
      for (double x : {-60.0, 0.0, 60.0})
        rec.Stacks[0].Points.push_back({x, y, x * 1.002, y * 1.002});
    orv::StoreOnlyMarkMgr mgr;
    EXPECT_TRUE(alg.saveCalData(path.c_str(), &mgr));
    return path;
  }

  static tagPOINTF Map(GalvoCalRecord rec, float x, float y) {
    CCalAlg alg;
    alg.m_CalPar = rec;
    tagPOINTF out{};
    EXPECT_TRUE(alg.CalibPoint({x, y}, out));
    return out;
  }

  orv_testing::DataFolder dir;
};

// The obvious sequence (store, Load, ReadCorFile) keeps the record's default field size, 100 mm,
// and maps a 160 mm file's (40, -40) some 40 mm off; the door takes the file's "WorkSize", or the
// caller's.
TEST_F(CorOpenTest, MapsWithTheFileOrTheCallersFieldSize) {
  const std::wstring path = Write160();
  const double units_per_mm = 65535.0 / 160.0;

  GalvoCalRecord own;
  std::string error;
  ASSERT_TRUE(orv::OpenCorFileWithItsFieldSize(path, &own, &error)) << error;
  EXPECT_EQ(own.WorkSize, 160.0);
  const tagPOINTF g = Map(own, 40.0f, -40.0f);
  // The correction pulls the 0.2 % large field in: a few units, never millimetres.
  EXPECT_NEAR(g.x, 32768.0 + 40.0 * units_per_mm / 1.002, 20.0);
  EXPECT_NEAR(g.y, 32768.0 - 40.0 * units_per_mm / 1.002, 20.0);

  GalvoCalRecord given;
  ASSERT_TRUE(orv::OpenCorFileWithFieldSize(path, 160.0, &given, &error)) << error;
  const tagPOINTF h = Map(given, 40.0f, -40.0f);
  EXPECT_EQ(h.x, g.x);
  EXPECT_EQ(h.y, g.y);

}

// A cached store of the direct-form file would rewrite it sorted when it goes.
TEST_F(CorOpenTest, TheFileIsLeftAsItWas) {
  const std::wstring path = Write160();
  const std::string bytes = dir.Get(path);
  GalvoCalRecord rec;
  std::string error;
  ASSERT_TRUE(orv::OpenCorFileWithItsFieldSize(path, &rec, &error)) << error;
  ASSERT_TRUE(orv::OpenCorFileWithFieldSize(path, 160.0, &rec, &error)) << error;
  EXPECT_EQ(dir.Get(path), bytes);
}

TEST_F(CorOpenTest, RefusesWhatItCannotMap) {
  const std::wstring good = Write160();
  std::string text = dir.Get(good);
  const size_t at = text.find("WorkSize=");
  ASSERT_NE(at, std::string::npos);
  dir.Put(dir.Path(L"nosize.cor"), text.erase(at, text.find('\n', at) + 1 - at));
  dir.Put(dir.Path(L"empty.cor"), "");
  struct Case {
    std::wstring path;
    const char* message;
  };
  const Case cases[] = {
      {dir.Path(L"missing.cor"), "missing.cor"},
      {dir.Path(L"empty.cor"), "empty.cor"},
      {dir.Path(L"nosize.cor"), "names no field size"},
  };
  for (const Case& c : cases) {
    GalvoCalRecord rec;
    rec.WorkSize = 123.0;
    std::string error;
    EXPECT_FALSE(orv::OpenCorFileWithItsFieldSize(c.path, &rec, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(rec.WorkSize, 123.0);  // left as it was
  }
  GalvoCalRecord rec;
  std::string error;
  EXPECT_TRUE(orv::OpenCorFileWithFieldSize(dir.Path(L"nosize.cor"), 160.0, &rec, &error)) << error;
  EXPECT_FALSE(orv::OpenCorFileWithFieldSize(good, 0.0, &rec, &error));
}

}  // namespace
