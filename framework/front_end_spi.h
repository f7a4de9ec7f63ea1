// The service-provider interface of the dialog framework: everything a front end needs and
// nothing a dialog uses. A front end draws the windows of the model (window_state.h), runs a
// thread's waits (message_queue.h), turns its own input into operator input (the Operator*
// calls below, the same path a scripted operator takes) and asks the operator (message boxes,
// file dialogs). Three implementations that the dialog code cannot tell apart: HeadlessOperator
// (framework/headless.h, a scripted operator on our own queue), the Qt front end (framework/qt/)
// and the Win32 one (framework/win32/). The calls come from any thread unless a line says which.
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
//   SaveScreenshot,         the defaults (no windows: false,   the dialog's widget grabbed, PNG
//   TextsThatDoNotFit       nothing measured)                   (Qt's); measured with text_fit.h
//
// Win32 (Win32FrontEnd, framework/win32/) does as Qt does, with native windows: the system's
// messages in WaitForWork and IdleStep, units and widths measured with GDI from the template's
// font, the system's controls, the system's message box (a script's answer pressed on its
// button) and file dialogs, the client area to PNG through WIC, text fit (text_room.h) measured
// with the controls' own fonts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/framework_api.h"
#include "framework/front_end.h"
#include "framework/message_queue.h"
#include "framework/win_types.h"
#include "framework/window_state.h"

namespace orv::ui {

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

  // Optional hooks of a front end that draws real windows (the gallery, the host's screenshot
  // roads, through SaveScreenshot and TextsThatDoNotFit of front_end.h). The defaults draw
  // nothing: no screenshot, nothing measured.
  virtual bool SaveScreenshot(WindowState* dialog, const std::wstring& path);
  virtual std::vector<std::string> TextsThatDoNotFit(WindowState* dialog);
};

// Parses "Name(*.a)|*.a|Other|*.b;*.c||" into filters.
ORV_FRAMEWORK_API std::vector<FileFilter> ParseFileFilter(const std::wstring& filter);

// ---- State changes ----

// Changes a window's state under its lock; notifies the front end when change() returned true.
// A front end writes what its widgets changed (an edit's text, a grid's focus cell) this way.
ORV_FRAMEWORK_API void ChangeState(WindowState* w, const std::function<bool(WindowState&)>& change);

// The pixel rectangle of a control rectangle in dialog units.
ORV_FRAMEWORK_API CRect DialogUnitsToPixels(int x, int y, int w, int h, int base_x, int base_y);

// Private messages a front end posts to a window.
constexpr UINT kMsgSetFocus = 0x03F0;  // focus into the window, on its own thread
constexpr UINT kMsgClick = 0x03F1;     // an operator's click on the control, on its own thread
constexpr UINT kMsgEndEdit = 0x03F2;   // a grid's cell editor was closed by the front end: commit

// Set in a WM_KEYDOWN's lParam while Shift is held (Shift+Tab goes backwards), and while Ctrl is
// held (Ctrl+Tab leaves the point table at once).
constexpr LPARAM kKeyShift = 0x08000000;
constexpr LPARAM kKeyCtrl = 0x04000000;

// Message boxes shown so far on the calling thread (for the click rule of OperatorClickWithFocus).
ORV_FRAMEWORK_API uint64_t MessageBoxesShownOnThisThread();

// ---- Operator input ----

// Input as an operator makes it, on the window's thread: focus moves (the edit that had it
// reports losing it), then the control acts and notifies its dialog. The defaults of
// FrontEnd::Input* call these, and a front end calls them as its own input arrives.
ORV_FRAMEWORK_API void OperatorSetFocus(WindowState* control);
ORV_FRAMEWORK_API void OperatorClick(WindowState* control);
// A mouse click on a control: the focus moves to it, then it is clicked, on the control's thread
// (posted there from another thread). A message box shown while the focus moves (an edit's
// EN_KILLFOCUS handler refusing its value) takes the mouse, as on the system the dialogs come
// from: the click never arrives.
ORV_FRAMEWORK_API void OperatorClickWithFocus(WindowState* control);
ORV_FRAMEWORK_API void OperatorType(WindowState* control, const std::wstring& text);
ORV_FRAMEWORK_API void OperatorSelect(WindowState* control, int index);
ORV_FRAMEWORK_API void OperatorKey(WindowState* target, UINT virtual_key, bool shift = false,
                                   bool ctrl = false);
ORV_FRAMEWORK_API void OperatorClose(WindowState* dialog);

}  // namespace orv::ui
