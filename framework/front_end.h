// The front end behind the dialogs: how a thread waits for its messages, how windows are shown,
// and how the operator is asked (message boxes, file dialogs). Two implementations that the
// dialog code cannot tell apart: HeadlessOperator (framework/headless.h, a scripted operator on
// our own queue) and the Qt front end (framework/qt/). One front end per process, installed at
// start-up or by a test's set-up before any window exists; its calls come from any thread.
//
// What each front end implements, and where they differ (a new front end goes down this list):
//
//   member                  headless (HeadlessOperator)         Qt (QtFrontEnd)
//   WaitForWork             the default: the queue's condition  Qt's events, then the queue in
//                                                               steps of 10 ms (GUI thread);
//                                                               the default on other threads
//   IdleStep                the script's next step              Qt's pending events first, then
//                                                               the script's step (with a script)
//   Woken                   the default (nothing)               the default (WaitForWork's steps
//                                                               see the work)
//   UnitsForFont, TextWidth the defaults (from the point size;  measured from the dialog font
//                           CJK characters twice as wide)
//   WindowCreated/Shown/    the defaults (the model alone)      make, show, update and delete
//   Destroyed/Changed                                           the widgets
//   InputFocus/Click/Type/  the defaults (act on the model)     sent to the widgets as an
//   Select/Key/NextControl/                                     operator's input arrives
//   Close, InputEditCell
//   ShowMessageBox          the script's answer, recorded       a real QMessageBox; with a script,
//                                                               its answer pressed on the box's
//                                                               own button (from another thread:
//                                                               the answer alone)
//   ShowFileDialog          the script's answer, recorded       a real QFileDialog, or the
//                                                               script's answer when installed
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/framework_api.h"
#include "framework/win_types.h"

namespace orv::ui {

class ThreadQueue;
struct WindowState;

struct MessageBoxRequest {
  std::wstring text;
  std::wstring caption;
  UINT type = 0;         // MB_ buttons | MB_ICON...
  HWND owner = nullptr;  // nullptr: no owner
  int owner_dialog = 0;  // template id of the owner's dialog, 0 for none
};

struct FileFilter {
  std::wstring name;      // "Cal FILE(*.cor)"
  std::wstring patterns;  // "*.cor" (several separated by ';')
};

struct FileDialogRequest {
  bool open = true;
  std::wstring title;  // empty: the system's
  std::wstring initial_name;
  std::wstring initial_folder;
  std::wstring default_ext;  // without the dot
  std::vector<FileFilter> filters;
  DWORD flags = 0;  // OFN_...
  HWND owner = nullptr;
};

// Dialog base units in pixels: a dialog unit is base_x / 4 pixels across and base_y / 8 down.
struct BaseUnits {
  int x = 6;
  int y = 13;
};

class ORV_FRAMEWORK_API FrontEnd {
 public:
  virtual ~FrontEnd();

  // The queue's thread, when it has nothing to do: waits until something arrives or deadline_ms
  // (process clock) passes. The default waits on the queue's condition.
  virtual void WaitForWork(ThreadQueue& queue, int64_t deadline_ms);
  // The queue's thread, before it waits: one step of scripted input; true when it did something.
  virtual bool IdleStep(ThreadQueue& queue) {
    (void)queue;
    return false;
  }
  // Another thread posted to the queue (the Qt front end wakes its event loop).
  virtual void Woken(ThreadQueue& queue) { (void)queue; }

  // The base units of a dialog font (points, face).
  virtual BaseUnits UnitsForFont(int points, const std::wstring& face);
  // Width in pixels of a text in a dialog's font, for auto-sizing columns.
  virtual int TextWidth(const std::wstring& text, const BaseUnits& units);

  // Window life and change; the window's lock is not held. Any thread for changes.
  virtual void WindowCreated(WindowState* w) { (void)w; }
  virtual void WindowShown(WindowState* dialog) { (void)dialog; }  // a dialog finished its set-up
  virtual void WindowDestroyed(WindowState* w) { (void)w; }
  virtual void WindowChanged(WindowState* w) { (void)w; }

  // Operator input from a script (the HeadlessOperator's steps), on the window's thread, for
  // enabled, visible controls: the front end delivers it the way its own input arrives, so that
  // scripted tests run through the same path as an operator. The defaults act on the model.
  virtual void InputFocus(WindowState* control);
  virtual void InputClick(WindowState* control);                        // focus, then a click
  virtual void InputType(WindowState* edit, const std::wstring& text);  // focus, then the text
  virtual void InputSelect(WindowState* combo, int index);              // focus, then the item
  // The focused window; shift: with Shift held.
  virtual void InputKey(WindowState* target, UINT virtual_key, bool shift = false);
  virtual void InputNextControl(WindowState* dialog);                   // the Tab key
  virtual void InputClose(WindowState* dialog);                         // the close box
  // Opens the grid's cell editor on (row, column), types the text and, with press_enter, commits
  // it; false when the cell cannot be edited (fixed, or the grid is not editable).
  virtual bool InputEditCell(WindowState* grid, int row, int column, const std::wstring& text,
                             bool press_enter);

  // The operator's answers. The caller's thread blocks until answered.
  virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
  // True with the chosen full path in *path; false when cancelled.
  virtual bool ShowFileDialog(const FileDialogRequest& request, std::wstring* path) = 0;
};

// The process's front end; a headless operator without a script until one is installed.
ORV_FRAMEWORK_API FrontEnd& CurrentFrontEnd();
// Installs a front end (nullptr: the default headless one); returns the previous one.
ORV_FRAMEWORK_API FrontEnd* SetFrontEnd(FrontEnd* front_end);

// Installs a front end for a scope (tests).
class ORV_FRAMEWORK_API ScopedFrontEnd {
 public:
  explicit ScopedFrontEnd(FrontEnd* front_end) : previous_(SetFrontEnd(front_end)) {}
  ~ScopedFrontEnd() { SetFrontEnd(previous_); }
  ScopedFrontEnd(const ScopedFrontEnd&) = delete;
  ScopedFrontEnd& operator=(const ScopedFrontEnd&) = delete;

 private:
  FrontEnd* previous_;
};

// Parses "Name(*.a)|*.a|Other|*.b;*.c||" into filters.
ORV_FRAMEWORK_API std::vector<FileFilter> ParseFileFilter(const std::wstring& filter);

}  // namespace orv::ui
