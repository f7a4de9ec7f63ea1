// `orvcali fit` onto a new correction file, killed at random moments, stopped by a file-size
// limit, or run twice at once: the file is always absent or whole, never cut, and the temporary
// files of dead writers do not pile up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "calibration/ini_file.h"
#include "calibration/testing/data_folder.h"
#include "platform/files.h"
#include "platform/text_codec.h"

extern char** environ;

namespace {

constexpr char kFit[] = "fit --points 65 --area 80 --field 100";

int Rounds() {
  const char* text = std::getenv("ORV_KILL_ROUNDS");
  return text != nullptr ? std::atoi(text) : 20;
}

class KillTest : public testing::Test {
 protected:
  void SetUp() override {
    Shell(std::string(ORVCALI_BIN) + " sim measure --points 65 --area 80 --field 100 --seed 3 >" +
          Path("m.txt"));
    Shell(std::string(ORVCALI_BIN) + " sim measure --points 65 --area 80 --field 100 --seed 4 >" +
          Path("m2.txt"));
    ASSERT_EQ(Fit("m.txt", "ref.cor"), 0);
    ASSERT_EQ(Fit("m2.txt", "ref2.cor"), 0);
    ref_ = Read("ref.cor");
    ref2_ = Read("ref2.cor");
    ASSERT_GT(ref_.size(), 100000u);
    ASSERT_NE(ref_, ref2_);
  }

  std::string Path(const std::string& name) const {
    return orv::ToUtf8(dir_.Path(orv::FromUtf8(name)));
  }
  std::string Read(const std::string& name) const {
    return orv_testing::DataFolder::Get(dir_.Path(orv::FromUtf8(name)));
  }
  void Remove(const std::string& name) { orv::Fs().DeleteFile(dir_.Path(orv::FromUtf8(name))); }
  static void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0); }

  // Starts `orvcali fit` of measured onto out; its output goes nowhere.
  pid_t StartFit(const std::string& measured, const std::string& out) {
    std::vector<std::string> args = {ORVCALI_BIN, "fit", "--points", "65",      "--area",      "80",
                                     "--field",   "100", "-o",       Path(out), Path(measured)};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
  }
  // The exit status, or 128 + the signal that ended it.
  static int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  int Fit(const std::string& measured, const std::string& out) {
    const pid_t pid = StartFit(measured, out);
    return pid > 0 ? Wait(pid) : -1;
  }
  // Temporary files beside the targets.
  std::vector<std::wstring> Temps() const {
    std::vector<std::wstring> temps;
    for (const std::wstring& name : orv::Fs().ListFiles(dir_.Path(L""))) {
      if (name.find(L".tmp") != std::wstring::npos) temps.push_back(name);
    }
    return temps;
  }

  orv_testing::DataFolder dir_;
  std::string ref_, ref2_;
};

TEST_F(KillTest, KilledFitsLeaveNoCutFile) {
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Fit("m.txt", "timed.cor"), 0);
  const auto run_us = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
  std::mt19937 rng(20261223);
  std::uniform_int_distribution<int64_t> moment(0, run_us * 11 / 10);
  int killed = 0;
  for (int round = 0; round < Rounds(); ++round) {
    Remove("out.cor");
    const pid_t pid = StartFit("m.txt", "out.cor");
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(rng)));
    kill(pid, SIGKILL);
    if (Wait(pid) == 128 + SIGKILL) ++killed;
    const std::string left = Read("out.cor");
    EXPECT_TRUE(left == "<missing>" || left == ref_)
        << "round " << round << ": a file of " << left.size() << " bytes";
  }
  RecordProperty("killed", killed);
  // The next complete run writes the whole file and clears what the killed ones left.
  ASSERT_EQ(Fit("m.txt", "out.cor"), 0);
  EXPECT_EQ(Read("out.cor"), ref_);
  EXPECT_EQ(Temps(), std::vector<std::wstring>{});
}

TEST_F(KillTest, FileSizeLimitLeavesNoCutFile) {
  // A limit below the file's size: the writer dies of SIGXFSZ (or fails) before its rename.
  const std::string command = "ulimit -f 64; exec " + std::string(ORVCALI_BIN) + " " + kFit +
                              " -o " + Path("out.cor") + " " + Path("m.txt") + " 2>/dev/null";
  const int raw = std::system(command.c_str());
  EXPECT_FALSE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  EXPECT_EQ(Read("out.cor"), "<missing>");
  ASSERT_EQ(Fit("m.txt", "out.cor"), 0);
  EXPECT_EQ(Read("out.cor"), ref_);
  EXPECT_EQ(Temps(), std::vector<std::wstring>{});
}

TEST_F(KillTest, ConcurrentFitsLeaveOneWholeFile) {
  for (int round = 0; round < 3; ++round) {
    Remove("out.cor");
    const pid_t a = StartFit("m.txt", "out.cor");
    const pid_t b = StartFit("m2.txt", "out.cor");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(Wait(a), 0);
    EXPECT_EQ(Wait(b), 0);
    // The later one may have found the earlier one's file and rewritten it in the store's own
    // form: the same content either way.
    const std::string left = CIniFile::SavedFormOf(Read("out.cor"));
    EXPECT_TRUE(left == CIniFile::SavedFormOf(ref_) || left == CIniFile::SavedFormOf(ref2_))
        << "round " << round << ": a mix of " << left.size() << " bytes";
  }
  EXPECT_EQ(Temps(), std::vector<std::wstring>{});
}

}  // namespace
