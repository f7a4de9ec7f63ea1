// The Windows file system's own cases: both separators, read-only files, devices, folders in a
// target's place, and the temporary files of writers that died.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/testing/temp_folder.h"
#include "platform/write_rule.h"
#include "platform/text_codec.h"

namespace {

using orv::EnglishText;
using orv::Fault;
using orv::Fs;
using orv::PathType;
using orv::testing::ReadBytes;
using orv::testing::TempFolder;
using orv::testing::WriteBytes;

// Works on its own copy, so the caller's path keeps its spelling: "a/b" comes back as "a\b".
std::wstring Backslashed(std::wstring path) {
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

TEST(Win32Files, BothSeparatorsNameTheSameFile) {
  TempFolder dir;
  ASSERT_TRUE(Fs().CreateFolderPath(Backslashed(dir.File(L"a/b"))));
  // One name mixes both separators, and its folder is the one made above from backslashes alone.
  ASSERT_TRUE(Fs().WriteFileAtomic(dir.File(L"a\\b/c.cor"), "x"));
  EXPECT_EQ(ReadBytes(dir.File(L"a/b/c.cor")), "x");
  // The second name goes up and down again: a/b/../b/c.cor resolves to a/b/c.cor. Comparing the
  // texts would call these two different.
  EXPECT_TRUE(Fs().SameFile(Backslashed(dir.File(L"a/b/c.cor")), dir.File(L"a/b/../b/c.cor")));
  EXPECT_EQ(orv::FolderOf(L"C:\\cal\\a.cor"), L"C:\\cal");
  // The folder already ends in a separator, so joining must not add a second one.
  EXPECT_EQ(orv::JoinPath(L"C:\\cal\\", L"a.cor"), L"C:\\cal\\a.cor");
  EXPECT_EQ(Fs().ListFiles(Backslashed(dir.File(L"a/b"))), std::vector<std::wstring>{L"c.cor"});
}

TEST(Win32Files, AtomicWriteReplacesOnlyARegularWritableFile) {
  TempFolder dir;
  const std::wstring file = dir.File(L"a.cor");
  WriteBytes(file, "old");
  // The length 5 keeps the zero byte and the x after it. Built from the literal alone, the string
  // would end at "new", and a write cut at the zero byte would go unnoticed.
  ASSERT_TRUE(Fs().WriteFileAtomic(file, std::string("new\0x", 5)));
  EXPECT_EQ(ReadBytes(file), std::string("new\0x", 5));

  // The attribute is set back to normal after the refused write, as DeleteFileW does not remove a
  // read-only file.
  ASSERT_TRUE(::SetFileAttributesW(Backslashed(file).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(Fs().WriteFileAtomic(file, "refused"));
  ::SetFileAttributesW(Backslashed(file).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadBytes(file), std::string("new\0x", 5));

  ASSERT_TRUE(Fs().CreateFolderPath(dir.File(L"sub")));
  EXPECT_FALSE(Fs().WriteFileAtomic(dir.File(L"sub"), "x"));
  EXPECT_FALSE(Fs().WriteFileAtomic(L"NUL", "x"));  // a device is never replaced
  // The folder sub is here too, so this also holds ListFiles to leaving folders out.
  EXPECT_EQ(Fs().ListFiles(dir.path()), std::vector<std::wstring>{L"a.cor"});  // no temp left
}

TEST(Win32Files, AtomicWriteRemovesDeadWritersTemporaryFiles) {
  TempFolder dir;
  // Process ids are multiples of 4 on Windows: 4095 belongs to no process.
  const std::wstring alive = std::to_wstring(::GetCurrentProcessId());
  // Goes: it belongs to the target written below, and its process is dead.
  WriteBytes(dir.File(L".a.cor.tmp4095_0"), "partial");
  // Stays: the id is this process's own, so the writer counts as alive and may still need the
  // file.
  WriteBytes(dir.File(L".a.cor.tmp" + alive + L"_3"), "partial");
  // Stays although its process is dead, because a write to a.cor clears only the leftovers of
  // a.cor.
  WriteBytes(dir.File(L".b.cor.tmp4095_0"), "partial");
  ASSERT_TRUE(Fs().WriteFileAtomic(dir.File(L"a.cor"), "x"));
  EXPECT_EQ(Fs().ListFiles(dir.path()),
            (std::vector<std::wstring>{L".a.cor.tmp" + alive + L"_3", L".b.cor.tmp4095_0",
                                       L"a.cor"}));
}

// The rule's write checks the very file it replaces: one of its kind is replaced, another kind,
// a folder and a device are refused; while another program swaps a foreign file in and out of
// the name, the foreign file is never replaced.
TEST(Win32Files, ReplaceOwnFileReplacesOnlyTheFileItChecked) {
  TempFolder dir;
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8);
  const std::wstring out = dir.File(L"out.png");
  WriteBytes(out, png + "old");
  orv::WriteRefusal refusal;
  ASSERT_TRUE(Fs().ReplaceOwnFile(out, png + "new", orv::kPictureFile, &refusal));
  EXPECT_EQ(ReadBytes(out), png + "new");
  WriteBytes(dir.File(L"notes.txt"), "notes\n");
  EXPECT_FALSE(Fs().ReplaceOwnFile(dir.File(L"notes.txt"), png, orv::kPictureFile, &refusal));
  EXPECT_EQ(refusal.code, orv::WriteRefusal::kOtherKind);
  EXPECT_EQ(ReadBytes(dir.File(L"notes.txt")), "notes\n");
  EXPECT_FALSE(Fs().ReplaceOwnFile(dir.path(), png, orv::kPictureFile, &refusal));
  EXPECT_EQ(refusal.code, orv::WriteRefusal::kNotRegular);
  EXPECT_FALSE(Fs().ReplaceOwnFile(L"NUL", png, orv::kPictureFile, &refusal));
  EXPECT_EQ(refusal.code, orv::WriteRefusal::kNotRegular);

  // The swapper: the foreign note and our picture trade places under the name, again and again.
  const std::wstring foreign = dir.File(L"foreign"), aside = dir.File(L"aside");
  WriteBytes(foreign, "notes of the operator\n");
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    auto move = [](const std::wstring& a, const std::wstring& b) {
      return ::MoveFileExW(Backslashed(a).c_str(), Backslashed(b).c_str(), 0) != FALSE;
    };
    // Each stays under the name for about a millisecond, as long as a write takes.
    while (!stop) {
      ::Sleep(1);
      if (!move(out, aside)) continue;
      if (move(foreign, out)) {
        ::Sleep(1);
        while (!move(out, foreign) && !stop) {
        }
      }
      while (!move(aside, out) && !stop) {
      }
    }
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int written = 0;
  for (int k = 0; k < 3000 && std::chrono::steady_clock::now() < until; ++k)
    written += Fs().ReplaceOwnFile(out, png + std::to_string(k), orv::kPictureFile, &refusal);
  stop = true;
  swapper.join();
  int notes = 0;
  for (const std::wstring& name : Fs().ListFiles(dir.path()))
    if (ReadBytes(dir.File(name)) == "notes of the operator\n") ++notes;
  EXPECT_EQ(notes, 1) << written << " written";
  EXPECT_GT(written, 0);
}

TEST(Win32Files, ReadRegularFileRefusesWhatIsNoFile) {
  TempFolder dir;
  WriteBytes(dir.File(L"ok.txt"), "1 2\r\n");
  struct Case {
    std::wstring path;
    const char* why;
  };
  const Case cases[] = {
      {dir.File(L"ok.txt"), ""},
      {dir.File(L"missing.txt"), "no such file"},
      {dir.path(), "is a folder"},
      {L"NUL", "is a character device, not a regular file"},
  };
  for (const Case& c : cases) {
    std::string bytes = "old";
    Fault fault;
    const bool ok = Fs().ReadRegularFile(c.path, 100, &bytes, &fault);
    const std::string why = EnglishText(fault);
    EXPECT_EQ(ok, *c.why == 0) << orv::ToUtf8(c.path) << ": " << why;
    if (!ok) {
      EXPECT_NE(why.find(c.why), std::string::npos) << orv::ToUtf8(c.path) << ": " << why;
    }
  }
  EXPECT_EQ(Fs().NonRegularKind(L"NUL"), PathType::kCharDevice);
}

}  // namespace
