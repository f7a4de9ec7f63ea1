#include "dialogs/common/mark_run.h"

#include "calibration/util.h"
#include "hostapi/base_frame.h"
#include "hostapi/lang.h"
#include "platform/clock.h"

namespace orvcali {

void FindMarkHost(CBaseFrame*& frame, CBaseMarkMgr*& mgr, CString& device) {
  frame = CBaseFrame::OfWindow(AfxGetMainWnd());
  CString doc;
  if (frame != nullptr) {
    mgr = frame->GetMarkMgr();
    doc = frame->GetActiveDocName();
  }
  if (mgr != nullptr) {
    std::wstring doc_id = doc.str();
    device = mgr->GetFirstValidDevNoByDocId(doc_id.data());
  }
}

bool PassMarkInterlock(CBaseFrame* frame) {
  if (frame == nullptr) return true;
  const MarkInterlock lock = frame->GetMarkInterlock();
  if (!lock.bDoorClosed) {
    AfxMessageBox(CLang::Instance()->GetString(L"IDS_ERR_DOOROPEN"));
    return false;
  }
  if (!lock.bReady) {
    AfxMessageBox(lock.pszReason);
    return false;
  }
  frame->SetMarkIdle(false);
  return true;
}

void PrepareRunCard(CBaseFrame* frame, const CString& cor_file, tagLmcPar& card) {
  if (frame != nullptr) frame->PrepareMarkRun();
  card.strCorFile = cor_file;
  // Load the current correction file into the card record for the run.
  const int32_t use_file = card.nUseCorFile;
  card.nUseCorFile = 1;
  card.CalPar.caltype = 2;
  CUtil::InitCalPara(card);
  card.nUseCorFile = use_file;
}

void StopEveryDevice(CBaseMarkMgr* mgr) {
  if (mgr == nullptr) return;
  wchar_t every_device[] = L"";
  mgr->StopMark(every_device, 1);
}

void MarkRunPaths(CBaseMarkMgr* mgr, MarkRun& run) {
  if (mgr == nullptr) return;
  mgr->StopMark(run.device.data(), 1);
  mgr->MarkPathsSDK(run.device.data(), run.paths, &run.ctl, run.card, nullptr);
}

void StopMarking(CBaseFrame* frame, CBaseMarkMgr* mgr) {
  if (frame != nullptr) frame->SetMarkIdle(true);
  StopEveryDevice(mgr);
  orv::ProcessClock().SleepMs(100);
}

}  // namespace orvcali
