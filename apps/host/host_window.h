// HostWindow: the desktop host's main window, which is also the host frame the module's dialogs
// look for (HostFrame: a CWnd registered as the application's main window, and a CBaseFrame that
// names that CWnd as its window).
// It owns the simulated laser's marking manager and shows its cards, a live view of the work
// surface, the interlock switches, the frame's idle/prepare state, and menu entries that open the
// module's dialogs as the host would. GUI thread, except HostFrame's calls (any thread).
#pragma once

#include <QMainWindow>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "framework/wnd.h"
#include "hostapi/base_frame.h"
#include "apps/host/host_camera.h"
#include "simhost/sim_mark_mgr.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QTextBrowser;
class BenchWindow;
class SurfaceView;
class HostWindow;

// The frame object the module finds through AfxGetMainWnd: state changes from any thread are
// handed to the window on the GUI thread.
class HostFrame : public CWnd, public CBaseFrame {
 public:
  explicit HostFrame(HostWindow* window) : window_(window) {
    SetFrameWindow(static_cast<CWnd*>(this));
  }

 protected:
  void OnFrameStateChanged() override;

 private:
  HostWindow* window_;
};

class HostWindow : public QMainWindow {
 public:
  HostWindow();
  ~HostWindow() override;

  CSimMarkMgr& Mgr() { return mgr_; }
  HostFrame& Frame() { return frame_; }
  SurfaceView* View() { return view_; }
  // The card chosen in the list (the first when none is chosen).
  int ChosenCard() const;

  // Marks the verification dialog's maximum figure on the chosen card, as the dialog would:
  // interlock, PrepareMarkRun, SetMarkIdle(false), the run on a worker, SetMarkIdle(true).
  // Returns at once; done() runs on the GUI thread when the run has ended (false: refused).
  void MarkMaxFigure(std::function<void(bool)> done);
  // Marks a small cross at the field position (mm) on the chosen card, as MarkMaxFigure does.
  void MarkCrossAt(double x, double y);
  // The host's camera; nullptr when its library cannot be loaded (the window then has none,
  // and RADUvevez's instance is the base class: no camera).
  HostCamera* Camera() { return camera_.get(); }

  // Shows a help file the system has no viewer for: HTML in a window of our own.
  void ShowHelp(const std::wstring& path);
  // Shows the simulated bench (door, laser, sheet, board) beside the window and raises it.
  void ShowBench();
  // Shows the frame's state (GUI thread).
  void ShowFrameState();

  // Opens the module's galvo verification dialog on the chosen card, as the host does.
  void OpenVerification();
  // The CCD calibration wizard on the chosen card; the card reloads the file it wrote.
  void OpenCcdWizard();
  // Opens the module's manual correction dialog with the chosen card and the host's pen.
  void OpenManual();
  // The pen the host marks with, which the manual correction dialog is given.
  const tagPenPar& Pen() const { return pen_; }

  // Runs a modal dialog of the module or the host on a thread of its own, with the calibration
  // menu disabled meanwhile; after() runs on the GUI thread when it has closed.
  // card: the card the dialog works on (-1: none), which takes the correction file it records.
  void RunDialog(std::function<void()> run, std::function<void()> after, int card = -1);
  // Shows the cards as the marking manager holds them now.
  void BuildCards();

 protected:
  // A dialog still open keeps the window open: its thread must end before the window goes.
  void closeEvent(QCloseEvent* event) override;

 private:
  void UseConfiguredCorrection();
  // Starts a run on the chosen card (interlock, the card's correction loaded, prepare, idle flag,
  // worker thread); figure builds the paths from the prepared card.
  void StartRun(std::function<std::vector<tagPathData>(const tagLmcPar& card)> figure, int ctl_mode,
                std::function<void(bool)> done);
  QWidget* BuildCameraBox(QWidget* parent);
  void BuildMenus();
  // The correction file a dialog recorded in the configuration: the dialog's card takes it.
  void TakeRecordedCorFile(const std::wstring& path);
  void OpenScaleLines(int axis);
  void SaveSurfaceSvg();
  void JoinDialogThread();

  CSimMarkMgr mgr_;
  std::unique_ptr<HostCamera> camera_;
  tagPenPar pen_;  // the pen the host marks with: the manual correction dialog is given it
  HostFrame frame_{this};
  SurfaceView* view_ = nullptr;
  QListWidget* cards_ = nullptr;
  std::unique_ptr<BenchWindow> bench_;
  std::unique_ptr<QTextBrowser> help_;
  bool bench_placed_ = false;
  int dialog_card_ = -1;  // the card of the dialog that runs (GUI thread)
  QLabel* state_ = nullptr;
  QMenu* calibration_ = nullptr;
  std::thread dialog_thread_;
  std::atomic<bool> dialog_open_{false};
  std::thread mark_thread_;
};
