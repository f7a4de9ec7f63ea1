// Test support for the verification dialog: a fresh data folder (ORVCALI_HOME, so the
// configuration file lands there), the module's templates in the resource chain, a headless
// operator, the simulated laser's manager with its two cards and a host frame as the
// application's main window. One per test, on the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "dialogs/verification/dlg_cal_lsm.h"
#include "framework/headless.h"
#include "host/sim_mark_mgr.h"
#include "hostapi/base_frame.h"
#include "platform/testing/temp_folder.h"

namespace orvcali_testing {

// The host frame the dialog finds through AfxGetMainWnd.
class TestFrame : public CWnd, public CBaseFrame {
 public:
  TestFrame() { SetFrameWindow(static_cast<CWnd*>(this)); }
};

// The simulated manager, counting the stop requests it gets (device "" is every device).
class CountingMarkMgr : public CSimMarkMgr {
 public:
  bool StopMark(wchar_t* device, int mode) override {
    if (device != nullptr && *device == L'\0') ++every_device_stops;
    return CSimMarkMgr::StopMark(device, mode);
  }
  std::atomic<int> every_device_stops{0};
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
