// Test support for the CCD wizard: a scripted vision service installed as the process's one,
// the virtual process clock (the wizard's 8-second waits cost no real time) and the
// verification dialog's bench (data folder, resources, headless operator, simulated manager and
// host frame). One per test, on the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dialogs/ccd/dlg_ccd_cal.h"
#include "dialogs/verification/test_support.h"
#include "hostapi/vision.h"
#include "platform/clock.h"
#include "platform/testing/gated_clock.h"

namespace orvcali_testing {

// Records every call (name and the process tick when it came) and returns scripted results.
// The switching threads call it too, hence the lock.
class FakeVision : public RADUvevez {
 public:
  struct Call {
    std::string name;
    int64_t at_ms = 0;
    std::vector<int> args;
  };

  bool enable = true;
  float cross_size = 4.0f;
  int compare = 0;
  int calib_ccd = 1;
  int lens_views = 0;  // GetLensViews
  int npoints = 1;
  int clear_npoints = 1;
  // Called with each call's name as it is recorded, on the calling thread.
  std::function<void(const std::string&)> on_call;
  // GetWorkerBmp: a plain frame (deleted by the caller) unless no_frame.
  std::atomic<bool> no_frame{false};
  std::atomic<int> frames_asked{0};
  // CalibGalv's answer; default: nothing measured.
  std::function<int(int, std::vector<tagPOINTF>&, int, int)> calib_galv;

  // Holds UnInitJPG until Release, to look at the wizard while it opens.
  void HoldOpeningSwitch() { hold_ = true; }
  void Release();

  std::vector<Call> Calls() const;
  std::vector<std::string> Names() const;
  const Call* Find(const std::string& name) const;  // the first such call, or null
  float last_space = 0.0f;

  bool GetEnableCCD() override { return enable; }
  int GetLensViews() override { return lens_views; }
  float GetCCDCrossSize() override { return cross_size; }
  bool UnInitJPG() override;
  bool InitBMP(void (*callback)()) override;
  bool UnInitBMP() override;
  bool InitJPG(void (*callback)()) override;
  VisionBitmap* GetWorkerBmp(bool& bDelete) override;
  int CompareLibrate() override;
  int ClearCalibNpoints() override;
  bool SaveCailCCDBmp(int nIndex) override;
  VisionBitmap* GetCailCCDBmp(int nIndex) override;
  void SaveParam() override;
  void SetCalibSpace(float space) override;
  int CalibCCD() override;
  void ReInitVision() override;
  int CalibGalv(int nPoints, std::vector<tagPOINTF>& vPoints, int nHalfX, int nHalfY) override;
  int CalibNpoints(int a, int b, int c, int d, int e) override;

 private:
  void Record(const std::string& name, std::vector<int> args = {});
  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool hold_ = false;
  std::vector<Call> calls_;
};

class CcdBench {
 public:
  // gated: the process clock is gate (it moves only when the test moves it), else clock.
  explicit CcdBench(bool gated = false);
  ~CcdBench();

  // A wizard on the first card ("Card1", 100 mm field, area 80 mm), the card copied in as the
  // host does.
  std::unique_ptr<CDlgCCDCal> NewWizard();
  // Script steps: wait until the opening switch has freed the wizard's buttons (on the gated
  // clock, moving it meanwhile).
  void WaitOpened(CDlgCCDCal& wizard);
  // Ends the gating and destroys the wizard (its closing switch waits on the clock).
  void Destroy(std::unique_ptr<CDlgCCDCal>& wizard);

  std::vector<std::wstring> BoxTexts() const { return bench.BoxTexts(); }
  std::wstring Path(const std::wstring& name) const { return bench.Path(name); }

  orv::VirtualClock clock;
  orv::testing::GatedClock gate;
  FakeVision vision;
  VerificationBench bench;
  orv::ui::HeadlessOperator& op;

 private:
  orv::Clock* previous_clock_;
  bool gated_;
};

// The stage banner's bitmap id (18029 to 18032), 0 without one.
unsigned BannerOf(CDlgCCDCal& wizard);

}  // namespace orvcali_testing
