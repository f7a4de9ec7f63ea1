#include "hostapi/help_opener.h"
#include "simhost/help_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <mutex>
#include <vector>
#include <thread>

#include "platform/files.h"
#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"

namespace {

// A temporary folder addressed with narrow names, as the viewer script sees them.
class Folder {
 public:
  std::string path() const { return orv::ToUtf8(folder_.path()) + "/"; }
  void Write(const std::string& name, const std::string& bytes) const {
    const std::wstring file = orv::FromUtf8(path() + name);
    orv::Fs().CreateFolderPath(orv::FolderOf(file));
    orv::testing::WriteBytes(file, bytes);
  }
  bool Exists(const std::string& name) const {
    return orv::Fs().FileExists(orv::FromUtf8(path() + name));
  }
  std::string Read(const std::string& name) const {
    return orv::testing::ReadBytes(orv::FromUtf8(path() + name));
  }

 private:
  orv::testing::TempFolder folder_;
};

// A stand-in viewer that writes how many arguments it got and each of them on its own line.
class HelpOpenerTest : public testing::Test {
 protected:
  void SetUp() override {
    dir.Write("viewer.sh",
              "#!/bin/sh\n"
              "out=\"$(dirname \"$0\")/args.txt\"\n"
              "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"$out.tmp\"\n"
              "mv \"$out.tmp\" \"$out\"\n");
    chmod((dir.path() + "viewer.sh").c_str(), 0755);
    orv::SetHelpViewerForTesting(dir.path() + "viewer.sh");
  }
  void TearDown() override { orv::SetHelpViewerForTesting(""); }

  // The viewer's record of its arguments; waits briefly for the viewer to have run.
  std::string Args() {
    for (int i = 0; i < 500 && !dir.Exists("args.txt"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return dir.Read("args.txt");
  }

  Folder dir;
};

TEST_F(HelpOpenerTest, PathReachesTheViewerAsOneArgument) {
  if (orv::kWindowsBuild) GTEST_SKIP() << "the stand-in viewer is a shell script";
  const std::string name = "help dir/it's \"the\" manual; touch pwned $(touch pwned2).chm";
  dir.Write(name, "help");
  CString path(orv::FromUtf8(dir.path() + name));
  ASSERT_TRUE(ExeAttachPrag(path));
  EXPECT_EQ(Args(), "1\n" + dir.path() + name + "\n");
  EXPECT_FALSE(dir.Exists("pwned"));
  EXPECT_FALSE(dir.Exists("pwned2"));
}

TEST_F(HelpOpenerTest, MissingFileOrViewerFails) {
  CString missing(orv::FromUtf8(dir.path() + "none.chm"));
  EXPECT_FALSE(ExeAttachPrag(missing));
  CString empty;
  EXPECT_FALSE(ExeAttachPrag(empty));
  EXPECT_FALSE(dir.Exists("args.txt"));

  dir.Write("manual.chm", "help");
  CString path(orv::FromUtf8(dir.path() + "manual.chm"));
  orv::SetHelpViewerForTesting(dir.path() + "no-such-viewer");
  EXPECT_FALSE(ExeAttachPrag(path));
}


// Without a system viewer, or with one that finds nothing to open the file with, the
// application's fallback takes the file once.
TEST_F(HelpOpenerTest, AFileTheSystemCannotOpenGoesToTheFallback) {
  if (orv::kWindowsBuild) GTEST_SKIP() << "the stand-in viewers are shell scripts";
  dir.Write("manual.html", "<p>help</p>");
  dir.Write("fails.sh", "#!/bin/sh\nexit 3\n");
  chmod((dir.path() + "fails.sh").c_str(), 0755);
  std::mutex mu;
  std::vector<std::wstring> given;
  orv::SetHelpFallback([&](const std::wstring& path) {
    std::lock_guard<std::mutex> lock(mu);
    given.push_back(path);
  });
  auto count = [&] {
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard<std::mutex> lock(mu);
        if (given.size() >= 2) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard<std::mutex> lock(mu);
    return given;
  };
  CString path(orv::FromUtf8(dir.path() + "manual.html"));
  orv::SetHelpViewerForTesting(dir.path() + "no-such-viewer");
  EXPECT_TRUE(ExeAttachPrag(path));  // handed on
  orv::SetHelpViewerForTesting(dir.path() + "fails.sh");
  EXPECT_TRUE(ExeAttachPrag(path));
  EXPECT_EQ(count(), (std::vector<std::wstring>{path.str(), path.str()}));
  // A viewer that opens the file leaves the fallback alone.
  orv::SetHelpViewerForTesting(dir.path() + "viewer.sh");
  EXPECT_TRUE(ExeAttachPrag(path));
  Args();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(count().size(), 2u);
  orv::SetHelpFallback(nullptr);
}

}  // namespace
