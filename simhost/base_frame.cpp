/*
 * Keeps a frame's interlock, idle flag, run count, mark manager and document name for use from
 * several threads, and finds a frame from its window. The per-frame state is guarded by mu_, the
 * window table shared by all frames by g_mu. Setters change the state under the lock, release it
 * and then call OnFrameStateChanged on the calling thread, so an override can use the getters
 * without locking mu_ twice.
 */
#include "hostapi/base_frame.h"

#include <cwchar>
#include <map>

namespace {

// Which window is which frame; guarded by g_mu.
std::mutex g_mu;
std::map<const void*, CBaseFrame*>& Frames() {
  static std::map<const void*, CBaseFrame*> frames;
  return frames;
}

}  // namespace

CBaseFrame::CBaseFrame() = default;

CBaseFrame::~CBaseFrame() {
  // Drops the table entry, so that OfWindow cannot return a destroyed frame.
  SetFrameWindow(nullptr);
}

CBaseFrame* CBaseFrame::OfWindow(const void* wnd) {
  if (wnd == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(g_mu);
  auto it = Frames().find(wnd);
  return it == Frames().end() ? nullptr : it->second;
}

// A frame has at most one window: its old entries go first, and null just unregisters it. A window
// held by another frame passes to this one.
void CBaseFrame::SetFrameWindow(const void* wnd) {
  std::lock_guard<std::mutex> lock(g_mu);
  for (auto it = Frames().begin(); it != Frames().end();) {
    // erase returns the next iterator, as the erased one may no longer be advanced.
    it = it->second == this ? Frames().erase(it) : std::next(it);
  }
  if (wnd != nullptr) Frames()[wnd] = this;
}

MarkInterlock CBaseFrame::GetMarkInterlock() const {
  std::lock_guard<std::mutex> lock(mu_);
  return interlock_;
}

void CBaseFrame::SetMarkIdle(bool bIdle) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    idle_ = bIdle;
  }
  OnFrameStateChanged();
}

void CBaseFrame::PrepareMarkRun() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    ++prepared_runs_;
  }
  OnFrameStateChanged();
}

CBaseMarkMgr* CBaseFrame::GetMarkMgr() const {
  std::lock_guard<std::mutex> lock(mu_);
  return mgr_;
}

CString CBaseFrame::GetActiveDocName() const {
  std::lock_guard<std::mutex> lock(mu_);
  return doc_name_;
}

void CBaseFrame::SetInterlock(bool bDoorClosed, bool bReady, const CString& reason) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    interlock_.bDoorClosed = bDoorClosed;
    interlock_.bReady = bReady;
    const size_t cap = sizeof interlock_.pszReason / sizeof interlock_.pszReason[0];
    std::wcsncpy(interlock_.pszReason, reason.GetString(), cap - 1);
    // wcsncpy writes no terminator when the reason fills all cap - 1 characters, so the last
    // element is set here.
    interlock_.pszReason[cap - 1] = L'\0';
  }
  OnFrameStateChanged();
}

void CBaseFrame::SetMarkMgr(CBaseMarkMgr* mgr) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    mgr_ = mgr;
  }
  OnFrameStateChanged();
}

void CBaseFrame::SetActiveDocName(const CString& name) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    doc_name_ = name;
  }
  OnFrameStateChanged();
}

bool CBaseFrame::IsMarkIdle() const {
  std::lock_guard<std::mutex> lock(mu_);
  return idle_;
}

int CBaseFrame::PreparedRuns() const {
  std::lock_guard<std::mutex> lock(mu_);
  return prepared_runs_;
}
