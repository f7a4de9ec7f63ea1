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
#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"

extern char** environ;

namespace {

int EnvInt(const char* name, int def) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != 0 ? std::atoi(text) : def;
}

// 65 x 65 makes the write long; the sanitizer builds use a smaller grid and fewer kills.
const std::string kPoints = std::to_string(EnvInt("ORV_KILL_POINTS", 65));
const int kRounds = EnvInt("ORV_KILL_ROUNDS", 20);

std::string Utf8(const std::wstring& path) {
  return orv::ToUtf8(path);
}

std::string ReadFile(const std::string& path) {
  return orv_testing::DataFolder::Get(orv::FromUtf8(path));
}

// Starts `orvcali fit` of measured onto out; its output goes nowhere.
pid_t StartFit(const std::string& measured, const std::string& out) {
  std::vector<std::string> args = {ORVCALI_BIN, "fit", "--points", kPoints, "--area", "80",
                                   "--field",   "100", "-o",       out,     measured};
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
int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Fit(const std::string& measured, const std::string& out) {
  const pid_t pid = StartFit(measured, out);
  return pid > 0 ? Wait(pid) : -1;
}

// Two measured files and the correction files a complete fit makes of them, made once.
struct Inputs {
  Inputs() {
    for (int i = 0; i < 2; ++i) {
      measured[i] = Utf8(folder.File(i == 0 ? L"m1.txt" : L"m2.txt"));
      const std::string command = std::string(ORVCALI_BIN) + " sim measure --points " + kPoints +
                                  " --area 80 --field 100 --seed " + std::to_string(3 + i) + " >" +
                                  measured[i];
      const std::string out = Utf8(folder.File(i == 0 ? L"ref1.cor" : L"ref2.cor"));
      if (std::system(command.c_str()) == 0 && Fit(measured[i], out) == 0) ref[i] = ReadFile(out);
    }
  }
  orv::testing::TempFolder folder;
  std::string measured[2];
  std::string ref[2];
};

class KillTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { inputs_ = new Inputs; }
  static void TearDownTestSuite() {
    delete inputs_;
    inputs_ = nullptr;
  }
  void SetUp() override {
    ASSERT_FALSE(inputs_->ref[0].empty() || inputs_->ref[1].empty()) << "no reference fit";
    ASSERT_NE(inputs_->ref[0], inputs_->ref[1]);
  }

  const std::string& Measured(int i) const { return inputs_->measured[i]; }
  const std::string& Ref(int i) const { return inputs_->ref[i]; }
  std::string Out() const { return Utf8(dir_.Path(L"out.cor")); }
  std::string Left() const { return ReadFile(Out()); }
  void RemoveOut() { orv::Fs().DeleteFile(dir_.Path(L"out.cor")); }
  // Temporary files beside the target.
  std::vector<std::wstring> Temps() const {
    std::vector<std::wstring> temps;
    for (const std::wstring& name : orv::Fs().ListFiles(dir_.Path(L""))) {
      if (name.find(L".tmp") != std::wstring::npos) temps.push_back(name);
    }
    return temps;
  }

  static Inputs* inputs_;
  orv_testing::DataFolder dir_;
};

Inputs* KillTest::inputs_ = nullptr;

TEST_F(KillTest, KilledFitsLeaveNoCutFile) {
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Fit(Measured(0), Utf8(dir_.Path(L"timed.cor"))), 0);
  const auto run_us = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
  std::mt19937 rng(20261223);
  std::uniform_int_distribution<int64_t> moment(0, run_us * 11 / 10);
  int killed = 0;
  for (int round = 0; round < kRounds; ++round) {
    RemoveOut();
    const pid_t pid = StartFit(Measured(0), Out());
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(rng)));
    kill(pid, SIGKILL);
    if (Wait(pid) == 128 + SIGKILL) ++killed;
    const std::string left = Left();
    EXPECT_TRUE(left == "<missing>" || left == Ref(0))
        << "round " << round << ": a file of " << left.size() << " bytes";
  }
  RecordProperty("killed", killed);
  // The next complete run onto a new file writes it whole and clears what the killed ones left.
  RemoveOut();
  ASSERT_EQ(Fit(Measured(0), Out()), 0);
  EXPECT_TRUE(Left() == Ref(0)) << Left().size() << " bytes";
  EXPECT_EQ(Temps(), std::vector<std::wstring>{});
}

TEST_F(KillTest, FileSizeLimitLeavesNoCutFile) {
  // A limit below the file's size: the writer dies of SIGXFSZ (or fails) before its rename.
  const std::string command = "ulimit -f 4; exec " + std::string(ORVCALI_BIN) + " fit --points " +
                              kPoints + " --area 80 --field 100 -o " + Out() + " " + Measured(0) +
                              " >/dev/null 2>&1";
  ASSERT_GT(Ref(0).size(), 4u * 1024);
  const int raw = std::system(command.c_str());
  EXPECT_FALSE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  EXPECT_EQ(Left(), "<missing>");
  ASSERT_EQ(Fit(Measured(0), Out()), 0);
  EXPECT_TRUE(Left() == Ref(0)) << Left().size() << " bytes";
  EXPECT_EQ(Temps(), std::vector<std::wstring>{});
}

TEST_F(KillTest, ConcurrentFitsLeaveOneWholeFile) {
  for (int round = 0; round < 2; ++round) {
    RemoveOut();
    const pid_t a = StartFit(Measured(0), Out());
    const pid_t b = StartFit(Measured(1), Out());
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(Wait(a), 0);
    EXPECT_EQ(Wait(b), 0);
    // The later one may have found the earlier one's file and rewritten it in the store's own
    // form: the same content either way.
    const std::string left = CIniFile::SavedFormOf(Left());
    EXPECT_TRUE(left == CIniFile::SavedFormOf(Ref(0)) || left == CIniFile::SavedFormOf(Ref(1)))
        << "round " << round << ": a mix of " << left.size() << " bytes";
  }
  EXPECT_EQ(Temps(), std::vector<std::wstring>{});
}

}  // namespace
