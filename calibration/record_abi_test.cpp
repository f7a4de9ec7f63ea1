// The calibration record as a host lays it out and hands it to the engine, in the 32-bit build,
// where the documented offsets hold: the values a host puts at those offsets are what
// GalvoFit.dll reads and fits, what the correction file carries back and what the engine maps
// through. record_layout_test.cpp asserts the offsets when compiling; this runs them, across the
// test program, OrvCalibration.dll and GalvoFit.dll. On 64-bit the layout is another and the test
// says so.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "calibration/cor_file.h"
#include "calibration/cor_open.h"
#include "calibration/engine_lib.h"
#include "calibration/ini_file.h"
#include "calibration/measured_text.h"
#include "platform/testing/temp_folder.h"
#include "record/galvo_cal_record.h"

namespace {

// The documented offsets (bytes from the record's start).
constexpr size_t kCaltype = 0, kWorkSize = 8, kValSize = 16, kOrder = 52, kEngineText = 164;
constexpr size_t kStacks = 336, kStackSize = 480;
constexpr size_t kStackOrder = 0, kStackPoints = 8, kStackK = 176;

template <typename T>
void Put(GalvoCalRecord* rec, size_t offset, T value) {
  std::memcpy(reinterpret_cast<char*>(rec) + offset, &value, sizeof value);
}

template <typename T>
T Get(const GalvoCalRecord& rec, size_t offset) {
  T value;
  std::memcpy(&value, reinterpret_cast<const char*>(&rec) + offset, sizeof value);
  return value;
}

TEST(RecordAbiTest, EngineWorksOnTheDocumentedLayout) {
  if (sizeof(void*) != 4) GTEST_SKIP() << "the documented offsets are the 32-bit layout";
  ASSERT_EQ(sizeof(GalvoCalRecord), 3696u);
  ASSERT_EQ(sizeof(tagStack), 480u);

  // A 9 x 9 round over 80 mm as a host sets it up, the numbers at their offsets; the points,
  // measured 0.1 % large and off by (3, -2) um, go into the growable array of stack slot 2.
  GalvoCalRecord rec;
  const size_t stack = kStacks + 2 * kStackSize;
  Put<int32_t>(&rec, kCaltype, 2);
  Put<double>(&rec, kWorkSize, 100.0);
  Put<double>(&rec, kValSize, 80.0);
  Put<int32_t>(&rec, kOrder, 9);
  Put<int32_t>(&rec, stack + kStackOrder, 9);
  for (tagCalPoint p : orv::ResetGrid(9, 80.0)) {
    p.xMeasured = p.xNominal * 1.001 + 0.003;
    p.yMeasured = p.yNominal * 1.001 - 0.002;
    rec.Stacks[2].Points.push_back(p);
  }
  // The array is three pointers: to the first element, past the last, past the storage.
  const std::vector<tagCalPoint>& points = rec.Stacks[2].Points;
  EXPECT_EQ(Get<const tagCalPoint*>(rec, stack + kStackPoints), points.data());
  EXPECT_EQ(Get<const tagCalPoint*>(rec, stack + kStackPoints + 4), points.data() + points.size());
  EXPECT_EQ(Get<const tagCalPoint*>(rec, stack + kStackPoints + 8),
            points.data() + points.capacity());
  // The wide-string object starts with its text's address and its length.
  rec.EngineText = L"engine text longer than the object's own buffer";
  EXPECT_EQ(Get<const wchar_t*>(rec, kEngineText), rec.EngineText.data());
  EXPECT_EQ(Get<uint32_t>(rec, kEngineText + 4), rec.EngineText.size());

  // The engine fits the stack the record's order names and stores its coefficients there.
  const orv::EngineEntries* engine = orv::ProcessEngine();
  ASSERT_NE(engine, nullptr);
  ASSERT_NE(engine->getCalibCoefs, nullptr);
  ASSERT_EQ(engine->getCalibCoefs(&rec), 1);
  EXPECT_EQ(engine->GalvoFitRecorded(&rec), 1);
  bool coefficients = false;
  for (int i = 0; i < 20; ++i) {
    const double k = Get<double>(rec, stack + kStackK + 8 * i);
    EXPECT_EQ(k, rec.Stacks[2].k[i]) << i;
    coefficients = coefficients || k != 0.0;
  }
  EXPECT_TRUE(coefficients) << "the fit stored nothing at the stack's coefficients";

  // Written, opened again through the integrators' door (the engine prepares a second record)
  // and mapped: a mark measured 0.1 % out is commanded 0.1 % in.
  orv::testing::TempFolder folder;
  const std::wstring path = folder.File(L"abi.cor");
  {
    CIniFile store(path, true);  // direct: each key written as it goes
    ASSERT_TRUE(orv::WriteCorFile(store, rec));
  }
  GalvoCalRecord opened;
  std::string error;
  ASSERT_TRUE(orv::OpenCorFileWithItsFieldSize(path, &opened, &error)) << error;
  EXPECT_EQ(Get<int32_t>(opened, kOrder), 9);
  EXPECT_EQ(Get<double>(opened, kWorkSize), 100.0);
  EXPECT_EQ(Get<const tagCalPoint*>(opened, stack + kStackPoints + 4) -
                Get<const tagCalPoint*>(opened, stack + kStackPoints),
            81);
  double galvo[2] = {};
  ASSERT_TRUE(engine->CalibPoint(&opened, 40.0, -40.0, galvo));
  const double x_mm = (galvo[0] - 32768.0) * 100.0 / 65535.0;
  const double y_mm = (galvo[1] - 32768.0) * 100.0 / 65535.0;
  EXPECT_NEAR(x_mm, (40.0 - 0.003) / 1.001, 0.01);
  EXPECT_NEAR(y_mm, (-40.0 + 0.002) / 1.001, 0.01);
}

}  // namespace
