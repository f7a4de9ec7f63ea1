// Test support for the verification dialog: a fresh data folder (ORVCALI_HOME, so the
// configuration file lands there), the module's templates in the resource chain, a headless
// operator, the simulated laser's manager with its two cards and a host frame as the
// application's main window. One per test, on the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <string>

#include "dialogs/verification/dlg_cal_lsm.h"
#include "framework/headless.h"
#include "hostapi/base_frame.h"
#include "platform/testing/temp_folder.h"
#include "simhost/sim_mark_mgr.h"

namespace orvcali_testing {

// The host frame the dialog finds through AfxGetMainWnd.
class TestFrame : public CWnd, public CBaseFrame {
 public:
  TestFrame() { SetFrameWindow(static_cast<CWnd*>(this)); }
};

// The simulated manager, counting the stop requests it gets (device "" is every device). It can
// hold a marking worker where a stop request could miss its run: at the worker's own stop of its
// device, or on its way into MarkPathsSDK before the run is taken on.
class CountingMarkMgr : public CSimMarkMgr {
 public:
  enum class Hold { kNone, kOwnStop, kEntry };
  // The next call of that kind waits (in real time) until Release.
  void HoldWorkerAt(Hold where);
  bool WorkerHeld() const;
  void Release();

  bool StopMark(wchar_t* device, int mode) override;
  bool MarkPathsSDK(wchar_t* device, const std::vector<tagPathData>& paths, tagMarkCtlData* ctl,
                    tagLmcPar& card, wchar_t* reserved) override;
  std::atomic<int> every_device_stops{0};

 private:
  void WaitIfHeld(Hold where);
  mutable std::mutex hold_mu_;
  std::condition_variable hold_cv_;
  Hold hold_ = Hold::kNone;
  bool held_ = false;
};

class VerificationBench {
 public:
  // with_frame false: no main window; the dialog then uses the manager given to SetMarkMgr.
  explicit VerificationBench(bool with_frame = true);
  ~VerificationBench();

  // A dialog on the first card ("Card1", 100 mm field), the card copied in as the host does.
  std::unique_ptr<CDlgCalLsm> NewDialog();

  std::wstring Path(const std::wstring& name) const { return folder_.File(name); }
  static void Put(const std::wstring& path, const std::string& bytes);
  static std::string Get(const std::wstring& path);
  // The texts of every message box shown so far, in order.
  std::vector<std::wstring> BoxTexts() const;
  static CString Lang(const wchar_t* key);

  orv::testing::TempFolder folder_;
  orv::ui::HeadlessOperator op;
  CountingMarkMgr mgr;
  TestFrame frame;

 private:
  std::shared_ptr<orv::ui::ResourceSet> resources_;
  std::unique_ptr<orv::ui::ScopedFrontEnd> use_;
  bool with_frame_;
};

}  // namespace orvcali_testing
