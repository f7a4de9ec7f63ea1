// HostCore: the desktop host without its windows: the simulated laser's marking manager and its
// cards, the host frame the module's dialogs look for, the camera, the runs the host marks itself
// and the module's dialogs opened as a real host opens them, each on a thread of its own so that
// the host's windows (the bench above all) stay free. Both hosts' windows (Qt, Win32) are thin
// shells around it (host_shell.h).
// GUI thread, except HostFrame's calls (any thread). The shell outlives the core.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "apps/host/core/host_camera.h"
#include "apps/host/core/host_shell.h"
#include "apps/host/core/host_texts.h"

// Declared only, so that a window's code with <windows.h> may include this header: the
// framework's and the host's records name the system's types their own way.
class CBaseFrame;
class CSimMarkMgr;
class HostFrame;
struct tagLmcPar;
struct tagPathData;
struct tagPenPar;

class HostCore {
 public:
  // Loads the camera (a line on standard error when there is none) and installs its vision
  // service and the help fallback; shows nothing yet.
  explicit HostCore(HostShell* shell);
  ~HostCore();  // stops a run, waits for a dialog's thread
  HostCore(const HostCore&) = delete;
  HostCore& operator=(const HostCore&) = delete;

  CSimMarkMgr& Mgr() { return *mgr_; }
  // How many times faster than real time the simulated world runs: the simulated laser's runs
  // and the simulated camera's waits (its switches and settles); a real camera keeps its times.
  void SetTimeFactor(double factor);
  // The simulated laser's work surface.
  orv::host::WorkSurface& Surface();
  // The frame the module's dialogs find as the application's main window.
  CBaseFrame& Frame();
  // Makes the frame the application's main window (AfxSetMainWnd), or no window (false).
  void SetAsMainWindow(bool on);
  // The host's camera; nullptr when its library cannot be loaded.
  HostCamera* Camera() { return camera_.get(); }
  // The pen the host marks with, which the manual correction dialog is given.
  const tagPenPar& Pen() const { return *pen_; }

  // The cards, one text each ("Card1 — 100 mm", and the correction file on a second line).
  std::vector<std::wstring> CardTexts() const;
  // The card chosen in the list (the first when none is chosen); the shell reports the list's.
  int ChosenCard() const;
  void ChooseCard(int index);
  double ChosenFieldMm() const;
  // The frame's state as the window shows it: document, idle or marking, runs, door.
  std::wstring FrameStateText() const;
  // "相机 (camera): simulated camera" or "...: 无 (none)".
  std::wstring CameraText() const;

  // Carries out a menu entry; false for those the window does itself (kSaveSvg, kQuit, kBench).
  bool Do(orv::host_app::HostCommand command);

  // Marks the verification dialog's maximum figure on the chosen card, as the dialog would:
  // interlock, PrepareMarkRun, SetMarkIdle(false), the run on a worker, SetMarkIdle(true).
  // Returns at once; done() runs on the GUI thread when the run has ended (false: refused).
  void MarkMaxFigure(std::function<void(bool)> done);
  // Marks a small cross at the field position (mm) on the chosen card, as MarkMaxFigure does.
  void MarkCrossAt(double x, double y);
  // Stops every run.
  void StopMarking();

  // The module's dialogs on the chosen card, as the host opens them.
  void OpenVerification();
  // The card takes the file the wizard wrote and reads its record back from it.
  void OpenCcdWizard();
  void OpenManual();
  // The scale-line dialog of the host's parameter panel (axis 0: X, 1: Y).
  void OpenScaleLines(int axis);

  // Runs a modal dialog on a thread of its own, the calibration menu disabled meanwhile; after()
  // runs on the GUI thread when it has closed. card: the card the dialog works on (-1: none),
  // which takes the correction file it records in the configuration.
  void RunDialog(std::function<void()> run, std::function<void()> after, int card = -1);
  // Whether a dialog is open (the window may not close then).
  bool DialogOpen() const { return dialog_open_; }

  // The marks of the chosen card's field as SVG; false with *error when it cannot be written.
  bool SaveSurfaceSvg(const std::wstring& path, std::string* error);

 private:
  void UseConfiguredCorrection();
  // The language menu: keeps the choice and says that it comes with the next start.
  void KeepLanguageForNextStart(const std::string& language);
  void TakeRecordedCorFile(const std::wstring& path);  // on the recording thread
  void StartRun(std::function<std::vector<tagPathData>(const tagLmcPar& card)> figure, int ctl_mode,
                std::function<void(bool)> done);
  void JoinDialogThread();

  HostShell* shell_;
  std::unique_ptr<CSimMarkMgr> mgr_;
  std::unique_ptr<HostCamera> camera_;
  std::unique_ptr<tagPenPar> pen_;
  std::unique_ptr<HostFrame> frame_;
  std::atomic<int> chosen_card_{0};
  std::atomic<int> dialog_card_{-1};  // the card of the dialog that runs (set on the GUI thread)
  // The cards' correction file names: a dialog's thread records one while the list reads them.
  mutable std::mutex card_names_mu_;
  std::thread dialog_thread_;
  std::atomic<bool> dialog_open_{false};
  std::thread mark_thread_;
};
