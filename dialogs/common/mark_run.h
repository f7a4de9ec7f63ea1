// The marking steps that the verification dialog and the CCD galvo form share: the host frame,
// manager and device, the frame's interlock, the card record loaded for a run, the snapshot their
// worker marks, the mark itself and stop. Each dialog keeps its own worker thread and what it does
// after a run. Plain functions; which thread may call each is said at it.
#pragma once

#include <string>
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

// Dialog's thread. The frame's interlock: false (with the message shown) when the door is open
// or the host is not ready; otherwise the frame is told a run is coming (not idle). True without
// a frame.
bool PassMarkInterlock(CBaseFrame* frame);

// Dialog's thread, before a run: the frame's preparation, then card's correction file set to
// cor_file and card's calibration record (caltype 2) loaded from it, card's use-file flag kept.
void PrepareRunCard(CBaseFrame* frame, const CString& cor_file, tagLmcPar& card);

// Stops every device of mgr; nothing without one. Any thread.
void StopEveryDevice(CBaseMarkMgr* mgr);

// Worker: stops run's device, then marks run's paths on it; nothing without mgr.
void MarkRunPaths(CBaseMarkMgr* mgr, MarkRun& run);

// Dialog's thread, the stop button: the frame idle again, every device stopped, a short pause
// for the devices to settle.
void StopMarking(CBaseFrame* frame, CBaseMarkMgr* mgr);

}  // namespace orvcali
