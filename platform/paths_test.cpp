#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/testing/fault_fs.h"
#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"

namespace {

int LocalFunction() {
  return 1;
}

// Sets or clears an environment variable for one test and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value) {
      orv::SetEnvironment(name, value);
    } else {
      orv::SetEnvironment(name, nullptr);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      orv::SetEnvironment(name_, old_.c_str());
    } else {
      orv::SetEnvironment(name_, nullptr);
    }
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

TEST(Paths, FoldersOfOurBinaries) {
  const std::wstring exe = orv::ExeFolder();
  ASSERT_FALSE(exe.empty());
  EXPECT_TRUE(orv::IsAbsolutePath(exe));
  EXPECT_EQ(exe.back(), L'/');
  EXPECT_EQ(orv::FolderOfAddress(reinterpret_cast<const void*>(&LocalFunction)), exe);
  // No module library here: the platform library's folder, which the build puts beside the test.
  EXPECT_EQ(orv::ModuleFolder(), exe);
  orv::SetModuleFolderForTesting(L"/tmp/module");
  EXPECT_EQ(orv::ModuleFolder(), L"/tmp/module/");
  orv::SetModuleFolderForTesting(L"");
  EXPECT_EQ(orv::ModuleFolder(), exe);
}

TEST(Paths, DataFolderRule) {
  // A build tree's module folder, and an installed copy's: PREFIX/lib/orvcali/ with
  // PREFIX/share/orvcali/ beside it. Both writable, as for root or a user's own prefix.
  orv::testing::TempFolder build, prefix, xdg, home;
  const std::wstring beside = build.path() + L"/";
  const std::wstring installed = prefix.path() + L"/" + orv::FromUtf8(ORV_INSTALL_LIBDIR) + L"/";
  orv::Fs().CreateFolderPath(installed);
  orv::Fs().CreateFolderPath(prefix.path() + L"/" + orv::FromUtf8(ORV_INSTALL_DATADIR));
  EXPECT_FALSE(orv::IsInstalledLibraryFolder(beside));
  EXPECT_TRUE(orv::IsInstalledLibraryFolder(installed));
  struct Case {
    const std::wstring& module;
    const char* orvcali_home;
    const char* xdg_data_home;
    bool module_writable;
    std::wstring want;
  };
  const std::string xdg_dir = orv::ToUtf8(xdg.path());
  const std::string home_dir = orv::ToUtf8(home.path());
  if (orv::kWindowsBuild) {
    // The user's fallback folder is %LOCALAPPDATA%\\orvcali.
    orv::SetModuleFolderForTesting(beside);
    ScopedEnv local("LOCALAPPDATA", xdg_dir.c_str());
    orv::testing::FaultyFileSystem fs;
    fs.ReadOnlyFolders(true);
    orv::testing::ScopedFileSystem use(&fs);
    EXPECT_EQ(orv::DataFolder(), xdg.path() + L"/orvcali/");
    ScopedEnv set("ORVCALI_HOME", "C:\\orv\\data");
    EXPECT_EQ(orv::DataFolder(), L"C:/orv/data/");
    orv::SetModuleFolderForTesting(L"");
    return;
  }
  const std::wstring xdg_data = xdg.path() + L"/orvcali/";
  const std::wstring home_data = home.path() + L"/.local/share/orvcali/";
  const std::wstring relative_home =
      orv::FromUtf8(std::filesystem::current_path().string()) + L"/data/here/";
  const Case cases[] = {
      // A relative setting is made absolute against the folder the program started in.
      {beside, "data/here", nullptr, true, relative_home},
      {beside, nullptr, nullptr, true, beside},
      {beside, "", xdg_dir.c_str(), true, beside},  // empty is unset
      {beside, "/var/orv/数据", xdg_dir.c_str(), true, L"/var/orv/数据/"},
      {beside, "/var/orv/", nullptr, false, L"/var/orv/"},
      {beside, nullptr, xdg_dir.c_str(), false, xdg_data},
      {beside, nullptr, nullptr, false, home_data},
      {beside, nullptr, "relative/xdg", false, home_data},
      // An installed copy never writes into its prefix, even where it may.
      {installed, nullptr, nullptr, true, home_data},
      {installed, nullptr, xdg_dir.c_str(), true, xdg_data},
      {installed, "/var/orv", xdg_dir.c_str(), true, L"/var/orv/"},
  };
  ScopedEnv set_home("HOME", home_dir.c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(orv::ToUtf8(c.module) + " -> " + orv::ToUtf8(c.want));
    orv::SetModuleFolderForTesting(c.module);
    ScopedEnv a("ORVCALI_HOME", c.orvcali_home);
    ScopedEnv b("XDG_DATA_HOME", c.xdg_data_home);
    orv::testing::FaultyFileSystem fs;
    fs.ReadOnlyFolders(!c.module_writable);
    orv::testing::ScopedFileSystem use(&fs);
    EXPECT_EQ(orv::DataFolder(), c.want);
    // The fallback folder exists afterwards, so that config/ and Log/ can be made in it.
    if (c.want == xdg_data || c.want == home_data) {
      EXPECT_TRUE(fs.FolderExists(c.want));
    }
  }
  orv::SetModuleFolderForTesting(L"");
}

TEST(Paths, InstalledFilesAndHelpDocuments) {
  // A build tree (files beside the binaries) and an installed prefix (bin/, lib/orvcali/ and
  // share/orvcali/ as this build installs them).
  orv::testing::TempFolder build, prefix;
  const std::wstring bin = build.path() + L"/bin/";
  orv::Fs().CreateFolderPath(bin + L"lang");
  orv::Fs().CreateFolderPath(bin + L"help");
  orv::testing::WriteBytes(bin + L"help/手册 5.2.html", "<html>");
  const std::wstring installed_bin = prefix.path() + L"/" + orv::FromUtf8(ORV_INSTALL_BINDIR);
  const std::wstring installed_lib = prefix.path() + L"/" + orv::FromUtf8(ORV_INSTALL_LIBDIR);
  const std::wstring share = prefix.path() + L"/" + orv::FromUtf8(ORV_INSTALL_DATADIR) + L"/";
  orv::Fs().CreateFolderPath(installed_bin);
  orv::Fs().CreateFolderPath(installed_lib);
  orv::Fs().CreateFolderPath(share + L"lang");
  orv::Fs().CreateFolderPath(share + L"help");
  orv::testing::WriteBytes(share + L"help/手册 5.2.html", "<html>");
  // The same file, whichever way it is reached.
  auto same = [](const std::wstring& a, const std::wstring& b) {
    return orv::Fs().Stamp(a).inode != 0 && orv::Fs().Stamp(a).inode == orv::Fs().Stamp(b).inode;
  };

  EXPECT_EQ(orv::InstalledFile(bin, L"lang"), bin + L"lang");
  EXPECT_TRUE(same(orv::InstalledFile(installed_lib, L"lang"), share + L"lang"));
  EXPECT_TRUE(same(orv::InstalledFile(installed_bin + L"/", L"lang"), share + L"lang"));
  EXPECT_EQ(orv::InstalledFile(bin, L"none"), bin + L"none");

  struct Case {
    std::wstring asked, want;
  };
  const Case cases[] = {
      {bin + L"help/手册 5.2.chm", bin + L"help/手册 5.2.html"},
      {bin + L"help/other.chm", bin + L"help/other.chm"},  // missing: the caller says so
      {bin + L"help/手册 5.2.txt", bin + L"help/手册 5.2.txt"},
      {L"no-folder.chm", L"no-folder.chm"},
  };
  for (const Case& c : cases) EXPECT_EQ(orv::HelpDocumentPath(c.asked), c.want);
  // In the dialogs' language: its own page when there is one (by the language, then its part),
  // else the Chinese one beside; a language that is no plain name counts as none.
  orv::Fs().CreateFolderPath(bin + L"help/en");
  orv::testing::WriteBytes(bin + L"help/en/手册 5.2.html", "<html lang=en>");
  const Case languages[] = {
      {L"en", bin + L"help/en/手册 5.2.html"},    {L"en_US", bin + L"help/en/手册 5.2.html"},
      {L"zh_CN", bin + L"help/手册 5.2.html"},    {L"fr", bin + L"help/手册 5.2.html"},
      {L"../en", bin + L"help/手册 5.2.html"},
  };
  for (const Case& c : languages) {
    EXPECT_EQ(orv::HelpDocumentPath(bin + L"help/手册 5.2.chm", c.asked), c.want)
        << orv::ToUtf8(c.asked);
  }
  // Installed: the dialogs ask beside bin/, the page is in share/orvcali/help/.
  EXPECT_TRUE(same(orv::HelpDocumentPath(installed_bin + L"/help/手册 5.2.chm"),
                   share + L"help/手册 5.2.html"));
  // A real .chm beside the program is opened as it is.
  orv::testing::WriteBytes(bin + L"help/手册 5.2.chm", "chm");
  EXPECT_EQ(orv::HelpDocumentPath(bin + L"help/手册 5.2.chm"), bin + L"help/手册 5.2.chm");
}

}  // namespace
