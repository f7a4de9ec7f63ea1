/*
 * Exercises the file system behind Fs() on real files in a temporary folder: appends, folder
 * listings, copies, file names and path joining. Two tests use a substitute file system, one to
 * count appends and one to fail on request. Within a test the steps build on files left by earlier
 * steps, so their order matters.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/process.h"
#include "platform/testing/fault_fs.h"
#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"

namespace {

using orv::Fs;
using orv::testing::ReadBytes;
using orv::testing::TempFolder;
using orv::testing::WriteBytes;

TEST(Files, AppendsCreateAndExtend) {
  TempFolder dir;
  const std::wstring file = dir.File(L"run.log");
  ASSERT_TRUE(Fs().AppendFile(file, "one\r\n"));
  ASSERT_TRUE(Fs().AppendFile(file, "two\r\n"));
  orv::FileStamp stamp;
  // On POSIX this stamp is taken from the open descriptor, and it must match one looked up by path
  // afterwards.
  ASSERT_TRUE(Fs().AppendFileUnsynced(file, "three\r\n", &stamp));
  EXPECT_EQ(stamp, Fs().Stamp(file));
  std::unique_ptr<orv::FileAppender> appender = Fs().OpenAppender(file);
  ASSERT_NE(appender, nullptr);
  ASSERT_TRUE(appender->Append("four\r\n", &stamp));
  EXPECT_EQ(ReadBytes(file), "one\r\ntwo\r\nthree\r\nfour\r\n");
  EXPECT_EQ(stamp, Fs().Stamp(file));
  // Replaced under the open appender: its stamp is the old file's, no longer the path's.
  // (Windows does not replace a file that is open for writing.)
  if (!orv::kWindowsBuild) {
    ASSERT_TRUE(Fs().WriteFileAtomic(file, "new"));
    // The appender still holds the old file open, so its inode number cannot be reused for the new
    // file.
    EXPECT_NE(appender->Stamp().inode, Fs().Stamp(file).inode);
  }
  // An append creates a missing file but not its missing parent folders.
  EXPECT_FALSE(Fs().AppendFile(dir.File(L"no/such/folder"), "x"));
  EXPECT_FALSE(Fs().AppendFileUnsynced(dir.File(L"no/such/folder"), "x"));
  EXPECT_EQ(Fs().OpenAppender(dir.File(L"no/such/folder")), nullptr);
}

// OpenAppender checks the object's dynamic type. For a subclass it returns an appender that goes
// through the virtual AppendFileUnsynced, so two appends count 2; writing straight to a descriptor
// would bypass the override and leave 0.
TEST(Files, SubclassesWithoutAnAppenderSeeEveryAppend) {
  struct CountingFs : orv::FileSystem {
    int appends = 0;
    bool AppendFileUnsynced(const std::wstring& path, const std::string& bytes,
                            orv::FileStamp* after) override {
      ++appends;
      return FileSystem::AppendFileUnsynced(path, bytes, after);
    }
  } fs;
  TempFolder dir;
  std::unique_ptr<orv::FileAppender> appender = fs.OpenAppender(dir.File(L"a"));
  ASSERT_TRUE(appender->Append("x", nullptr));
  ASSERT_TRUE(appender->Append("y", nullptr));
  EXPECT_EQ(fs.appends, 2);
  EXPECT_EQ(ReadBytes(dir.File(L"a")), "xy");
}

TEST(Files, FoldersAndListings) {
  TempFolder dir;
  // Log does not exist yet, so the parent is made too, and the trailing slash must do no harm.
  ASSERT_TRUE(Fs().CreateFolderPath(dir.File(L"Log/20240305/")));
  EXPECT_TRUE(Fs().CreateFolderPath(dir.File(L"Log/20240305")));  // already there
  ASSERT_TRUE(Fs().CreateFolderPath(dir.File(L"Log/20240301")));
  ASSERT_TRUE(Fs().CreateFolderPath(dir.File(L"Log/20231231")));
  WriteBytes(dir.File(L"Log/b.txt"), "");
  WriteBytes(dir.File(L"Log/a.txt"), "");
  EXPECT_TRUE(Fs().FolderExists(dir.File(L"Log/20240305")));
  EXPECT_FALSE(Fs().FileExists(dir.File(L"Log/20240305")));
  EXPECT_TRUE(Fs().FileExists(dir.File(L"Log/a.txt")));
  // Listings come back sorted, whatever the order of creation: here 20240305 was made first and
  // b.txt before a.txt.
  EXPECT_EQ(Fs().ListFolders(dir.File(L"Log")),
            (std::vector<std::wstring>{L"20231231", L"20240301", L"20240305"}));
  EXPECT_EQ(Fs().ListFiles(dir.File(L"Log")), (std::vector<std::wstring>{L"a.txt", L"b.txt"}));
  EXPECT_TRUE(Fs().ListFiles(dir.File(L"none")).empty());

  // On POSIX, mkdir of a.txt itself gives EEXIST, which is tolerated; the step to x below it is
  // what fails.
  EXPECT_FALSE(Fs().CreateFolderPath(dir.File(L"Log/a.txt/x")));  // a file in the way
  WriteBytes(dir.File(L"Log/20240301/run.log"), "x");
  EXPECT_FALSE(Fs().RemoveFolder(dir.File(L"Log/20240301")));  // not empty
  EXPECT_TRUE(Fs().DeleteFile(dir.File(L"Log/20240301/run.log")));
  EXPECT_TRUE(Fs().RemoveFolder(dir.File(L"Log/20240301")));
  EXPECT_FALSE(Fs().DeleteFile(dir.File(L"Log/20240301/run.log")));
}

TEST(Files, CopyReplacesTarget) {
  TempFolder dir;
  WriteBytes(dir.File(L"from"), "backup");
  WriteBytes(dir.File(L"to"), "main");
  ASSERT_TRUE(Fs().CopyFileReplace(dir.File(L"from"), dir.File(L"to")));
  EXPECT_EQ(ReadBytes(dir.File(L"to")), "backup");
  EXPECT_FALSE(Fs().CopyFileReplace(dir.File(L"missing"), dir.File(L"to")));
  EXPECT_EQ(ReadBytes(dir.File(L"to")), "backup");
}

TEST(Files, NamesGoToTheSystemAsUtf8) {
  // The code page must not affect names, which stay UTF-8 even under GBK.
  orv::SetEnvironment("ORVCALI_CODEPAGE", "GBK");
  TempFolder dir;
  ASSERT_TRUE(Fs().WriteFileAtomic(dir.File(L"振镜.cor"), "x"));
  EXPECT_EQ(ReadBytes(dir.File(L"振镜.cor")), "x");  // the helper opens the UTF-8 name
  EXPECT_EQ(Fs().ListFiles(dir.path()), std::vector<std::wstring>{L"振镜.cor"});
  orv::SetEnvironment("ORVCALI_CODEPAGE", nullptr);
}

TEST(Files, PathHelpers) {
  EXPECT_EQ(orv::JoinPath(L"/a/b", L"c"), L"/a/b/c");
  EXPECT_EQ(orv::JoinPath(L"/a/b/", L"c"), L"/a/b/c");
  // No separator is added to an empty folder, as "/c" would turn a relative name into an absolute
  // one.
  EXPECT_EQ(orv::JoinPath(L"", L"c"), L"c");
  EXPECT_EQ(orv::FolderOf(L"/a/b/c.cor"), L"/a/b");
  EXPECT_EQ(orv::FolderOf(L"/c.cor"), L"/");
  EXPECT_EQ(orv::FolderOf(L"c.cor"), L"");
}

TEST(FaultyFileSystem, FailsOnRequestAndLeavesTargets) {
  TempFolder dir;
  const std::wstring file = dir.File(L"a.cor");
  WriteBytes(file, "old");
  orv::testing::FaultyFileSystem faulty;
  // Fs() uses faulty from here on. Declared after faulty, this object is destroyed before it.
  orv::testing::ScopedFileSystem installed(&faulty);

  faulty.FailNextWrites(1);
  EXPECT_FALSE(Fs().WriteFileAtomic(file, "new"));
  EXPECT_EQ(ReadBytes(file), "old");
  EXPECT_TRUE(Fs().WriteFileAtomic(file, "new"));
  EXPECT_EQ(ReadBytes(file), "new");

  faulty.FailRenames(true);
  EXPECT_FALSE(Fs().WriteFileAtomic(file, "newer"));
  EXPECT_TRUE(Fs().AppendFile(file, "+"));  // appends do not rename
  faulty.Reset();

  faulty.FailWritesAfterBytes(3);
  EXPECT_TRUE(Fs().AppendFile(file, "ab"));
  // "ab" took 2 of the 3 bytes allowed, so 4 more do not fit. The one-byte "z" must fail as well,
  // although one byte was left.
  EXPECT_FALSE(Fs().AppendFile(file, "cdef"));  // does not fit: nothing written
  EXPECT_FALSE(Fs().WriteFileAtomic(file, "z"));
  EXPECT_EQ(ReadBytes(file), "new+ab");
  faulty.Reset();

  std::unique_ptr<orv::FileAppender> appender = Fs().OpenAppender(file);
  ASSERT_NE(appender, nullptr);
  faulty.FailNextWrites(1);
  EXPECT_FALSE(appender->Append("x", nullptr));
  EXPECT_TRUE(appender->Append("y", nullptr));
  EXPECT_EQ(ReadBytes(file), "new+aby");
  // The counters survive Reset. The writes are "new" twice, "newer", "+", "ab", "cdef", "z", "x"
  // and "y", so 9; the first "new", "newer" (its rename), "cdef", "z" and "x" failed, so 5.
  EXPECT_EQ(faulty.write_calls(), 9);
  EXPECT_EQ(faulty.failed_writes(), 5);
}

}  // namespace
