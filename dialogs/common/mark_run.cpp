/*
 * Runs a marking job on a worker thread while the dialog's thread stays free to stop it.
 * StartMarkPaths ends an earlier worker, loads the card and gives MarkWorker a copy of the run;
 * the dialog's procedure then calls MarkPaths on the new thread. The two threads meet in three
 * flags under mu_, with cv_ waking the waits, and no manager call is made while mu_ is held.
 */
#include "dialogs/common/mark_run.h"

#include <system_error>

#include "calibration/util.h"
#include "hostapi/base_frame.h"
#include "hostapi/lang.h"
#include "platform/clock.h"

namespace orvcali {
namespace {

// How often a stop is repeated while the worker may be entering the manager.
constexpr int64_t kStopRepeatMs = 10;

// Before a run: the frame's preparation, then card's correction file set to cor_file and card's
// calibration record (caltype 2) loaded from it, card's use-file flag kept.
void PrepareRunCard(CBaseFrame* frame, const CString& cor_file, tagLmcPar& card) {
  if (frame != nullptr) frame->PrepareMarkRun();
  card.strCorFile = cor_file;
  // The flag is 1 just for the load and is put back afterwards, so the run's card carries the
  // dialog's own choice.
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

}  // namespace

MarkWorker::~MarkWorker() {
  // Destroying a joinable std::thread would terminate the program. Join merely waits, so a run
  // that nobody stopped holds the destructor until it ends.
  Join();
}

bool MarkWorker::Start(MarkRun run, unsigned (*proc)(void*), void* arg) {
  run_ = std::move(run);
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_requested_ = false;
    in_manager_ = false;
    retired_ = false;
  }
  // Set before the thread exists: a quick worker may call Finish before the constructor returns,
  // and a later store would then leave running_ true for good.
  running_ = true;
  try {
    thread_ = std::thread(proc, arg);
  } catch (const std::system_error&) {
    running_ = false;
    return false;
  }
  return true;
}

void MarkWorker::RequestStop(CBaseMarkMgr* mgr) {
  bool inside = false;
  {
    // Setting the flag and reading in_manager_ under one lock leaves MarkPaths no gap: it sees the
    // flag, or inside is true here.
    std::lock_guard<std::mutex> lock(mu_);
    stop_requested_ = true;
    inside = in_manager_;
  }
  StopEveryDevice(mgr);
  // A second stop during the same run keeps the existing repeater; assigning over a joinable
  // thread would terminate the program. If the worker has left the manager meanwhile, RepeatStop
  // finds in_manager_ false and returns.
  if (!inside || mgr == nullptr || repeater_.joinable()) return;
  try {
    repeater_ = std::thread(&MarkWorker::RepeatStop, this, mgr);
  } catch (const std::system_error&) {
    // The one request above is all that can be done.
  }
}

void MarkWorker::Retire() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    retired_ = true;
  }
  cv_.notify_all();
}

void MarkWorker::Join() {
  // The worker goes first: it clears in_manager_ on its way out, which is what lets the repeater
  // end.
  if (thread_.joinable()) thread_.join();
  if (repeater_.joinable()) repeater_.join();
}

void MarkWorker::MarkPaths(CBaseMarkMgr* mgr) {
  if (mgr == nullptr) return;
  mgr->StopMark(run_.device.data(), 1);
  {
    // Checked and entered under the lock: a stop request either comes before (the run does not
    // start) or finds the worker inside (and is repeated until the manager returns).
    std::lock_guard<std::mutex> lock(mu_);
    if (stop_requested_) return;
    in_manager_ = true;
  }
  mgr->MarkPathsSDK(run_.device.data(), run_.paths, &run_.ctl, run_.card, nullptr);
  {
    std::lock_guard<std::mutex> lock(mu_);
    in_manager_ = false;
  }
  // Wakes the repeater at once instead of letting it sleep out its interval.
  cv_.notify_all();
}

void MarkWorker::RepeatStop(CBaseMarkMgr* mgr) {
  // A private copy, because StopMark gets a writable pointer while the worker is using
  // run_.device.
  std::wstring device = run_.device;
  std::unique_lock<std::mutex> lock(mu_);
  while (in_manager_) {
    orv::ProcessClock().WaitFor(cv_, lock, kStopRepeatMs, [this] { return !in_manager_; });
    if (!in_manager_) break;
    // Released for the call, or the worker could not take mu_ to report that the manager has
    // returned.
    lock.unlock();
    mgr->StopMark(device.data(), 1);
    lock.lock();
  }
}

bool MarkWorker::Pause(int64_t ms) {
  std::unique_lock<std::mutex> lock(mu_);
  if (retired_) return false;
  orv::ProcessClock().WaitFor(cv_, lock, ms, [this] { return retired_; });
  return !retired_;
}

void PutFigure(const RunMembers& run, std::vector<tagPathData> figure, int code) {
  run.paths = std::move(figure);
  // A new record, so no control setting of an earlier figure carries over.
  tagMarkCtlData ctl;
  ctl.nMarkMode = code;
  run.ctl = ctl;
  run.card.strCorFile = run.cor_file;
}

void EndEarlierWorker(MarkWorker& worker, CBaseMarkMgr* mgr) {
  // Also true for a worker that has finished but was not joined; it is then joined without a stop.
  if (!worker.Started()) return;
  worker.Retire();
  if (worker.Running()) worker.RequestStop(mgr);
  worker.Join();
}

bool StartMarkPaths(MarkWorker& worker, const MarkHandOff& hand_off) {
  EndEarlierWorker(worker, hand_off.mgr);
  PrepareRunCard(hand_off.frame, hand_off.cor_file, hand_off.card);
  MarkRun run;
  run.device = hand_off.device.str();
  run.paths = hand_off.paths;
  run.ctl = hand_off.ctl;
  // Copied after PrepareRunCard so that the snapshot holds the loaded calibration record.
  run.card = hand_off.card;
  return worker.Start(std::move(run), hand_off.proc, hand_off.dialog);
}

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
  // Reached after both checks pass, so a refused run leaves the frame's idle state as it was.
  frame->SetMarkIdle(false);
  return true;
}

void StopMarking(CBaseFrame* frame, CBaseMarkMgr* mgr, MarkWorker& worker) {
  if (frame != nullptr) frame->SetMarkIdle(true);
  worker.RequestStop(mgr);
  // Blocks the dialog's thread, but does not wait for the worker, which may still be running
  // afterwards.
  orv::ProcessClock().SleepMs(100);
}

}  // namespace orvcali
