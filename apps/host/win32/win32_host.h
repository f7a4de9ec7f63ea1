// The Win32 host's windows as main.cpp sees them, without <windows.h>: the window code works in
// the system's names only, main.cpp in the framework's and the front end's only.
#pragma once

#include <functional>
#include <memory>
#include <string>

class HostCore;
class HostShell;

namespace orv::win32_host {

// The main window (menus, cards, work surface, camera) with the bench window beside it; the
// host's shell. GUI thread: the thread that made the front end.
class HostWindows {
 public:
  virtual ~HostWindows() = default;
  virtual HostCore& Core() = 0;
  virtual HostShell& Shell() = 0;
  // Shows both windows; the main window becomes the dialogs' owner.
  virtual void Show() = 0;
  // The message loop until the main window has gone or Quit was called; the exit status.
  virtual int Run() = 0;
};

// What the windows need of the Win32 front end.
struct FrontEndCalls {
  // Win32FrontEnd::SetMainWindow: the dialogs' owner.
  std::function<void(void* hwnd)> set_main_window;
  // Win32FrontEnd::SaveNativeScreenshot: a window's client area as PNG.
  std::function<bool(void* hwnd, const std::wstring& path)> save_screenshot;
};

std::unique_ptr<HostWindows> MakeHostWindows(FrontEndCalls front_end);

// Loads the module as a host does: OrvCali.dll beside the program with LoadLibraryW, then its
// InitOrvCaliDLL, which links the module's resources into the host's chain. False with *why.
bool LoadModule(std::string* why);

// A program of the windows subsystem has no console: when started from one (--help in a
// terminal) its output goes there.
void UseParentConsole();

}  // namespace orv::win32_host
