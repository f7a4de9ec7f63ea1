// The POSIX file system's own cases: modes, links, FIFOs, file size limits, dead writers.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/testing/fault_fs.h"
#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"

namespace {

using orv::EnglishText;
using orv::Fault;
using orv::Fs;
using orv::PathType;
using orv::testing::ReadBytes;
using orv::testing::TempFolder;
using orv::testing::WriteBytes;

mode_t ModeOf(const std::wstring& path) {
  struct stat st;
  EXPECT_EQ(stat(orv::ToUtf8(path).c_str(), &st), 0);
  return st.st_mode & 07777;
}

// Lowers the process's file size limit for one scope: writes beyond it fail as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_;
  sighandler_t old_handler_;
};

TEST(Files, AtomicWriteReplacesContentAndKeepsMode) {
  TempFolder dir;
  const std::wstring file = dir.File(L"a.cor");
  ASSERT_TRUE(Fs().WriteFileAtomic(file, "first"));
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(ModeOf(file), 0666 & ~mask);

  chmod(orv::ToUtf8(file).c_str(), 0640);
  const orv::FileStamp before = Fs().Stamp(file);
  ASSERT_TRUE(Fs().WriteFileAtomic(file, std::string("second\0x", 8)));
  EXPECT_EQ(ReadBytes(file), std::string("second\0x", 8));
  EXPECT_EQ(ModeOf(file), 0640u);
  const orv::FileStamp after = Fs().Stamp(file);
  EXPECT_TRUE(after.exists);
  EXPECT_EQ(after.size, 8u);
  EXPECT_NE(after.inode, before.inode);  // a new file took the old one's place
  EXPECT_EQ(Fs().ListFiles(dir.path()), std::vector<std::wstring>{L"a.cor"});  // no temp left
}

TEST(Files, FailedAtomicWriteLeavesTheOldFile) {
  TempFolder dir;
  const std::wstring file = dir.File(L"a.cor");
  WriteBytes(file, "old content");
  {
    FileSizeLimit full_disk(64);
    EXPECT_FALSE(Fs().WriteFileAtomic(file, std::string(4096, 'x')));
  }
  EXPECT_EQ(ReadBytes(file), "old content");
  EXPECT_EQ(Fs().ListFiles(dir.path()), std::vector<std::wstring>{L"a.cor"});

  {
    // An append that only partly fits is cut back off.
    FileSizeLimit full_disk(20);
    EXPECT_FALSE(Fs().AppendFile(file, std::string(30, 'y')));
    EXPECT_FALSE(Fs().AppendFileUnsynced(file, std::string(30, 'y')));
    EXPECT_FALSE(Fs().OpenAppender(file)->Append(std::string(30, 'y'), nullptr));
  }
  EXPECT_EQ(ReadBytes(file), "old content");
  EXPECT_FALSE(Fs().WriteFileAtomic(dir.File(L"missing/a.cor"), "x"));
  // A folder in the target's place: the rename fails and the temporary file goes.
  ASSERT_TRUE(Fs().CreateFolderPath(dir.File(L"sub/inner")));
  EXPECT_FALSE(Fs().WriteFileAtomic(dir.File(L"sub"), "x"));
  EXPECT_EQ(Fs().ListFiles(dir.path()), std::vector<std::wstring>{L"a.cor"});
}

// A killed writer leaves its temporary file; the next write of the same target removes it, and
// only it: a live writer's file, another target's and other names stay.
TEST(Files, AtomicWriteRemovesDeadWritersTemporaryFiles) {
  TempFolder dir;
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);  // gone, and reaped
  const std::string dead = std::to_string(child);
  const std::string alive = std::to_string(getpid());
  const std::wstring names[] = {
      orv::FromUtf8(".a.cor.tmp" + dead + "_0"),   // removed
      orv::FromUtf8(".a.cor.tmp" + dead + "_17"),  // removed
      orv::FromUtf8(".a.cor.tmp" + alive + "_3"),  // its writer runs
      orv::FromUtf8(".a.cor.tmp1_3"),              // the init process runs
      orv::FromUtf8(".b.cor.tmp" + dead + "_0"),   // another target's
      orv::FromUtf8(".a.cor.tmp" + dead + "_0x"),  // not a temporary name
      orv::FromUtf8(".a.cor.tmp" + dead),          // nor this
  };
  for (const std::wstring& name : names) WriteBytes(dir.File(name), "partial");
  ASSERT_TRUE(Fs().WriteFileAtomic(dir.File(L"a.cor"), "whole"));
  std::vector<std::wstring> expected(std::begin(names) + 2, std::end(names));
  expected.push_back(L"a.cor");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Fs().ListFiles(dir.path()), expected);
}

TEST(Files, AtomicWriteRefusesAReadOnlyFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write read-only files";
  TempFolder dir;
  const std::wstring file = dir.File(L"a.cor");
  WriteBytes(file, "old");
  chmod(orv::ToUtf8(file).c_str(), 0444);
  EXPECT_FALSE(Fs().WriteFileAtomic(file, "new"));
  EXPECT_EQ(ReadBytes(file), "old");
}

TEST(Files, AtomicWriteThroughALinkKeepsTheLink) {
  TempFolder dir;
  WriteBytes(dir.File(L"real"), "old");
  ASSERT_EQ(symlink("real", orv::ToUtf8(dir.File(L"link")).c_str()), 0);
  ASSERT_TRUE(Fs().WriteFileAtomic(dir.File(L"link"), "new"));
  EXPECT_EQ(ReadBytes(dir.File(L"real")), "new");
  struct stat st;
  ASSERT_EQ(lstat(orv::ToUtf8(dir.File(L"link")).c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  // A link to a file not made yet: the write makes the target; into a missing folder it fails.
  // Either way the link is not replaced by a file.
  ASSERT_EQ(symlink("later", orv::ToUtf8(dir.File(L"ahead")).c_str()), 0);
  ASSERT_EQ(symlink("none/x", orv::ToUtf8(dir.File(L"nowhere")).c_str()), 0);
  EXPECT_TRUE(Fs().WriteFileAtomic(dir.File(L"ahead"), "made"));
  EXPECT_EQ(ReadBytes(dir.File(L"later")), "made");
  EXPECT_FALSE(Fs().WriteFileAtomic(dir.File(L"nowhere"), "lost"));
  for (const wchar_t* name : {L"ahead", L"nowhere"}) {
    ASSERT_EQ(lstat(orv::ToUtf8(dir.File(name)).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << orv::ToUtf8(name);
  }
}

// Where a text file is expected only a regular file within the cap is read; anything else is
// refused at once (a FIFO without a writer, a device without end) with what the path is.
TEST(Files, ReadRegularFileRefusesWhatIsNoFile) {
  TempFolder dir;
  WriteBytes(dir.File(L"ok.txt"), "1 2\r\n");
  WriteBytes(dir.File(L"big.txt"), std::string(101, 'x'));
  ASSERT_EQ(mkfifo(orv::ToUtf8(dir.File(L"fifo")).c_str(), 0600), 0);
  struct Case {
    std::wstring path;
    const char* why;  // empty: read
  };
  const Case cases[] = {
      {dir.File(L"ok.txt"), ""},
      {dir.File(L"missing.txt"), "no such file"},
      {dir.path(), "is a folder"},
      {dir.File(L"fifo"), "is a FIFO, not a regular file"},
      {L"/dev/zero", "is a character device, not a regular file"},
      {L"/dev/null", "is a character device"},
      {dir.File(L"big.txt"), "is larger than 100 bytes"},
  };
  for (const Case& c : cases) {
    std::string bytes = "old";
    Fault fault;
    const bool ok = Fs().ReadRegularFile(c.path, 100, &bytes, &fault);
    const std::string why = EnglishText(fault);
    EXPECT_EQ(ok, *c.why == 0) << orv::ToUtf8(c.path) << ": " << why;
    if (ok) {
      EXPECT_EQ(bytes, "1 2\r\n");
    } else {
      EXPECT_EQ(bytes, "old");
      EXPECT_NE(why.find(c.why), std::string::npos) << orv::ToUtf8(c.path) << ": " << why;
    }
  }
  // The whole-file read behind the stores and the dialogs' imports refuses the same paths.
  for (const std::wstring& path : {dir.path(), dir.File(L"fifo"), std::wstring(L"/dev/zero")}) {
    std::string bytes = "old";
    EXPECT_FALSE(Fs().ReadFile(path, &bytes)) << orv::ToUtf8(path);
    EXPECT_EQ(bytes, "old");
  }
  EXPECT_EQ(Fs().NonRegularKind(dir.File(L"fifo")), PathType::kFifo);
  EXPECT_EQ(Fs().NonRegularKind(dir.File(L"ok.txt")), PathType::kNone);
  EXPECT_EQ(Fs().NonRegularKind(dir.File(L"missing.txt")), PathType::kNone);
  if (geteuid() != 0) {  // root reads whatever the mode says
    chmod(orv::ToUtf8(dir.File(L"ok.txt")).c_str(), 0);
    std::string bytes;
    Fault why;
    EXPECT_FALSE(Fs().ReadRegularFile(dir.File(L"ok.txt"), 100, &bytes, &why));
    EXPECT_EQ(EnglishText(why), "Permission denied");
  }
}

TEST(Files, SameFileComparesTheFileNotTheSpelling) {
  TempFolder dir;
  WriteBytes(dir.File(L"m.txt"), "x");
  WriteBytes(dir.File(L"other.txt"), "x");
  ASSERT_TRUE(Fs().CreateFolderPath(dir.File(L"sub")));
  ASSERT_EQ(link(orv::ToUtf8(dir.File(L"m.txt")).c_str(), orv::ToUtf8(dir.File(L"hard")).c_str()),
            0);
  ASSERT_EQ(symlink("m.txt", orv::ToUtf8(dir.File(L"soft")).c_str()), 0);
  EXPECT_TRUE(Fs().SameFile(dir.File(L"m.txt"), dir.File(L"sub/../m.txt")));
  EXPECT_TRUE(Fs().SameFile(dir.File(L"m.txt"), dir.File(L"hard")));
  EXPECT_TRUE(Fs().SameFile(dir.File(L"soft"), dir.File(L"m.txt")));
  EXPECT_FALSE(Fs().SameFile(dir.File(L"m.txt"), dir.File(L"other.txt")));
  EXPECT_FALSE(Fs().SameFile(dir.File(L"m.txt"), dir.File(L"missing")));
  EXPECT_FALSE(Fs().SameFile(dir.File(L"missing"), dir.File(L"missing")));
}

}  // namespace
