// HostWindow: the Qt host's main window: the shell (host_shell.h) around the host's core
// (core/host_core.h), which owns the simulated laser, the frame the module's dialogs look for and
// the dialogs' threads. It shows the cards, the work surface, the camera and the frame's state,
// and builds its menus from the core's table. GUI thread.
#pragma once

#include <QMainWindow>
#include <memory>

#include "apps/host/core/host_core.h"

class QLabel;
class QListWidget;
class QMenu;
class QTextBrowser;
class BenchWindow;
class SurfaceView;

class HostWindow : public QMainWindow, public HostShell {
 public:
  HostWindow();
  ~HostWindow() override;

  HostCore& Core() { return *core_; }
  // Shows the simulated bench (door, laser, sheet, board) beside the window and raises it.
  void ShowBench();

  // HostShell.
  void Post(std::function<void()> work) override;
  void ShowStatus(const std::wstring& text, int ms) override;
  void ShowCards() override;
  void ShowFrameState() override;
  void SetDialogOpen(bool open) override;
  void ShowMessage(const std::wstring& text) override;
  void ShowHelp(const std::wstring& path) override;
  void RefreshSurface() override;
  bool SaveWindowShot(const std::wstring& path) override;
  void Quit(int status) override;

 protected:
  // A dialog still open keeps the window open: its thread must end before the window goes.
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void SaveSurfaceSvg();

  std::unique_ptr<HostCore> core_;
  SurfaceView* view_ = nullptr;
  QListWidget* cards_ = nullptr;
  std::unique_ptr<BenchWindow> bench_;
  std::unique_ptr<QTextBrowser> help_;
  bool bench_placed_ = false;
  QLabel* state_ = nullptr;
  QMenu* calibration_ = nullptr;
};
