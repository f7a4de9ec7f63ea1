#include "calibration/ini_registry.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "calibration/ini_file.h"
#include "calibration/run_log.h"
#include "calibration/testing/data_folder.h"
#include "platform/debug_sink.h"
#include "platform/text_codec.h"

namespace {

using orv_testing::DataFolder;

const char kCfg[] = "[FileBegin]\r\n[default]\r\nCOR_FILENAME=/a.cor\r\n[FileEnd]\r\n";

CString Cor(CIniFile& store) {
  return store.GetString(L"default", L"COR_FILENAME", L"-");
}

TEST(IniRegistryTest, OneStorePerFileReadAgainOnRequest) {
  DataFolder dir;
  const std::wstring path = dir.Path(L"a.cor");
  dir.Put(path, "[FileBegin]\r\n[CalCoefs]\r\norder=5\r\n[FileEnd]\r\n");
  orv::IniRegistry registry;
  CIniFile& first = registry.Instance(path.c_str(), false);
  EXPECT_TRUE(first.IsCached());
  EXPECT_EQ(first.GetInt(L"CalCoefs", L"order", 0), 5);
  EXPECT_EQ(&registry.Instance(path.c_str(), true), &first);

  // A file changed since the store read it is read again, with or without reload.
  dir.Put(path, "[FileBegin]\r\n[CalCoefs]\r\norder=9\r\n[FileEnd]\r\n");
  EXPECT_EQ(registry.Instance(path.c_str(), false).GetInt(L"CalCoefs", L"order", 0), 9);
  dir.Put(path, "[FileBegin]\r\n[CalCoefs]\r\norder=17\r\n[FileEnd]\r\n");
  EXPECT_EQ(registry.Instance(path.c_str(), true).GetInt(L"CalCoefs", L"order", 0), 17);

  // A new file: a direct-mode store that writes at once.
  CIniFile& fresh = registry.Instance(dir.Path(L"new.cor").c_str(), true);
  EXPECT_FALSE(fresh.IsCached());
  fresh.SetInt(L"CalCoefs", L"order", 3);
  EXPECT_NE(dir.Get(dir.Path(L"new.cor")).find("order=3"), std::string::npos);
}

TEST(IniRegistryTest, RelativeNamesLiveInTheDataFolder) {
  DataFolder dir;
  dir.Put(dir.Path(L"config/KmtCAD.cfg"), kCfg);
  orv::IniRegistry registry;
  CIniFile& cfg = registry.Instance(L"config/KmtCAD.cfg", false);
  EXPECT_EQ(Cor(cfg), L"/a.cor");
  EXPECT_EQ(cfg.GetPath(), CString(dir.Path(L"config/KmtCAD.cfg")));
  // Other spellings of the same file give the same store.
  EXPECT_EQ(&registry.Instance(CString(dir.Path(L"config/./KmtCAD.cfg")), false), &cfg);
  EXPECT_EQ(&registry.Instance(L"config/../config/KmtCAD.cfg", true), &cfg);
}

TEST(IniRegistryTest, ResolvesNamesOnTheTextAlone) {
  DataFolder dir;
  const std::wstring home = dir.Path(L"");  // with its trailing separator
  struct Case {
    const wchar_t* name;
    std::wstring full;
  } const cases[] = {
      {L"/a/b/../c//./d.cor", L"/a/c/d.cor"},
      {L"/../x.cor", L"/x.cor"},
      {L"/校正/文件 1.cor", L"/校正/文件 1.cor"},  // any characters, whatever the locale
      {L"config/KmtCAD.cfg", home + L"config/KmtCAD.cfg"},
      {L"./config/../config/KmtCAD.cfg", home + L"config/KmtCAD.cfg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(orv::IniRegistry::Resolve(c.name), c.full) << orv::ToUtf8(c.name);
  }
}

TEST(IniRegistryTest, ReloadShowsTheFileAsItIsNow) {
  DataFolder dir;
  dir.Put(dir.Path(L"config/KmtCAD.cfg"), kCfg);
  orv::IniRegistry registry;
  CIniFile& store = registry.Instance(L"config/KmtCAD.cfg", false);
  store.SetString(L"default", L"COR_FILENAME", L"/pending.cor");
  // Without reload an unchanged file keeps the store's own changes; with reload the store shows
  // the file.
  EXPECT_EQ(Cor(registry.Instance(L"config/KmtCAD.cfg", false)), L"/pending.cor");
  EXPECT_EQ(Cor(registry.Instance(L"config/KmtCAD.cfg", true)), L"/a.cor");

  // A file that has gone leaves the store empty, not with the old content.
  std::remove(orv::ToUtf8(dir.Path(L"config/KmtCAD.cfg")).c_str());
  CIniFile& gone = registry.Instance(L"config/KmtCAD.cfg", true);
  EXPECT_EQ(&gone, &store);
  EXPECT_FALSE(gone.IsCached());
  EXPECT_EQ(Cor(gone), L"-");
}

TEST(IniRegistryTest, ShutdownNeverWritesOverANewerFile) {
  DataFolder dir;
  dir.Put(dir.Path(L"config/KmtCAD.cfg"), kCfg);
  const std::wstring other = dir.Path(L"other.cor");
  std::string trace;
  orv::SetDebugSink([&](const std::string& text) { trace += text; });
  {
    orv::IniRegistry registry;
    registry.Instance(L"config/KmtCAD.cfg", false)
        .SetString(L"default", L"COR_FILENAME", L"/saved.cor");
    dir.Put(other, "[FileBegin]\r\n[CalCoefs]\r\nValSize=80\r\n[FileEnd]\r\n");
    registry.Instance(CString(other), true).SetString(L"CalCoefs", L"ValSize", L"90");
    dir.Put(other, "[FileBegin]\r\n[CalCoefs]\r\nValSize=100\r\n[FileEnd]\r\n");
  }
  // The configuration had not changed: its pending key was saved. The correction file had been
  // rewritten by someone else: it keeps that content.
  EXPECT_EQ(dir.Get(dir.Path(L"config/KmtCAD.cfg")),
            "[FileBegin]\r\n[default]\r\nCOR_FILENAME=/saved.cor\r\n[FileEnd]\r\n");
  EXPECT_EQ(dir.Get(other), "[FileBegin]\r\n[CalCoefs]\r\nValSize=100\r\n[FileEnd]\r\n");
  // Said on the debugger output; the run log is not the module's to write this in.
  orv::SetDebugSink({});
  EXPECT_NE(trace.find("changed on disk"), std::string::npos);
  EXPECT_NE(trace.find("other.cor"), std::string::npos);
  EXPECT_FALSE(orv::Fs().FolderExists(dir.Path(L"Log")));
}

TEST(IniRegistryTest, OwnSavesAreNoOutsideChange) {
  DataFolder dir;
  const std::wstring cor = dir.Path(L"a.cor");
  dir.Put(cor, "[FileBegin]\r\n[CalCoefs]\r\norder=3\r\n[FileEnd]\r\n");
  std::string trace;
  orv::SetDebugSink([&](const std::string& text) { trace += text; });
  {
    orv::IniRegistry registry;
    CIniFile& store = registry.Instance(CString(cor), true);
    store.SetInt(L"CalCoefs", L"order", 5);
    ASSERT_TRUE(store.Save());
    // Not re-read: the store keeps a change made after its own save.
    store.SetInt(L"CalCoefs", L"nStack", 1);
    EXPECT_EQ(registry.Instance(CString(cor), false).GetInt(L"CalCoefs", L"nStack", 0), 1);
  }
  orv::SetDebugSink({});
  EXPECT_EQ(dir.Get(cor), "[FileBegin]\r\n[CalCoefs]\r\nnStack=1\r\norder=5\r\n[FileEnd]\r\n");
  EXPECT_EQ(trace, "");
}

TEST(IniRegistryTest, RunLogRewritingTheConfigurationLosesNoPendingEntry) {
  DataFolder dir;
  const std::wstring cfg = dir.Path(L"config/KmtCAD.cfg");
  // As a direct-mode store leaves it: no markers, the run log's start rewrites it sorted.
  dir.Put(cfg, "[default]\r\nCOR_FILENAME=/old.cor\r\n[SYSPAR]\r\nILOGLEVEL=2\r\n");
  {
    orv::IniRegistry registry;
    registry.Instance(L"config/KmtCAD.cfg", false)
        .SetString(L"default", L"COR_FILENAME", L"/new.cor");
    { RunLog log; }
    ASSERT_EQ(dir.Get(cfg).rfind("[FileBegin]", 0), 0u) << "the run log no longer rewrites";
    EXPECT_EQ(Cor(registry.Instance(L"config/KmtCAD.cfg", false)), L"/new.cor");
  }
  EXPECT_NE(dir.Get(cfg).find("COR_FILENAME=/new.cor"), std::string::npos) << dir.Get(cfg);
  EXPECT_NE(dir.Get(cfg).find("ILOGLEVEL=2"), std::string::npos);
}

TEST(IniRegistryTest, ChangedContentIsAnOutsideChangeWhateverItsForm) {
  DataFolder dir;
  const std::wstring cfg = dir.Path(L"config/KmtCAD.cfg");
  dir.Put(cfg, "[default]\r\nCOR_FILENAME=/old.cor\r\n");
  {
    orv::IniRegistry registry;
    registry.Instance(L"config/KmtCAD.cfg", false)
        .SetString(L"default", L"COR_FILENAME", L"/mine.cor");
    dir.Put(cfg, "[FileBegin]\r\n[default]\r\nCOR_FILENAME=/theirs.cor\r\n[FileEnd]\r\n");
  }
  EXPECT_EQ(dir.Get(cfg), "[FileBegin]\r\n[default]\r\nCOR_FILENAME=/theirs.cor\r\n[FileEnd]\r\n");
}

TEST(IniRegistryTest, RewriteWithTheSameTextIsNoChange) {
  DataFolder dir;
  const std::wstring cfg = dir.Path(L"config/KmtCAD.cfg");
  dir.Put(cfg, kCfg);
  {
    orv::IniRegistry registry;
    registry.Instance(L"config/KmtCAD.cfg", false)
        .SetString(L"default", L"COR_FILENAME", L"/kept.cor");
    // Another reader rewrites the file with the same content (a new inode and time): the
    // pending change is still saved at the end.
    dir.Put(cfg + L".new", kCfg);
    std::rename(orv::ToUtf8(cfg + L".new").c_str(), orv::ToUtf8(cfg).c_str());
  }
  EXPECT_NE(dir.Get(cfg).find("COR_FILENAME=/kept.cor"), std::string::npos);
}

}  // namespace
