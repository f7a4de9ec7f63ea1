// The marking steps that the verification dialog and the CCD galvo form share: the host frame,
// manager and device, the frame's interlock, the hand-off of a run to the dialog's marking
// worker (MarkWorker, StartMarkPaths), the mark itself and stop. Each dialog keeps its own worker
// procedure, which does what that dialog does after a run. Which thread may call what is said at
// each.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/afx.h"
#include "hostapi/mark_mgr.h"

class CBaseFrame;

namespace orvcali {

// What the worker marks, copied on the dialog's thread before it starts; only the worker reads
// it until it returns.
struct MarkRun {
  std::wstring device;
  std::vector<tagPathData> paths;
  tagMarkCtlData ctl;
  tagLmcPar card;
};

// Dialog's thread, at initialisation: frame becomes the host frame of the application's main
// window (null without one) and, with a frame, mgr its marking manager (otherwise mgr stays as
// set); with a manager, device becomes the first valid device of the frame's active document.
void FindMarkHost(CBaseFrame*& frame, CBaseMarkMgr*& mgr, CString& device);

// A dialog's marking worker: its thread, the snapshot of the run it marks and that run's stop.
// The dialog owns it; at most one worker thread runs at a time.
//
// A stop requested after the hand-off always reaches the run. Before the worker has entered the
// manager's MarkPathsSDK, the run is not started at all. Once the worker is on its way into the
// manager, the request is repeated to the run's device every 10 ms until the manager has returned:
// a manager ends only runs it has already taken on, and the first request may have come before
// it took this one on.
//
// Retire ends the worker's own waits after its run (Pause): the dialog is closing, or another run
// replaces this one.
//
// Dialog's thread: Start, RequestStop, Retire, Join. Worker: MarkPaths, Pause, Finish. Any thread:
// Started, Running, run().
class MarkWorker {
 public:
  MarkWorker() = default;
  MarkWorker(const MarkWorker&) = delete;
  MarkWorker& operator=(const MarkWorker&) = delete;
  // Waits for the threads; the owner has stopped and retired the worker before.
  ~MarkWorker();

  // A worker was started and has not been joined yet (its handle is held).
  bool Started() const { return thread_.joinable(); }
  // Between Start and the worker's Finish.
  bool Running() const { return running_; }
  const MarkRun& run() const { return run_; }

  // Starts proc(arg) on a new thread to mark run; false when no thread could be made (nothing
  // runs then). The previous worker has been joined.
  bool Start(MarkRun run, unsigned (*proc)(void*), void* arg);
  // Stops the current run: every device of mgr is told to stop (nothing without mgr), and the
  // run does not start or is stopped at once, as said above.
  void RequestStop(CBaseMarkMgr* mgr);
  void Retire();
  // Waits for the worker (and the repeated stop requests) to end; nothing when none was started.
  void Join();

  // The worker's run: its device stopped, then, unless a stop was requested, its paths marked.
  void MarkPaths(CBaseMarkMgr* mgr);
  // Waits ms on the process clock; false, at once, when the worker is retired.
  bool Pause(int64_t ms);
  // The worker's last step: it is no longer running.
  void Finish() { running_ = false; }

 private:
  void RepeatStop(CBaseMarkMgr* mgr);

  std::thread thread_;
  std::thread repeater_;
  MarkRun run_;  // written by Start before the thread exists, then only read
  std::atomic<bool> running_{false};
  std::mutex mu_;
  std::condition_variable cv_;
  bool stop_requested_ = false;  // guarded by mu_, like the two below
  bool in_manager_ = false;
  bool retired_ = false;
};

// What a dialog hands to StartMarkPaths: its host, the members of its run and its worker
// procedure with the dialog as argument.
struct MarkHandOff {
  CBaseFrame* frame;
  CBaseMarkMgr* mgr;
  const CString& cor_file;  // the dialog's correction file
  const CString& device;
  const std::vector<tagPathData>& paths;
  const tagMarkCtlData& ctl;
  tagLmcPar& card;  // loaded for the run in place
  unsigned (*proc)(void*);
  void* dialog;
};

// The members of a marking dialog that its figure handlers fill before the hand-off.
struct RunMembers {
  std::vector<tagPathData>& paths;
  tagMarkCtlData& ctl;
  tagLmcPar& card;
  const CString& cor_file;  // the dialog's correction file
};

// Dialog's thread, the marking request's step 3 for a figure with a fresh control record: the
// figure becomes the run's paths, the host's default control record with code its control
// record, and the dialog's correction file the card's.
void PutFigure(const RunMembers& run, std::vector<tagPathData> figure, int code);

// Dialog's thread. Ends an earlier worker before another run is handed over: it is retired,
// its run stopped while it still runs (every device of mgr told), and waited for. Nothing when
// none was started.
void EndEarlierWorker(MarkWorker& worker, CBaseMarkMgr* mgr);

// Dialog's thread. Starts the worker for the run the dialog prepared: an earlier worker is ended
// (EndEarlierWorker), the frame prepares the run, the card loads its correction file, and the
// worker starts on a snapshot of the run. False when no worker could be started: nothing is
// marked.
bool StartMarkPaths(MarkWorker& worker, const MarkHandOff& hand_off);

// Dialog's thread. The frame's interlock: false (with the message shown) when the door is open
// or the host is not ready; otherwise the frame is told a run is coming (not idle). True without
// a frame.
bool PassMarkInterlock(CBaseFrame* frame);

// Dialog's thread, the stop button: the frame idle again, the worker's run stopped (every
// device told), a short pause for the devices to settle.
void StopMarking(CBaseFrame* frame, CBaseMarkMgr* mgr, MarkWorker& worker);

}  // namespace orvcali
