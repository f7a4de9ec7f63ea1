// The Win32 front end: every dialog a native window of its template, in dialog units from the
// template's font as the system computes them, with the system's controls (comctl32) and a
// point-table window of ours with an in-place editor; the operator's input on them turned into the
// framework's operator input, so the framework's own rules (keys, focus, the edit check, the
// click a message box eats) decide, never IsDialogMessage. Message boxes and file dialogs are the
// system's. The native part sits behind native.h, so this header pulls in no <windows.h>.
//
// Make it on the thread that is to own the windows (the GUI thread) and install it with
// SetFrontEnd. Model changes may come from any thread: they are collected and drawn on the GUI
// thread. Dialogs may run their loops on other threads; their windows still live on the GUI
// thread. With a scripted operator (tests under Wine and Xvfb) its steps go through the native
// windows, its message-box answers press the real box's buttons, and its file-dialog answers are
// taken as they are.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/front_end_spi.h"

namespace orv::ui {

class HeadlessOperator;

class Win32FrontEnd : public FrontEnd {
 public:
  explicit Win32FrontEnd(HeadlessOperator* script = nullptr);
  ~Win32FrontEnd() override;

  // The application's main window, an HWND (GUI thread): a dialog, message box or file dialog
  // without an owner dialog belongs to it and is modal to it. nullptr (the default): none.
  void SetMainWindow(void* hwnd);
  // Draws every pending model change now (GUI thread; other threads wait for it).
  void Flush();
  // The native window (an HWND) of a window, nullptr when it has none (GUI thread).
  void* NativeWindowOf(HWND hwnd) const;
  // A PNG of the client area of a native window of the GUI thread (an HWND of the host's own,
  // such as its main window), drawn as the dialogs' screenshots are; false when it cannot be
  // written.
  bool SaveNativeScreenshot(void* hwnd, const std::wstring& path);

  void WaitForWork(ThreadQueue& queue, int64_t deadline_ms) override;
  bool IdleStep(ThreadQueue& queue) override;
  BaseUnits UnitsForFont(int points, const std::wstring& face) override;
  int TextWidth(const std::wstring& text, const BaseUnits& units) override;
  void WindowCreated(WindowState* w) override;
  void WindowShown(WindowState* dialog) override;
  void WindowDestroyed(WindowState* w) override;
  void WindowChanged(WindowState* w) override;
  void InputFocus(WindowState* control) override;
  void InputClick(WindowState* control) override;
  void InputType(WindowState* edit, const std::wstring& text) override;
  void InputSelect(WindowState* combo, int index) override;
  void InputKey(WindowState* target, UINT virtual_key, bool shift = false) override;
  void InputNextControl(WindowState* dialog) override;
  void InputClose(WindowState* dialog) override;
  bool InputEditCell(WindowState* grid, int row, int column, const std::wstring& text,
                     bool press_enter) override;
  int ShowMessageBox(const MessageBoxRequest& request) override;
  bool ShowFileDialog(const FileDialogRequest& request, std::wstring* path) override;
  // The dialog's client area as shown, to PNG through WIC; the texts measured with the native
  // controls' own fonts.
  bool SaveScreenshot(WindowState* dialog, const std::wstring& path) override;
  std::vector<std::string> TextsThatDoNotFit(WindowState* dialog) override;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace orv::ui
