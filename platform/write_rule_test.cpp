#include "platform/write_rule.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/testing/temp_folder.h"
#include "platform/testing/write_traps.h"
#include "platform/text_codec.h"

namespace {

using orv::testing::ReadBytes;
using orv::testing::TempFolder;
using orv::testing::Trap;
using orv::testing::WriteBytes;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";
const std::string kSvg = "<?xml version=\"1.0\"?>\n<svg width=\"1\"></svg>\n";
const std::string kYaml = "%YAML:1.0\n---\nfx: 1.\n";

// Every trap is left as it was, for each kind, with a message saying what the path is.
TEST(WriteRule, NoTrapIsReplaced) {
  struct Kind {
    const orv::WrittenKind& kind;
    std::string bytes;  // what is written
    std::string other;  // a file of another kind
  };
  const Kind kinds[] = {{orv::kPictureFile, kPng, "notes\n"},
                        {orv::kCameraFile, kYaml, "notes\n"},
                        {orv::kTextFile, "1 2\n", kPng}};
  const std::pair<Trap, const char*> expect[] = {
      {Trap::kFifo, "is a FIFO, not a regular file; it is not replaced"},
      {Trap::kFolder, "is a folder, not a regular file"},
      {Trap::kSocket, "is a socket, not a regular file"},
      {Trap::kOtherKind, "not a"},
      {Trap::kLinkToFifo, "is a link to a FIFO, not a regular file"},
      {Trap::kLinkToDevice, "is a link to a character device, not a regular file"},
      {Trap::kLinkToFolder, "is a link to a folder"},
      {Trap::kLinkToOtherKind, "is a link to a file that is not a"},
  };
  for (const Kind& k : kinds) {
    for (const auto& [trap, message] : expect) {
      TempFolder dir;
      const std::wstring path = dir.File(L"out");
      ASSERT_TRUE(MakeTrap(trap, path, k.other)) << TrapName(trap);
      std::string error;
      EXPECT_FALSE(orv::WriteOwnFile(path, k.bytes, k.kind, &error)) << k.kind.what << " over "
                                                                     << TrapName(trap);
      EXPECT_NE(error.find(message), std::string::npos) << error;
      EXPECT_NE(error.find(orv::ToUtf8(path)), std::string::npos) << error;
      EXPECT_EQ(TrapChanged(trap, path, k.other), "") << k.kind.what << " over " << TrapName(trap);
    }
  }
}

// A new name, an empty file, a file of the same kind and a link to one are written; the link
// stays a link, its target gets the bytes.
TEST(WriteRule, OwnKindIsReplaced) {
  struct Case {
    const orv::WrittenKind& kind;
    std::string old_bytes;  // empty: no file before; "\0": an empty file
    std::string bytes;
  };
  const Case cases[] = {
      {orv::kPictureFile, "", kSvg},     {orv::kPictureFile, kPng, kSvg},
      {orv::kPictureFile, kSvg, kPng},   {orv::kCameraFile, kYaml, kYaml + "k1: 0.\n"},
      {orv::kTextFile, "old\n", "new\n"}, {orv::kTextFile, std::string(1, '\0'), "new\n"},
  };
  for (const Case& c : cases) {
    for (bool through_link : {false, true}) {
      TempFolder dir;
      const std::wstring target = dir.File(L"real");
      if (c.old_bytes == std::string(1, '\0')) {
        WriteBytes(target, "");
      } else if (!c.old_bytes.empty()) {
        WriteBytes(target, c.old_bytes);
      }
      const std::wstring path = through_link ? dir.File(L"link") : target;
      if (through_link) {
        ASSERT_EQ(symlink("real", orv::ToUtf8(path).c_str()), 0);
      }
      std::string error;
      EXPECT_TRUE(orv::WriteOwnFile(path, c.bytes, c.kind, &error)) << error;
      EXPECT_EQ(ReadBytes(target), c.bytes);
      struct stat st;
      ASSERT_EQ(lstat(orv::ToUtf8(path).c_str(), &st), 0);
      EXPECT_EQ(S_ISLNK(st.st_mode), through_link);
    }
  }
}

// The mechanism under the rule refuses a device or FIFO on its own as well, so that no caller
// that skips the rule can replace the node.
TEST(WriteRule, AtomicWriterNeverReplacesANode) {
  TempFolder dir;
  int n = 0;
  for (Trap trap : {Trap::kFifo, Trap::kLinkToDevice, Trap::kLinkToFifo}) {
    const std::wstring path = dir.File(L"out" + std::to_wstring(++n));
    ASSERT_TRUE(MakeTrap(trap, path, ""));
    EXPECT_FALSE(orv::Fs().WriteFileAtomic(path, "x")) << TrapName(trap);
    EXPECT_EQ(TrapChanged(trap, path, ""), "");
  }
}

}  // namespace
