#include "calibration/ini_registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "calibration/ini_file.h"
#include "calibration/test_folder.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace {

const char kCfg[] = "[FileBegin]\r\n[default]\r\nCOR_FILENAME=/a.cor\r\n[FileEnd]\r\n";
const char kNewer[] = "[FileBegin]\r\n[default]\r\nCOR_FILENAME=/newer.cor\r\n[FileEnd]\r\n";

class IniRegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    unsetenv("ORVCALI_HOME");
    orv::SetProcessClock(&clock);
    orv::SetModuleFolderForTesting(dir.wpath());
    dir.Write("config/KmtCAD.cfg", kCfg);
  }
  void TearDown() override {
    orv::SetModuleFolderForTesting(L"");
    orv::SetProcessClock(nullptr);
  }
  CString Cor(CIniFile& store) { return store.GetString(L"default", L"COR_FILENAME", L"-"); }

  orv::VirtualClock clock;
  orv::TestFolder dir;
};

TEST_F(IniRegistryTest, OneStorePerFileWhateverTheName) {
  IniRegistry registry;
  CIniFile& relative = registry.Instance(L"config/KmtCAD.cfg", false);
  EXPECT_EQ(&registry.Instance(CString(dir.wpath() + L"config/./KmtCAD.cfg"), false), &relative);
  EXPECT_EQ(&registry.Instance(L"config/../config/KmtCAD.cfg", true), &relative);
  EXPECT_EQ(Cor(relative), L"/a.cor");
}

TEST_F(IniRegistryTest, ReloadShowsTheFileAsItIsNow) {
  IniRegistry registry;
  CIniFile& store = registry.Instance(L"config/KmtCAD.cfg", false);
  store.SetString(L"default", L"COR_FILENAME", L"/pending.cor");
  // Without reload an unchanged file keeps the store's own changes...
  EXPECT_EQ(Cor(registry.Instance(L"config/KmtCAD.cfg", false)), L"/pending.cor");
  // ...with reload the store shows the file.
  EXPECT_EQ(Cor(registry.Instance(L"config/KmtCAD.cfg", true)), L"/a.cor");

  // A file changed by someone else is read again, with or without reload.
  dir.Write("config/KmtCAD.cfg", kNewer);
  EXPECT_EQ(Cor(registry.Instance(L"config/KmtCAD.cfg", false)), L"/newer.cor");

  // A file that has gone leaves the store empty, not with the old content.
  std::remove((dir.path() + "config/KmtCAD.cfg").c_str());
  CIniFile& gone = registry.Instance(L"config/KmtCAD.cfg", true);
  EXPECT_EQ(&gone, &store);
  EXPECT_FALSE(gone.IsCached());
  EXPECT_EQ(Cor(gone), L"-");
}

TEST_F(IniRegistryTest, ShutdownNeverWritesOverANewerFile) {
  {
    IniRegistry registry;
    registry.Instance(L"config/KmtCAD.cfg", false)
        .SetString(L"default", L"COR_FILENAME", L"/saved.cor");
    dir.Write("other.cor", "[FileBegin]\r\n[CalCoefs]\r\nValSize=80\r\n[FileEnd]\r\n");
    CIniFile& other = registry.Instance(CString(dir.wpath() + L"other.cor"), true);
    other.SetString(L"CalCoefs", L"ValSize", L"90");
    dir.Write("other.cor", "[FileBegin]\r\n[CalCoefs]\r\nValSize=100\r\n[FileEnd]\r\n");
  }
  // The configuration had not changed: the pending key was saved. The correction file had been
  // rewritten by someone else: it keeps that content.
  EXPECT_EQ(dir.Read("config/KmtCAD.cfg"),
            "[FileBegin]\r\n[default]\r\nCOR_FILENAME=/saved.cor\r\n[FileEnd]\r\n");
  EXPECT_EQ(dir.Read("other.cor"), "[FileBegin]\r\n[CalCoefs]\r\nValSize=100\r\n[FileEnd]\r\n");
}

TEST_F(IniRegistryTest, RewriteWithTheSameTextIsNoChange) {
  {
    IniRegistry registry;
    registry.Instance(L"config/KmtCAD.cfg", false)
        .SetString(L"default", L"COR_FILENAME", L"/kept.cor");
    // Another reader rewrites the file in the store's form with the same content (a new inode
    // and time): the pending change is still saved at the end.
    dir.Write("config/KmtCAD.cfg.new", kCfg);
    std::rename((dir.path() + "config/KmtCAD.cfg.new").c_str(),
                (dir.path() + "config/KmtCAD.cfg").c_str());
  }
  EXPECT_NE(dir.Read("config/KmtCAD.cfg").find("COR_FILENAME=/kept.cor"), std::string::npos);
}

}  // namespace
