#include "platform/write_rule.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "platform/testing/name_flipper.h"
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
const std::string kYaml = "%YAML:1.0\n---\nimage_width: 640\n";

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
      {orv::kPictureFile, kSvg, kPng},   {orv::kCameraFile, kYaml, kYaml + "rms_px: 0.2\n"},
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

// A kind is told by the whole file: a camera file by the vision service's own keys (a YAML file
// of another program, or one cut from a larger file, is none), a picture by its first bytes.
TEST(WriteRule, KindsAreToldByTheWholeFile) {
  const std::string camera =
      "%YAML:1.0\n---\nimage_width: 640\nimage_height: 480\ncamera_matrix: !!opencv-matrix\n"
      "   rows: 3\n   cols: 3\n   dt: d\n   data: [ 1., 0., 0., 0., 1., 0., 0., 0., 1. ]\n";
  const struct {
    const orv::WrittenKind& kind;
    std::string content;
    bool whole;
    bool ours;
  } cases[] = {
      {orv::kCameraFile, camera, true, true},
      {orv::kCameraFile, camera.substr(0, camera.size() - 20), true, true},  // cut short by a kill
      {orv::kCameraFile, "%YAML:1.0\n---\naffine: !!opencv-matrix\n   rows: 2\n", true, true},
      {orv::kCameraFile, "%YAML:1.0\n---\ncalib_space: 10.\nboard_cols: 9\n", true, true},
      {orv::kCameraFile, "%YAML 1.2\n---\nrobot: arm\njoints: [1, 2]\n", true, false},
      {orv::kCameraFile, camera + "robot_pose: [1, 2]\n", true, false},
      {orv::kCameraFile, "%YAML:1.0\n---\n", true, false},
      {orv::kCameraFile, "%YAML:1.0\n---\n\x1b[2J: 1\n", true, false},
      {orv::kCameraFile, camera, false, false},
      {orv::kCameraFile, "notes\n", true, false},
      {orv::kPictureFile, kPng, false, true},
      {orv::kPictureFile, kSvg, true, true},
      {orv::kPictureFile, "notes\n", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(!c.kind.why_not(c.content, c.whole), c.ours)
        << c.kind.what << ": " << c.content << (c.whole ? "" : " (not whole)");
  }
}

// A process's open file is no name to replace: /dev/stdout, /dev/fd/N and /proc/self/fd/N lead
// to the file a shell redirected to, and renaming over it would drop what it appends.
TEST(WriteRule, OpenFilesOfTheProcessAreRefused) {
  TempFolder dir;
  const std::wstring file = dir.File(L"results.txt");
  WriteBytes(file, "earlier results\n");
  const int fd = ::open(orv::ToUtf8(file).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::string n = std::to_string(fd);
  ASSERT_EQ(symlink(("/proc/self/fd/" + n).c_str(), orv::ToUtf8(dir.File(L"link")).c_str()), 0);
  for (const std::wstring& name : {orv::FromUtf8("/proc/self/fd/" + n), orv::FromUtf8("/dev/fd/" + n),
                                   std::wstring(L"/dev/stdout"), dir.File(L"link")}) {
    orv::WriteRefusal refusal;
    std::string error;
    EXPECT_FALSE(orv::WriteOwnFile(name, "new\n", orv::kTextFile, &error, &refusal))
        << orv::ToUtf8(name);
    EXPECT_EQ(refusal.code, orv::WriteRefusal::kOpenFile) << orv::ToUtf8(name) << ": " << error;
    EXPECT_EQ(orv::WriteRefusalAt(name, orv::kTextFile).code, orv::WriteRefusal::kOpenFile)
        << orv::ToUtf8(name);
    EXPECT_NE(error.find("standard output"), std::string::npos) << error;
  }
  ::close(fd);
  EXPECT_EQ(ReadBytes(file), "earlier results\n");
}

// The name flips between our own picture and a link to a foreign note while pictures are written
// to it: each write replaces our picture or is refused, and neither the note nor the link is ever
// replaced.
TEST(WriteRule, AFlippingLinkNeverGetsAForeignFileReplaced) {
  TempFolder dir, elsewhere;
  const std::wstring foreign = elsewhere.File(L"notes.txt");
  orv::testing::NameFlipper flipper(dir.path(), L"out.png", foreign, kPng, "notes of the operator\n");
  int written = 0, refused = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (int k = 0; k < 2000 && std::chrono::steady_clock::now() < until; ++k) {
    std::string error;
    orv::WriteRefusal refusal;
    if (orv::WriteOwnFile(dir.File(L"out.png"), kPng + std::to_string(k), orv::kPictureFile, &error,
                          &refusal)) {
      ++written;
    } else {
      ++refused;
      EXPECT_NE(refusal.code, orv::WriteRefusal::kNone) << error;
    }
  }
  flipper.Stop();
  EXPECT_EQ(flipper.Damage(), "") << written << " written, " << refused << " refused";
  EXPECT_GT(written, 0);
  EXPECT_GT(flipper.swaps(), 0);
}

}  // namespace
