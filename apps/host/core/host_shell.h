// HostShell: what the host's core (host_core.h) and its screenshot roads ask of the host's
// window, whichever toolkit draws it (Qt on Linux, Win32 on Windows). The window implements it
// and outlives the core it gives it to.
#pragma once

#include <functional>
#include <string>

class HostShell {
 public:
  virtual ~HostShell() = default;

  // Runs work on the GUI thread once its event loop gets to it (any thread). Work posted while
  // the window goes away is dropped.
  virtual void Post(std::function<void()> work) = 0;

  // The rest: GUI thread only.
  // A line in the status bar for ms milliseconds.
  virtual void ShowStatus(const std::wstring& text, int ms) = 0;
  // The cards as the core lists them now (HostCore::CardTexts, ChosenCard).
  virtual void ShowCards() = 0;
  // The frame's state (HostCore::FrameStateText).
  virtual void ShowFrameState() = 0;
  // While a dialog is open the calibration menu is disabled.
  virtual void SetDialogOpen(bool open) = 0;
  // A message box over the main window, with the host's name as its caption.
  virtual void ShowMessage(const std::wstring& text) = 0;
  // A help file the system has no viewer for.
  virtual void ShowHelp(const std::wstring& path) = 0;
  // Draws the work surface now.
  virtual void RefreshSurface() = 0;
  // A PNG of the main window as shown; false when it cannot be written.
  virtual bool SaveWindowShot(const std::wstring& path) = 0;
  // Ends the event loop; the program exits with status.
  virtual void Quit(int status) = 0;
};
