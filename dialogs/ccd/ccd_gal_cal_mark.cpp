// CCcdGalCal: the marking buttons, the hand-off of a figure to the marking manager, the marking
// worker and its camera follow-up (timer 2), and stop.
//
// The worker marks a snapshot of the run taken on the form's thread before it starts. After the
// run it re-enables the marking buttons and, unless the run was the maximum figure, sets timer 2
// about three seconds later; the timer handler measures on the form's thread.
#include <system_error>

#include "dialogs/ccd/ccd_gal_cal.h"
#include "dialogs/common/figures.h"
#include "dialogs/common/mark_run.h"
#include "hostapi/base_frame.h"
#include "hostapi/vision.h"
#include "platform/clock.h"
#include "resources/resource_ids.h"

namespace {

constexpr int kMarkButtons[] = {IDC_MARK_MAX, IDC_MARK_CAL, IDC_MARK_MCAL, IDC_MARK_REGRESS,
                                IDC_MARK_NINE_POINT};

}  // namespace

bool CCcdGalCal::PassInterlock() {
  return orvcali::PassMarkInterlock(m_pFrame);
}

void CCcdGalCal::EnableMarkButtons(bool bEnable) {
  if (!m_bUpdateCtl) return;
  for (int id : kMarkButtons) {
    CWnd* button = GetDlgItem(id);
    if (button != nullptr) button->EnableWindow(bEnable);
  }
}

void CCcdGalCal::HandOffCameraRun() {
  m_MarkCtl.nMarkMode = 16;
  m_LmcPar.strCorFile = m_strCalFile;
  Rec().WorkSize = m_dFieldSize;
  EnableMarkButtons(false);
  StartMarkPaths();
}

void CCcdGalCal::OnBnClickedMarkMax() {
  if (!PassInterlock()) return;
  m_vPaths = orvcali::MaxFigure(Rec().WorkSize);
  tagMarkCtlData ctl;
  ctl.nMarkMode = 10;
  m_MarkCtl = ctl;
  m_LmcPar.strCorFile = m_strCalFile;
  m_bNoFollowUp = true;
  EnableMarkButtons(false);
  StartMarkPaths();
}

void CCcdGalCal::OnBnClickedMarkRegress() {
  if (!PassInterlock()) return;
  UpdateData(TRUE);
  Rec().order = OrderOfSlot(CurrentIndex());
  m_vPaths = orvcali::VerificationFigure(m_dFieldSize, m_fSquareStep);
  tagMarkCtlData ctl;
  ctl.nMarkMode = 16;
  m_MarkCtl = ctl;
  Rec().WorkSize = m_dFieldSize;
  m_LmcPar.strCorFile = m_strCalFile;
  EnableMarkButtons(false);
  StartMarkPaths();
}

void CCcdGalCal::OnBnClickedMarkMcal() {
  if (!PassInterlock()) return;
  UpdateData(TRUE);
  const int index = CurrentIndex();
  m_nStep = index == 0 ? 1 : (index == 1 || index == 2) ? 2 : -1;
  const int n = OrderOfSlot(index);
  const bool camera = RADUvevez::GetInstance()->GetEnableCCD();
  if (!camera && n <= 3) {
    MessageBox(orv::ui::LocalText(L"LIT_TOO_FEW_POINTS", L"检定点数不正确，必须超过3x3点").c_str(), nullptr, MB_OK);
    // The interlock told the frame a run was coming; nothing is marked, so it is idle again.
    if (m_pFrame != nullptr) m_pFrame->SetMarkIdle(true);
    return;
  }
  if (m_nStep == 1) {
    ShowStackData(0);
  } else if (m_nStep == 2) {
    ShowStackData(2);
  }
  Rec().WorkSize = m_dFieldSize;
  m_vPaths = orvcali::CameraCorrectionPoints(n, Rec().ValSize, m_fCrossSize, camera);
  HandOffCameraRun();
}

void CCcdGalCal::OnBnClickedMarkNinePoint() {
  if (!PassInterlock()) return;
  UpdateData(TRUE);
  m_nStep = 3;
  Rec().WorkSize = m_dFieldSize;
  m_vPaths = orvcali::CameraNinePoints(Rec().ValSize, m_fCrossSize);
  HandOffCameraRun();
}

void CCcdGalCal::StartMarkPaths() {
  if (m_hMarkThread.joinable()) {
    if (m_bWorkerRunning) orvcali::StopEveryDevice(m_pMarkMgr);
    m_hMarkThread.join();
  }
  orvcali::PrepareRunCard(m_pFrame, m_strCalFile, m_LmcPar);

  m_Run.device = m_strDevNo.str();
  m_Run.paths = m_vPaths;
  m_Run.ctl = m_MarkCtl;
  m_Run.card = m_LmcPar;
  m_bWorkerRunning = true;
  try {
    m_hMarkThread = std::thread(ThreadMarkPaths, this);
  } catch (const std::system_error&) {
    // No worker: nothing is marked and the marking buttons stay disabled.
    m_bWorkerRunning = false;
  }
}

unsigned CCcdGalCal::ThreadMarkPaths(void* pForm) {
  CCcdGalCal* form = static_cast<CCcdGalCal*>(pForm);
  orvcali::MarkRunPaths(form->m_pMarkMgr, form->m_Run);
  form->EnableMarkButtons(true);
  if (form->m_pFrame != nullptr) form->m_pFrame->SetMarkIdle(true);
  if (form->m_bNoFollowUp.exchange(false)) {
    form->m_bWorkerRunning = false;
    return 1;
  }
  orv::Clock& clock = orv::ProcessClock();
  clock.SleepMs(1000);
  for (;;) {
    if (form->m_bClosing) break;
    CWnd* pace = form->GetDlgItem(IDC_MARK_CAL);
    if (pace == nullptr || pace->IsWindowEnabled()) break;
    clock.SleepMs(50);
  }
  clock.SleepMs(2000);
  if (!form->m_bClosing) form->SetTimer(kMeasureTimer, 10);
  form->m_bWorkerRunning = false;
  return 1;
}

void CCcdGalCal::OnBnClickedButtonStopmark() {
  orvcali::StopMarking(m_pFrame, m_pMarkMgr);
}
