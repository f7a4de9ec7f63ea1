#include "calibration/ini_registry.h"

#include <gtest/gtest.h>

#include "calibration/ini_file.h"
#include "calibration/testing/data_folder.h"

namespace {

TEST(IniRegistryTest, OneStorePerFileReadAgainOnRequest) {
  orv_testing::DataFolder dir;
  const std::wstring path = dir.Path(L"a.cor");
  dir.Put(path, "[FileBegin]\r\n[CalCoefs]\r\norder=5\r\n[FileEnd]\r\n");
  IniRegistry registry;
  CIniFile& first = registry.Instance(path.c_str(), false);
  EXPECT_TRUE(first.IsCached());
  EXPECT_EQ(first.GetInt(L"CalCoefs", L"order", 0), 5);
  EXPECT_EQ(&registry.Instance(path.c_str(), true), &first);

  dir.Put(path, "[FileBegin]\r\n[CalCoefs]\r\norder=9\r\n[FileEnd]\r\n");
  // A store whose file changed since it last read it reads it again, with or without reload.
  EXPECT_EQ(registry.Instance(path.c_str(), false).GetInt(L"CalCoefs", L"order", 0), 9);
  EXPECT_EQ(registry.Instance(path.c_str(), true).GetInt(L"CalCoefs", L"order", 0), 9);

  // A new file: a direct-mode store that writes at once.
  CIniFile& fresh = registry.Instance(dir.Path(L"new.cor").c_str(), true);
  EXPECT_FALSE(fresh.IsCached());
  fresh.SetInt(L"CalCoefs", L"order", 3);
  EXPECT_NE(dir.Get(dir.Path(L"new.cor")).find("order=3"), std::string::npos);
}

TEST(IniRegistryTest, RelativeNamesLiveInTheDataFolder) {
  orv_testing::DataFolder dir;
  dir.Put(dir.Path(L"config/KmtCAD.cfg"),
          "[FileBegin]\r\n[default]\r\nCOR_FILENAME=/x.cor\r\n[FileEnd]\r\n");
  IniRegistry registry;
  CIniFile& cfg = registry.Instance(L"config/KmtCAD.cfg", false);
  EXPECT_EQ(cfg.GetString(L"default", L"COR_FILENAME", L""), L"/x.cor");
  EXPECT_EQ(cfg.GetPath(), CString(dir.Path(L"config/KmtCAD.cfg")));
}

}  // namespace
