/*
 * Sets up the surroundings in which the verification dialog is tested, and parks a marking worker
 * at a chosen point. The bench's constructor installs process-wide state (environment variable,
 * resources, front end, main window) and its destructor takes it down. Holding is a handshake
 * under one mutex: a test arms it with HoldWorkerAt, sees through WorkerHeld that the worker has
 * arrived, acts, then calls Release.
 */
#include "dialogs/verification/test_support.h"

#include "hostapi/lang.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/text_codec.h"
#include "resources/module_resources.h"

namespace orvcali_testing {

void CountingMarkMgr::HoldWorkerAt(Hold where) {
  std::lock_guard<std::mutex> lock(hold_mu_);
  hold_ = where;
}

bool CountingMarkMgr::WorkerHeld() const {
  std::lock_guard<std::mutex> lock(hold_mu_);
  return held_;
}

void CountingMarkMgr::Release() {
  {
    std::lock_guard<std::mutex> lock(hold_mu_);
    hold_ = Hold::kNone;
  }
  hold_cv_.notify_all();
}

void CountingMarkMgr::WaitIfHeld(Hold where) {
  std::unique_lock<std::mutex> lock(hold_mu_);
  if (hold_ != where) return;
  held_ = true;
  // Waits for kNone, not just for a change: arming the other Hold value leaves a parked worker
  // parked. The wait gives up hold_mu_, so WorkerHeld and Release can take it meanwhile.
  hold_cv_.wait(lock, [this] { return hold_ == Hold::kNone; });
  held_ = false;
}

bool CountingMarkMgr::StopMark(wchar_t* device, int mode) {
  // Stops for every device never wait, so they get through while a worker is parked. A null device
  // takes the other branch.
  if (device != nullptr && *device == L'\0') {
    ++every_device_stops;
  } else {
    WaitIfHeld(Hold::kOwnStop);
  }
  return CSimMarkMgr::StopMark(device, mode);
}

bool CountingMarkMgr::MarkPathsSDK(wchar_t* device, const std::vector<tagPathData>& paths,
                                   tagMarkCtlData* ctl, tagLmcPar& card, wchar_t* reserved) {
  WaitIfHeld(Hold::kEntry);
  return CSimMarkMgr::MarkPathsSDK(device, paths, ctl, card, reserved);
}

VerificationBench::VerificationBench(bool with_frame) : with_frame_(with_frame) {
  orv::SetEnvironment("ORVCALI_HOME", orv::ToUtf8(folder_.path()).c_str());
  orv::ProfileFlushCache();
  orv::Fs().CreateFolderPath(folder_.File(L"config"));
  resources_ = orv::module_resources::MakeSet("OrvCali");
  orv::ui::ResourceChain::Instance().Register(resources_);
  use_ = std::make_unique<orv::ui::ScopedFrontEnd>(&op);
  // ADD_FAILURE is non-fatal: the test is marked failed but runs on.
  op.SetFailureHandler([](const std::string& f) { ADD_FAILURE() << f; });
  AfxSetAppName(L"orvcali-test");
  mgr.AddDefaultCards();
  mgr.SetTimeFactor(1000.0);
  frame.SetMarkMgr(&mgr);
  if (with_frame_) AfxSetMainWnd(&frame);
}

// Clears the global registrations while frame, op and resources_ still exist; members are
// destroyed only after this body.
VerificationBench::~VerificationBench() {
  AfxSetMainWnd(nullptr);
  use_.reset();
  orv::ui::ResourceChain::Instance().Unregister(resources_.get());
  orv::SetEnvironment("ORVCALI_HOME", nullptr);
}

std::unique_ptr<CDlgCalLsm> VerificationBench::NewDialog() {
  auto dlg = std::make_unique<CDlgCalLsm>(nullptr);
  dlg->m_LmcPar = (*mgr.m_pLmcPars)[0];
  if (!with_frame_) dlg->SetMarkMgr(&mgr);
  return dlg;
}

void VerificationBench::Put(const std::wstring& path, const std::string& bytes) {
  orv::testing::WriteBytes(path, bytes);
}

std::string VerificationBench::Get(const std::wstring& path) {
  // The marker keeps an absent file distinct from an empty one in comparisons.
  if (!orv::Fs().FileExists(path)) return "<missing>";
  return orv::testing::ReadBytes(path);
}

std::vector<std::wstring> VerificationBench::BoxTexts() const {
  std::vector<std::wstring> texts;
  for (const auto& box : op.MessageBoxes()) texts.push_back(box.request.text);
  return texts;
}

CString VerificationBench::Lang(const wchar_t* key) {
  return CLang::Instance()->GetString(key);
}

}  // namespace orvcali_testing
