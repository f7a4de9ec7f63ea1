// The module as a host uses it: linked to the module library alone (no template of its own, no
// dialog library), it loads the library by name, calls InitOrvCaliDLL and opens the verification
// dialog and the CCD wizard, whose templates must come from the library itself. Headless: a
// scripted operator closes each dialog once it is up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "dialogs/ccd/dlg_ccd_cal.h"
#include "dialogs/verification/dlg_cal_lsm.h"
#include "framework/headless.h"
#include "simhost/sim_mark_mgr.h"
#include "hostapi/base_frame.h"
#include "platform/clock.h"
#include "platform/dynlib.h"
#include "platform/process.h"
#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"
#include "resources/resource_ids.h"

namespace {

// The host's main window, where the dialogs find the marking manager.
class HostFrame : public CWnd, public CBaseFrame {
 public:
  HostFrame() { SetFrameWindow(static_cast<CWnd*>(this)); }
};

class ModuleHostTest : public testing::Test {
 protected:
  void SetUp() override {
    orv::SetEnvironment("ORVCALI_HOME", orv::ToUtf8(folder_.path()).c_str());
    orv::SetProcessClock(&clock_);  // the wizard's switching waits cost no real time
    use_ = std::make_unique<orv::ui::ScopedFrontEnd>(&op_);
    op_.SetFailureHandler([](const std::string& f) { ADD_FAILURE() << f; });
    mgr_.AddDefaultCards();
    frame_.SetMarkMgr(&mgr_);
    AfxSetMainWnd(&frame_);
    // As the host loads it: by name, then its entry that links the module into the host's chain.
    // The build's library, or the copy ORVCALI_TEST_MODULE names (the unpacked zip's or the
    // installed one).
    const char* copy = std::getenv("ORVCALI_TEST_MODULE");
    module_ = orv::LoadLibrary(
        orv::FromUtf8(copy != nullptr && *copy != '\0' ? copy : ORVCALI_MODULE_FILE));
    ASSERT_NE(module_, nullptr) << orv::LastDynLibErrorText();
    using InitFunction = void (*)();
    auto init = reinterpret_cast<InitFunction>(orv::GetProcAddress(module_, "InitOrvCaliDLL"));
    ASSERT_NE(init, nullptr);
    init();
  }
  void TearDown() override {
    AfxSetMainWnd(nullptr);
    use_.reset();
    if (module_ != nullptr) orv::FreeLibrary(module_);
    orv::SetProcessClock(nullptr);
    orv::SetEnvironment("ORVCALI_HOME", nullptr);
  }

  orv::testing::TempFolder folder_;
  orv::VirtualClock clock_;
  orv::ui::HeadlessOperator op_;
  CSimMarkMgr mgr_;
  HostFrame frame_;
  orv::LibHandle module_ = nullptr;

 private:
  std::unique_ptr<orv::ui::ScopedFrontEnd> use_;
};

TEST_F(ModuleHostTest, VerificationDialogOpensFromTheModulesTemplate) {
  CDlgCalLsm dlg(nullptr);
  dlg.m_LmcPar = (*mgr_.m_pLmcPars)[0];
  op_.Within(102)
      .Do([&] {
        // The template's controls are there: the point-count list and the point table.
        EXPECT_NE(dlg.GetDlgItem(IDC_CMB_PNTCOUNT), nullptr);
        EXPECT_NE(dlg.GetDlgItem(IDC_GRID), nullptr);
      })
      .Click(IDCANCEL);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(op_.ScriptDone());
}

TEST_F(ModuleHostTest, CcdWizardOpensFromTheModulesTemplates) {
  CDlgCCDCal wizard(nullptr);
  wizard.m_LmcPar = (*mgr_.m_pLmcPars)[0];
  op_.Within(18004)
      .WaitUntil([&] { return wizard.GetDlgItem(IDCANCEL)->IsWindowEnabled() != FALSE; },
                 "the wizard's buttons are free", 20000)
      .Do([&] {
        // Its two forms come from their own templates in the module, 18006 and 18008.
        EXPECT_TRUE(wizard.m_dlgCamera.IsWindowVisible());
        EXPECT_NE(wizard.m_dlgCcdGalvo.GetSafeHwnd(), nullptr);
      })
      .Click(IDCANCEL);
  EXPECT_EQ(wizard.DoModal(), IDCANCEL);
  EXPECT_TRUE(op_.ScriptDone());
}

}  // namespace
