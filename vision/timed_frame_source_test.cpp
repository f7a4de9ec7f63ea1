#include "vision/timed_frame_source.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#if defined(_WIN32)
#include <windows.h>
#endif

#include "platform/clock.h"
#include "platform/testing/gated_clock.h"
#include "platform/testing/temp_folder.h"
#include "vision/opencv_vision.h"

namespace {

using orv::vision::FrameSource;
using orv::vision::TimedFrameSource;

// Holds whoever passes until the test opens it: a camera that does not answer, then does.
class Gate {
 public:
  void Pass() {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [this] { return open_; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mu_);
    open_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool open_ = false;
};

// Its opening and each picture wait at the gate.
class GatedSource : public FrameSource {
 public:
  explicit GatedSource(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
  bool Grab(cv::Mat* gray) override {
    gate_->Pass();
    *gray = cv::Mat(48, 64, CV_8UC1, cv::Scalar(7));
    return true;
  }
  std::string Describe() const override { return "gated"; }

 private:
  std::shared_ptr<Gate> gate_;
};

// A camera that never answers its opening, as the service makes it (TimedFrameSource around it).
std::unique_ptr<TimedFrameSource> Unanswering(const std::shared_ptr<Gate>& gate) {
  return std::make_unique<TimedFrameSource>("/dev/video7", [gate]() -> std::unique_ptr<FrameSource> {
    gate->Pass();
    return std::make_unique<GatedSource>(gate);
  });
}

class TimedSource : public testing::Test {
 protected:
  TimedSource() : previous_(orv::SetProcessClock(&clock_)) {}
  ~TimedSource() override {
    gate_->Open();  // lets the worker end, so that nothing of the test outlives it
    orv::SetProcessClock(previous_);
  }
  // Runs call on a thread of its own (the dialog's), moving the clock until it returns; the
  // clock has moved by less than 4999 ms while it still waits.
  void OnDialogThread(const std::function<void()>& call) {
    std::atomic<bool> done{false};
    std::thread dialog([&] {
      call();
      done = true;
    });
    clock_.Advance(4999);
    EXPECT_FALSE(done) << "gave up before its time";
    while (!done) {
      clock_.Advance(100);
      std::this_thread::yield();
    }
    dialog.join();
  }

  orv::testing::GatedClock clock_;
  orv::Clock* previous_;
  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

// The host at start and the wizard never hang on it: making the source does not wait for the
// camera, a call waits its time on the clock and fails, the calls after it fail at once while
// the camera still does not answer, and pictures come again once it does.
TEST_F(TimedSource, ACameraThatDoesNotAnswerCostsOneWaitThenFailsAtOnce) {
  std::unique_ptr<TimedFrameSource> source = Unanswering(gate_);
  EXPECT_EQ(source->Describe(), "/dev/video7");
  bool ok = true;
  int64_t waited = 0;
  OnDialogThread([&] {
    cv::Mat gray;
    const int64_t start = orv::ProcessClock().NowMs();
    ok = source->Grab(&gray);
    waited = orv::ProcessClock().NowMs() - start;
  });
  EXPECT_FALSE(ok);
  EXPECT_GE(waited, TimedFrameSource::kAnswerMs);
  EXPECT_EQ(source->WhyNoPicture(), "does not answer within 5 s");

  const int64_t now = clock_.NowMs();
  cv::Mat gray;
  EXPECT_FALSE(source->Grab(&gray));
  EXPECT_FALSE(source->GrabPreview(&gray, 32));
  EXPECT_FALSE(source->Reopen());
  EXPECT_EQ(clock_.NowMs(), now);

  gate_->Open();
  for (int i = 0; i < 100000 && !source->Grab(&gray); ++i) std::this_thread::yield();
  EXPECT_EQ(gray.cols, 64);
  EXPECT_TRUE(source->GrabPreview(&gray, 32));
  EXPECT_EQ(gray.cols, 32);
  EXPECT_EQ(source->WhyNoPicture(), "");
}

// The vision service's failure names the camera source and why.
TEST_F(TimedSource, TheServiceNamesTheCameraThatDoesNotAnswer) {
  orv::testing::TempFolder folder;
  orv::vision::OpenCvVision vision(Unanswering(gate_), folder.path());
  int result = -1;
  OnDialogThread([&] { result = vision.CalibCCD(); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(vision.LastError(), "the camera gives no picture (/dev/video7 does not answer within 5 s)");
  bool del = true;
  EXPECT_EQ(vision.GetWorkerBmp(del), nullptr);  // at once: the live view does not stall
  EXPECT_FALSE(vision.SaveCailCCDBmp(0));
  EXPECT_EQ(vision.LastError(), "the camera gives no picture (/dev/video7 does not answer within 5 s)");
}

#if !defined(_WIN32)
// A device that is not there: made behind the timed source, and named with its cause.
TEST(TimedSourceDevice, AMissingDeviceIsNamedWithItsCause) {
  orv::testing::TempFolder folder;
  orv::vision::OpenCvVision vision(
      orv::vision::MakeCaptureSource("/dev/orv-no-such-video"), folder.path());
  EXPECT_NE(dynamic_cast<TimedFrameSource*>(&vision.Source()), nullptr);
  EXPECT_EQ(vision.CalibCCD(), 0);
  EXPECT_EQ(vision.LastError(), "the camera gives no picture (/dev/orv-no-such-video cannot be opened)");
}
#else
// Wine has no camera (nor does a Windows machine without one): a camera number is refused with
// that cause, in bounded time, not after a hang in Media Foundation.
TEST(TimedSourceDevice, WithoutACameraNoCameraIsFound) {
  if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr)
    GTEST_SKIP() << "not under Wine: this machine may have a camera";
  orv::testing::TempFolder folder;
  for (const char* number : {"0", "3"}) {
    SCOPED_TRACE(number);
    orv::vision::OpenCvVision vision(orv::vision::MakeCaptureSource(number), folder.path());
    EXPECT_NE(dynamic_cast<TimedFrameSource*>(&vision.Source()), nullptr);
    EXPECT_EQ(vision.CalibCCD(), 0);
    EXPECT_EQ(vision.LastError(), "the camera gives no picture (" + std::string(number) +
                                      " cannot be opened: no camera found)");
  }
}
#endif

}  // namespace
