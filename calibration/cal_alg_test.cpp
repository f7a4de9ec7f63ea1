#include "calibration/cal_alg.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "calibration/ini_file.h"
#include "calibration/ini_registry.h"
#include "calibration/testing/data_folder.h"
#include "calibration/testing/fake_engine.h"
#include "hostapi/mark_mgr.h"
#include "calibration/fit_road.h"
#include "calibration/store_only_mgr.h"
#include "platform/debug_sink.h"
#include "platform/dynlib.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/testing/fault_fs.h"
#include "platform/text_codec.h"

namespace {

using orv_testing::PutEngine;

class CalAlgTest : public testing::Test {
 protected:
  void TearDown() override { orv::SetDebugSink({}); }
  // True while the engine copied into dir is loaded in the process.
  bool EngineLoaded() const {
    return orv::IsLibraryLoaded(dir.Path(orv::LibraryFileName(L"GalvoFit")));
  }
  static void AddPoints(CCalAlg& alg, int count) {
    for (int i = 0; i < count; ++i) {
      alg.m_CalPar.Stacks[0].Points.push_back({i * 1.0, -i * 1.0, i + 0.5, -i - 0.5});
    }
  }
  orv_testing::DataFolder dir;  // the module folder
};

// The verification dialog's save: the correction file over an existing one, then its name in the
// configuration, which the marking manager saves when it goes. First in this file, so that the
// run log starts here, as it does in a fresh host.
TEST_F(CalAlgTest, ConfigurationNamesTheSavedFileAfterTheManagerGoes) {
  PutEngine(dir.Path(L""), FAKE_ENGINE_FULL);
  const std::wstring path = dir.Path(L"a.cor");
  dir.Put(path, "[FileBegin]\r\n[CalCoefs]\r\norder=3\r\n[FileEnd]\r\n");
  // As a direct-mode store wrote it: without markers, so a store that reads it rewrites it.
  dir.Put(dir.Path(L"config/KmtCAD.cfg"), "[default]\r\nCOR_FILENAME=/old.cor\r\n");
  {
    orv::StoreOnlyMarkMgr mgr;
    CCalAlg alg;
    AddPoints(alg, 9);
    ASSERT_TRUE(alg.saveCalData(path.c_str(), &mgr));
    mgr.InstanceOfIni(L"config/KmtCAD.cfg", 0, 0)
        .SetString(L"default", L"COR_FILENAME", CString(path));
  }
  EXPECT_NE(dir.Get(dir.Path(L"config/KmtCAD.cfg")).find("COR_FILENAME=" + orv::ToUtf8(path)),
            std::string::npos)
      << dir.Get(dir.Path(L"config/KmtCAD.cfg"));
}

TEST_F(CalAlgTest, WithoutEngineConstructsAndReportsTheLoadFailure) {
  std::string trace;
  orv::SetDebugSink([&](const std::string& text) { trace += text; });
  CCalAlg alg;
  EXPECT_EQ(trace, "can not load galvofit.dll: error 126\n");
  EXPECT_EQ(alg.m_hEngine, nullptr);
  EXPECT_EQ(alg.m_CalPar.caltype, 2);
  EXPECT_TRUE(alg.m_strPath.IsEmpty());

  tagPOINTF out{1.0f, 2.0f};
  EXPECT_FALSE(alg.CalibPoint({3.0f, 4.0f}, out));
  EXPECT_EQ(out.x, 1.0f);
  EXPECT_EQ(out.y, 2.0f);

  orv::StoreOnlyMarkMgr mgr;
  EXPECT_FALSE(alg.saveCalData(dir.Path(L"a.cor").c_str(), &mgr));
  EXPECT_FALSE(orv::Fs().FileExists(dir.Path(L"a.cor")));
}

TEST_F(CalAlgTest, CalibPointHandsOutToTheEngine) {
  PutEngine(dir.Path(L""), FAKE_ENGINE_FULL);
  CCalAlg alg;
  tagPOINTF out{};
  ASSERT_TRUE(alg.CalibPoint({1.5f, -2.0f}, out));
  EXPECT_FLOAT_EQ(out.x, 32918.0f);
  EXPECT_FLOAT_EQ(out.y, 32568.0f);

  // A refusal returns false with whatever the engine left in out.
  struct Case {
    int caltype;
    tagPOINTF expected;
  } const cases[] = {
      {99, {1010.0f, 1020.0f}},  // refuses with its uncorrected answer in out
      {98, {5.0f, 6.0f}},        // refuses without writing out
  };
  for (const Case& c : cases) {
    alg.m_CalPar.caltype = c.caltype;
    out = {5.0f, 6.0f};
    EXPECT_FALSE(alg.CalibPoint({1.0f, 2.0f}, out)) << c.caltype;
    EXPECT_EQ(out.x, c.expected.x) << c.caltype;
    EXPECT_EQ(out.y, c.expected.y) << c.caltype;
  }
}

TEST_F(CalAlgTest, EngineWithoutCalibPointReportsFalse) {
  PutEngine(dir.Path(L""), FAKE_ENGINE_NO_CALIBPOINT);
  CCalAlg alg;
  ASSERT_NE(alg.m_hEngine, nullptr);
  tagPOINTF out{1.0f, 2.0f};
  EXPECT_FALSE(alg.CalibPoint({3.0f, 4.0f}, out));
  EXPECT_EQ(out.x, 1.0f);
}

TEST_F(CalAlgTest, EveryCopyHoldsItsOwnEngineReference) {
  PutEngine(dir.Path(L""), FAKE_ENGINE_FULL);
  tagPOINTF out{};
  {
    auto original = std::make_unique<CCalAlg>();
    original->m_strPath = L"kept";
    original->m_CalPar.WorkSize = 123.0;
    {
      CCalAlg copy(*original);
      CCalAlg assigned;
      assigned = *original;
      assigned = assigned;  // self-assignment keeps the reference
      EXPECT_EQ(copy.m_strPath, L"kept");
      EXPECT_EQ(assigned.m_CalPar.WorkSize, 123.0);
      EXPECT_TRUE(assigned.CalibPoint({0.0f, 0.0f}, out));
    }
    EXPECT_TRUE(original->CalibPoint({1.0f, 1.0f}, out)) << "a destroyed copy took the engine";

    CCalAlg survivor(*original);
    original.reset();
    EXPECT_TRUE(survivor.CalibPoint({1.0f, 1.0f}, out));
    EXPECT_FLOAT_EQ(out.x, 32868.0f);
    EXPECT_TRUE(EngineLoaded());
  }
  EXPECT_FALSE(EngineLoaded()) << "some object kept a reference it did not release";
}

TEST_F(CalAlgTest, CopyOfAnObjectWithoutEngineHasNone) {
  CCalAlg without;
  PutEngine(dir.Path(L""), FAKE_ENGINE_FULL);
  CCalAlg with;
  with = without;
  EXPECT_EQ(with.m_hEngine, nullptr);
  CCalAlg copy(without);
  EXPECT_EQ(copy.m_hEngine, nullptr);
}

TEST_F(CalAlgTest, SaveWritesTheFittedRecord) {
  PutEngine(dir.Path(L""), FAKE_ENGINE_FULL);
  orv::StoreOnlyMarkMgr mgr;
  CCalAlg alg;
  AddPoints(alg, 9);
  const std::wstring path = dir.Path(L"fit.cor");
  ASSERT_TRUE(alg.saveCalData(path.c_str(), &mgr));
  EXPECT_EQ(alg.m_CalPar.Stacks[0].k[0], 7.0);
  const std::string text = dir.Get(path);
  EXPECT_NE(text.find("[Cal3]"), std::string::npos) << text;
  EXPECT_NE(text.find("k0=7.000000e+00"), std::string::npos) << text;

  // Saving again over the existing file (a store read from it) also reaches the disk.
  alg.m_CalPar.ValSize = 60.0;
  ASSERT_TRUE(alg.saveCalData(path.c_str(), &mgr));
  EXPECT_NE(dir.Get(path).find("ValSize=6.000000e+01"), std::string::npos);
}

// A fit that is missing or fails must not leave a file that looks like a saved correction.
TEST_F(CalAlgTest, SaveWritesNothingWithoutASuccessfulFit) {
  struct Case {
    const char* engine;
    const char* what;
  };
  for (const Case& c :
       {Case{FAKE_ENGINE_NO_FIT, "no getCalibCoefs"}, Case{FAKE_ENGINE_FAILING_FIT, "fit fails"}}) {
    orv_testing::DataFolder folder;
    orv_testing::PutEngine(folder.Path(L""), c.engine);
    orv::StoreOnlyMarkMgr mgr;
    CCalAlg alg;
    AddPoints(alg, 9);
    EXPECT_FALSE(alg.saveCalData(folder.Path(L"x.cor").c_str(), &mgr)) << c.what;
    EXPECT_FALSE(orv::Fs().FileExists(folder.Path(L"x.cor"))) << c.what;
  }
}

TEST_F(CalAlgTest, SaveReportsAFileThatDidNotReachTheDisk) {
  PutEngine(dir.Path(L""), FAKE_ENGINE_FULL);
  orv::StoreOnlyMarkMgr mgr;
  CCalAlg alg;
  AddPoints(alg, 9);
  EXPECT_FALSE(alg.saveCalData(dir.Path(L"missing/x.cor").c_str(), &mgr));
  EXPECT_FALSE(alg.saveCalData(dir.Path(L"x.cor").c_str(), nullptr));

  // An existing file whose rewrite fails stays as it was.
  const std::wstring path = dir.Path(L"old.cor");
  ASSERT_TRUE(alg.saveCalData(path.c_str(), &mgr));
  const std::string before = dir.Get(path);
  orv::StoreOnlyMarkMgr fresh;
  {
    orv::testing::FaultyFileSystem faulty;
    orv::testing::ScopedFileSystem installed(&faulty);
    faulty.FailNextWrites(100);
    alg.m_CalPar.ValSize = 50.0;
    EXPECT_FALSE(alg.saveCalData(path.c_str(), &fresh));
  }
  EXPECT_EQ(dir.Get(path), before);
}

// A write that fails says why, in the system's words, on the road's outcome and in the line the
// dialogs show: a full disk, a failing write, a failing rename, a folder that is not there. The
// old file stays as it was.
TEST_F(CalAlgTest, AFailedWriteNamesItsCause) {
  PutEngine(dir.Path(L""), FAKE_ENGINE_FULL);
  enum Fault { kFullDisk, kFailingWrite, kFailingRename, kMissingFolder };
  const struct {
    Fault fault;
    int cause;
  } cases[] = {{kFullDisk, ENOSPC}, {kFailingWrite, EIO}, {kFailingRename, EACCES},
               {kMissingFolder, 0}};  // 0: the system's own words, which differ between systems
  const std::wstring old_path = dir.Path(L"old.cor");
  {
    orv::StoreOnlyMarkMgr mgr;
    CCalAlg alg;
    AddPoints(alg, 9);
    ASSERT_TRUE(alg.saveCalData(old_path.c_str(), &mgr));
  }
  const std::string before = dir.Get(old_path);
  for (const auto& c : cases) {
    const std::wstring path = c.fault == kMissingFolder ? dir.Path(L"gone/x.cor") : old_path;
    orv::testing::FaultyFileSystem faulty;
    if (c.fault == kFullDisk) faulty.FailWritesAfterBytes(10);
    if (c.fault == kFailingWrite) faulty.FailNextWrites(100);
    if (c.fault == kFailingRename) faulty.FailRenames(true);
    CCalAlg alg;
    AddPoints(alg, 9);
    alg.m_CalPar.ValSize = 50.0;
    orv::FitOutcome out;
    {
      orv::testing::ScopedFileSystem installed(&faulty);
      orv::StoreOnlyMarkMgr mgr;  // gone (its stores too) while the fault holds
      out = orv::FitAndWriteCorrection(alg, path.c_str(), &mgr);
    }
    const std::string cause = c.cause != 0 ? std::strerror(c.cause) : out.write_error;
    EXPECT_TRUE(out.fitted) << cause;
    EXPECT_FALSE(out.written) << cause;
    EXPECT_FALSE(out.write_error.empty());
    EXPECT_EQ(out.write_error, cause);
    EXPECT_EQ(orv::WriteFailureLine(path.c_str(), out).str(),
              L"\n" + path + L": " + orv::FromUtf8(cause));
    EXPECT_EQ(dir.Get(old_path), before) << cause;
  }
}

}  // namespace
