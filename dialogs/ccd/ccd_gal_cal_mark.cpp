// CCcdGalCal: the marking buttons, the hand-off of a figure to the marking manager, the marking
// worker and its camera follow-up (timer 2), and stop.
//
// The worker (orvcali::MarkWorker) marks a snapshot of the run taken on the form's thread before
// it starts. After the run it re-enables the marking buttons and, unless the run was the maximum
// figure, sets timer 2 about three seconds later; the timer handler measures on the form's thread.
#include "dialogs/ccd/camera_service.h"
#include "dialogs/ccd/ccd_gal_cal.h"
#include "dialogs/common/figures.h"
#include "dialogs/common/mark_run.h"
#include "hostapi/base_frame.h"
#include "hostapi/vision.h"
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
  orvcali::PutFigure(Run(), orvcali::MaxFigure(Rec().WorkSize), 10);
  m_bNoFollowUp = true;
  EnableMarkButtons(false);
  StartMarkPaths();
}

void CCcdGalCal::OnBnClickedMarkRegress() {
  if (!PassInterlock()) return;
  UpdateData(TRUE);
  Rec().order = OrderOfSlot(CurrentIndex());
  Rec().WorkSize = m_dFieldSize;
  orvcali::PutFigure(Run(), orvcali::VerificationFigure(m_dFieldSize, m_fSquareStep), 16);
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

// The earlier worker is ended first (its follow-up, a timer 2 not yet handled included), so that
// only the new run is pending and measured.
void CCcdGalCal::StartMarkPaths() {
  orvcali::EndEarlierWorker(m_hMarkThread, m_pMarkMgr);
  KillTimer(kMeasureTimer);
  SetRunPending(true);
  if (!orvcali::StartMarkPaths(m_hMarkThread, {m_pFrame, m_pMarkMgr, m_strCalFile, m_strDevNo,
                                               m_vPaths, m_MarkCtl, m_LmcPar, ThreadMarkPaths,
                                               this})) {
    SetRunPending(false);
  }
}

void CCcdGalCal::SetRunPending(bool pending) {
  m_bRunPending = pending;
}

unsigned CCcdGalCal::ThreadMarkPaths(void* pForm) {
  CCcdGalCal* form = static_cast<CCcdGalCal*>(pForm);
  orvcali::MarkWorker& worker = form->m_hMarkThread;
  worker.MarkPaths(form->m_pMarkMgr);
  form->EnableMarkButtons(true);
  if (form->m_pFrame != nullptr) form->m_pFrame->SetMarkIdle(true);
  // About three seconds after the run, paced by button 18009, timer 2 hands it over to the
  // camera; a retired worker (the form closing, another run handed over) sets no timer.
  // The waits are the camera's (orvcali::CameraWaitMs): a simulated camera waits as fast as its
  // world runs.
  bool follow_up =
      !form->m_bNoFollowUp.exchange(false) && worker.Pause(orvcali::CameraWaitMs(1000));
  while (follow_up) {
    CWnd* pace = form->GetDlgItem(IDC_MARK_CAL);
    if (pace == nullptr || pace->IsWindowEnabled()) break;
    follow_up = worker.Pause(orvcali::CameraWaitMs(50));
  }
  follow_up = follow_up && worker.Pause(orvcali::CameraWaitMs(2000));
  if (follow_up) {
    form->SetTimer(kMeasureTimer, 10);
  } else {
    form->SetRunPending(false);
  }
  worker.Finish();
  return 1;
}

void CCcdGalCal::OnBnClickedButtonStopmark() {
  orvcali::StopMarking(m_pFrame, m_pMarkMgr, m_hMarkThread);
}

void CCcdGalCal::StopRunForClosing() {
  if (!m_hMarkThread.Started()) return;
  m_hMarkThread.Retire();
  m_hMarkThread.RequestStop(m_pMarkMgr);
  m_hMarkThread.Join();
}
