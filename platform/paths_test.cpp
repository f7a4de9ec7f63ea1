#include "platform/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

int LocalFunction() {
  return 1;
}

TEST(Paths, FoldersOfOurBinaries) {
  const std::wstring exe = orv::ExeFolder();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe.front(), L'/');
  EXPECT_EQ(exe.back(), L'/');
  EXPECT_EQ(orv::FolderOfAddress(reinterpret_cast<const void*>(&LocalFunction)), exe);
  // The build puts the platform library beside the test program.
  EXPECT_EQ(orv::ModuleFolder(), exe);
}

TEST(Paths, OverridesForTests) {
  orv::SetModuleFolderForTesting(L"/tmp/module");
  EXPECT_EQ(orv::ModuleFolder(), L"/tmp/module/");
  unsetenv("ORVCALI_HOME");
  EXPECT_EQ(orv::DataFolder(), L"/tmp/module/");
  setenv("ORVCALI_HOME", "", 1);
  EXPECT_EQ(orv::DataFolder(), L"/tmp/module/");
  setenv("ORVCALI_HOME", "/var/orv/数据", 1);
  EXPECT_EQ(orv::DataFolder(), L"/var/orv/数据/");
  setenv("ORVCALI_HOME", "/var/orv/", 1);
  EXPECT_EQ(orv::DataFolder(), L"/var/orv/");
  unsetenv("ORVCALI_HOME");
  orv::SetModuleFolderForTesting(L"");
  EXPECT_EQ(orv::ModuleFolder(), orv::ExeFolder());
}

}  // namespace
