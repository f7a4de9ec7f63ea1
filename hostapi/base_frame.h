// CBaseFrame: the host's main frame as the module sees it: the marking interlock, the idle and
// prepare calls around a run, the active document's name and the marking manager. The host's main
// window is one (beside its window class) and says which window it is with SetFrameWindow, so the
// module finds it from the application's main window with OfWindow(AfxGetMainWnd()), without
// relying on run-time type information across libraries. Every operation may be called from any
// thread: the module calls SetMarkIdle from its marking worker while the dialog thread may be
// waiting for that worker.
#pragma once

#include <mutex>

#include "hostapi/mark_mgr.h"
#include "hostapi/orvbase_api.h"
#include "platform/cstring.h"

// The frame's permission to mark: the door must be closed and the host ready; pszReason says why
// the host is not ready. A value record: the reason is copied in, so it stays valid after the
// frame changes its state.
struct MarkInterlock {
  bool bDoorClosed = true;
  bool bReady = true;
  wchar_t pszReason[128] = L"";
};

class ORVBASE_API CBaseFrame {
 public:
  CBaseFrame();
  virtual ~CBaseFrame();  // forgets its window

  // The frame whose window is wnd (the application's main window), or null when wnd is none.
  static CBaseFrame* OfWindow(const void* wnd);
  // The window this frame is (null: none); the host's main window calls it with itself.
  void SetFrameWindow(const void* wnd);
  CBaseFrame(const CBaseFrame&) = delete;
  CBaseFrame& operator=(const CBaseFrame&) = delete;

  // What the module calls.
  MarkInterlock GetMarkInterlock() const;
  // False before a run starts, true when it has ended or was stopped.
  virtual void SetMarkIdle(bool bIdle);
  // Called once before each run is handed to the marking manager.
  virtual void PrepareMarkRun();
  CBaseMarkMgr* GetMarkMgr() const;
  // Empty when the frame has no active document.
  CString GetActiveDocName() const;

  // What the host sets. The reason is cut to fit MarkInterlock::pszReason.
  void SetInterlock(bool bDoorClosed, bool bReady, const CString& reason);
  void SetMarkMgr(CBaseMarkMgr* mgr);
  void SetActiveDocName(const CString& name);

  bool IsMarkIdle() const;
  int PreparedRuns() const;  // PrepareMarkRun calls so far

 protected:
  // Called after every change of the state above, on the thread that made it, without the
  // frame's lock held. The host window overrides it to show the state.
  virtual void OnFrameStateChanged() {}

 private:
  mutable std::mutex mu_;
  MarkInterlock interlock_;
  CBaseMarkMgr* mgr_ = nullptr;
  CString doc_name_;
  bool idle_ = true;
  int prepared_runs_ = 0;
};
