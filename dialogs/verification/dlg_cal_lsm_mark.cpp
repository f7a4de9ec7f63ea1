// CDlgCalLsm: the marking buttons, the hand-off of a figure to the marking manager, the marking
// worker, stop, close and help.
//
// The worker (orvcali::MarkWorker) marks a snapshot of the run (device, paths, control record,
// card record) taken on the dialog's thread before it starts, so that the save, import and table
// handlers, which stay usable during a run, never touch what the worker reads. m_bUpdateCtl is an
// atomic: the worker reads it while the dialog's thread writes it.
#include "dialogs/common/figures.h"
#include "dialogs/common/mark_run.h"
#include "dialogs/verification/dlg_cal_lsm.h"
#include "hostapi/base_frame.h"
#include "hostapi/help_opener.h"
#include "hostapi/lang.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "resources/resource_ids.h"

bool CDlgCalLsm::PassInterlock() {
  return orvcali::PassMarkInterlock(m_pFrame);
}

void CDlgCalLsm::HandOffRun() {
  if (m_bUpdateCtl) {
    for (int id : {IDC_MARK_MAX, IDC_MARK_CAL, IDC_MARK_MCAL, IDC_MARK_REGRESS}) {
      GetDlgItem(id)->EnableWindow(FALSE);
    }
  }
  StartMarkPaths();
}

void CDlgCalLsm::OnBnClickedMarkMax() {
  if (RunUnderWay()) return;
  if (!PassInterlock()) return;
  orvcali::PutFigure(Run(), orvcali::MaxFigure(Rec().WorkSize), 10);
  HandOffRun();
}

void CDlgCalLsm::OnBnClickedMarkCal() {
  if (RunUnderWay()) return;
  if (!PassInterlock()) return;
  UpdateData(TRUE);
  Rec().WorkSize = m_dFieldSize;
  orvcali::PutFigure(Run(), orvcali::NinePointRect(m_dFieldSize, Rec().ValSize, m_dMarkSize), 10);
  HandOffRun();
}

void CDlgCalLsm::OnBnClickedMarkRegress() {
  if (RunUnderWay()) return;
  if (!PassInterlock()) return;
  UpdateData(TRUE);
  Rec().order = PointsOfIndex(CurrentIndex());
  Rec().WorkSize = m_dFieldSize;
  orvcali::PutFigure(Run(), orvcali::VerificationFigure(m_dFieldSize, m_fSquareStep), 16);
  HandOffRun();
}

void CDlgCalLsm::OnBnClickedMarkMcal() {
  if (RunUnderWay()) return;
  if (!PassInterlock()) return;
  UpdateData(TRUE);
  const int index = CurrentIndex();
  if (index <= 0) {
    MessageBox(orv::ui::LocalText(L"LIT_TOO_FEW_POINTS", L"检定点数不正确，必须超过3x3点").c_str(), L"", MB_OK);
    // The interlock told the frame a run was coming; nothing is marked, so it is idle again.
    if (m_pFrame != nullptr) m_pFrame->SetMarkIdle(true);
    return;
  }
  const int n = PointsOfIndex(index);
  Rec().WorkSize = m_dFieldSize;
  m_vPaths = orvcali::CorrectionPoints(n, Rec().ValSize, m_dMarkSize);
  m_MarkCtl.nMarkMode = 16;
  m_LmcPar.strCorFile = m_strCalFile;
  Rec().WorkSize = m_dFieldSize;
  HandOffRun();
}

void CDlgCalLsm::StartMarkPaths() {
  orvcali::StartMarkPaths(m_hMarkThread, {m_pFrame, m_pMarkMgr, m_strCalFile, m_strDevNo, m_vPaths,
                                          m_MarkCtl, m_LmcPar, ThreadMarkPaths, this});
}

unsigned CDlgCalLsm::ThreadMarkPaths(void* pDialog) {
  CDlgCalLsm* dlg = static_cast<CDlgCalLsm*>(pDialog);
  dlg->m_hMarkThread.MarkPaths(dlg->m_pMarkMgr);
  dlg->SetCtlStatus(TRUE);
  if (dlg->m_pFrame != nullptr) dlg->m_pFrame->SetMarkIdle(true);
  dlg->m_hMarkThread.Finish();
  return 1;
}

void CDlgCalLsm::OnBnClickedButtonStopmark() {
  orvcali::StopMarking(m_pFrame, m_pMarkMgr, m_hMarkThread);
}

void CDlgCalLsm::OnBnClickedCancel() {
  if (m_hMarkThread.Started()) {
    // Cleared before the wait, so that the ending worker changes no control meanwhile.
    m_bUpdateCtl = false;
    if (m_pFrame != nullptr) m_pFrame->SetMarkIdle(true);
    m_hMarkThread.RequestStop(m_pMarkMgr);
    m_hMarkThread.Join();
  }
  EndDialog(IDCANCEL);
}

void CDlgCalLsm::OnBnClickedHelp() {
  // The .chm name beside the program, opened in the form this platform has and in the dialogs'
  // language (HelpDocumentPath).
  CString path = orv::HelpDocumentPath(orv::ExeFolder() + L"help/OrvCAD振镜校正使用说明书5.2.chm",
                                        CLang::Instance()->Language());
  if (orv::Fs().FileExists(path.str())) {
    ExeAttachPrag(path);
  } else {
    AfxMessageBox(CLang::Instance()->GetString(L"IDS_NO_HELPDOC"));
  }
}
