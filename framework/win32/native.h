// The native half of the Win32 front end, behind an opaque interface: the only code that includes
// <windows.h> (native_*.cpp) implements it, and the framework's side (win32_front_end.cpp), which
// has the framework's own Windows-style types, uses it. So neither set of names meets the other:
// this header holds plain C++ types only. Colours are 0x00BBGGRR, message-box types and answers
// and file-dialog flags are the system's numbers, which the framework's constants equal.
//
// Everything runs on the GUI thread (the thread that made the Native) unless a line says
// otherwise; Post and Call bring work there from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/window_kind.h"

namespace orv::ui::native {

struct Window;  // a native window; made and destroyed by Native

using Kind = orv::ui::WindowKind;

// What a window is, fixed when it is made.
struct Shape {
  Kind kind = Kind::kStatic;
  int id = 0;
  // Dialogs.
  bool top_level = false;  // a window of its own; else a form inside its parent
  bool caption = false, sysmenu = false, resizable = false, sysmodal = false, border = false;
  int font_points = 9;
  std::wstring font_face;
  // Controls.
  bool tabstop = false, right = false, center = false, readonly = false, multiline = false;
  bool number = false, notify = false, sunken = false, blackframe = false, singlesel = false;
};

struct Column {
  std::wstring heading;
  int width = 0;
};

// What a window shows now (from the framework's model).
struct View {
  std::wstring text;
  std::wstring tooltip;  // shown when the pointer rests on the control, enabled or not
  bool enabled = true;
  bool visible = true;
  bool focus = false;  // the model's focus is here
  int x = 0, y = 0, width = 0, height = 0;  // pixels in the parent's client area
  int check = 0;
  bool default_button = false;
  std::vector<std::wstring> items;  // combo
  int cur_sel = -1;
  int image = 0;             // resource id of the image shown (0: none)
  std::string image_png;     // its PNG bytes (read when image changes)
  int surface_width = 0, surface_height = 0;  // drawing surface of a picture (0: none)
  std::vector<uint32_t> surface;              // 0xAARRGGBB, rows from the top
  std::wstring font_face;    // a font the dialog code set; empty for the dialog's
  int font_height = 0, font_weight = 400;
  // List views.
  std::vector<Column> columns;
  int list_rows = 0;
  int list_selected = -1;
  uint32_t list_back = 0xFFFFFF, list_text_back = 0xFFFFFF, list_text = 0;
  // Grids.
  int grid_rows = 0, grid_cols = 0, fixed_rows = 0, fixed_cols = 0;
  std::vector<int> col_widths;  // pixels (0: a default)
  int row_height = 0;
  uint32_t normal_back = 0xFFFFFF, fixed_back = 0xF0F0F0;
  int cur_row = -1, cur_col = -1;
  bool editing = false;
  int edit_row = -1, edit_col = -1;
  std::wstring edit_text;  // taken by the editor when it opens
  int ensure_row = -1, ensure_col = -1;
};

// Keys the framework handles itself; every other key stays with the control.
enum class Key { kEnter, kEscape, kTab };

// What the operator did, told to the framework's side on the GUI thread. tag is the value given
// to Native::Make for the window.
class Events {
 public:
  virtual ~Events() = default;
  // The mouse goes down on a button: down is true before the button takes the focus, false
  // after.
  virtual void Pressing(void* tag, bool down) = 0;
  virtual void Clicked(void* tag) = 0;   // a button, check box, radio or notifying static
  virtual void FocusIn(void* tag) = 0;   // the control took the keyboard focus
  virtual void TextEdited(void* tag, const std::wstring& text) = 0;  // typed into an edit
  virtual void Selected(void* tag, int index) = 0;                   // a combo's item chosen
  virtual void KeyDown(void* tag, Key key, bool shift) = 0;          // Enter, Escape or Tab
  virtual void CloseBox(void* tag) = 0;                              // a dialog's close box
  // The grid: a cell's text and background (for drawing), the operator's moves.
  virtual void GridCell(void* tag, int row, int col, std::wstring* text, uint32_t* back) = 0;
  virtual void GridCellChosen(void* tag, int row, int col) = 0;  // a click on a cell
  // An edit begins on (row, col) with text (a typed character, or the cell's text).
  virtual void GridBeginEdit(void* tag, int row, int col, const std::wstring& text) = 0;
  virtual void GridEditText(void* tag, const std::wstring& text) = 0;  // typed into the editor
  virtual void GridEditorClosed(void* tag) = 0;  // a click elsewhere in the grid closed it
  // A list view's row text.
  virtual std::wstring ListCell(void* tag, int row, int col) = 0;
  // Work posted with Native::Post (or a wake-up), on the GUI thread.
  virtual void Posted() = 0;
};

// A font's dialog base units in pixels, as the system computes them for a dialog.
struct Units {
  int x = 6;
  int y = 13;
};

// A font's measures for the text-fit check.
struct Metrics {
  int height = 0, ascent = 0, line_spacing = 0, average_width = 0;
};

class Native {
 public:
  virtual ~Native() = default;

  // On the thread that becomes the GUI thread.
  static std::unique_ptr<Native> Make(Events* events);

  // Windows. parent: the dialog a control or form sits in; owner: the window a top-level dialog
  // belongs to (nullptr for none).
  virtual Window* Create(const Shape& shape, Window* parent, Window* owner, void* tag) = 0;
  // A window of the application's own (an HWND) to own dialogs; nullptr for none. Freed with
  // the Native; its input is the application's.
  virtual Window* Adopt(void* hwnd) = 0;
  virtual void* HandleOf(Window* w) const = 0;  // its HWND
  virtual void Update(Window* w, const View& view) = 0;
  virtual void Destroy(Window* w) = 0;
  // A top-level dialog's owner is kept out of reach while the dialog is up (a modal dialog).
  virtual void SetModal(Window* dialog, bool modal) = 0;
  // Redraws a grid's or list view's cells (their texts changed).
  virtual void Repaint(Window* w) = 0;
  // Once a dialog's controls are made: its group boxes go beneath the controls they frame.
  virtual void Arrange(Window* dialog) = 0;

  // Input as the operator makes it, through the window itself (scripted tests): the keyboard
  // focus, a mouse click, text typed over an edit's (or the grid's open editor's) text, an item
  // picked from a combo's list, a key pressed in the focused window inside w, the close box.
  // Each comes back through Events as the operator's own would.
  virtual void Focus(Window* w) = 0;
  virtual void Click(Window* w) = 0;
  virtual void Type(Window* w, const std::wstring& text) = 0;
  virtual void Choose(Window* w, int index) = 0;
  virtual void Key(Window* w, native::Key key, bool shift) = 0;
  virtual void Close(Window* w) = 0;

  virtual Units UnitsFor(int points, const std::wstring& face) = 0;  // any thread
  virtual int TextWidth(const std::wstring& text, int points, const std::wstring& face) = 0;

  // The operator's dialogs. answer >= 0: a scripted answer, pressed on the box's own button once
  // it is up (false from ShowMessageBox's *pressed when the box has no such button).
  // While a box is up, idle() runs every few milliseconds (the thread's own queue).
  virtual int ShowBox(Window* owner, const std::wstring& text, const std::wstring& caption,
                         unsigned type, int answer, bool* pressed,
                         const std::function<void()>& idle) = 0;
  struct FileRequest {
    bool open = true;
    std::wstring title, initial_name, initial_folder, default_ext;
    std::vector<std::pair<std::wstring, std::wstring>> filters;  // label, patterns
    uint32_t flags = 0;
  };
  virtual bool FileDialog(Window* owner, const FileRequest& request, std::wstring* path) = 0;

  // The window's client area as PNG bytes; empty when it cannot be drawn.
  virtual std::string Screenshot(Window* w) = 0;
  // The same of any window of the GUI thread, given by its system handle (an HWND).
  virtual std::string ScreenshotOfHandle(void* handle) = 0;
  // Measures for the text-fit check, in the window's own font.
  virtual Metrics FontMetrics(Window* w) = 0;
  virtual int InkWidth(Window* w, const std::wstring& text) = 0;  // advance less bearings
  // Height of the text word-wrapped within width, in the window's font.
  virtual int WrappedHeight(Window* w, const std::wstring& text, int width) = 0;
  // Room a push button, check box or radio leaves for its text.
  virtual int LabelRoom(Window* w) = 0;
  // A heading's ink width in the font of a list view's header (a grid: its own font).
  virtual int HeaderInkWidth(Window* w, const std::wstring& text) = 0;
  virtual int ClientWidth(Window* w) = 0;  // a view's client width (inside its scroll bars)

  // Brings Events::Posted onto the GUI thread soon (any thread).
  virtual void Post() = 0;
  // Runs f on the GUI thread and waits for it (any thread; at once on the GUI thread).
  virtual void Call(const std::function<void()>& f) = 0;
  // Handles the native messages waiting now; false when there were none.
  virtual bool Pump() = 0;
  // Waits up to ms for a native message or a Post.
  virtual void Wait(int ms) = 0;
  virtual bool OnGuiThread() const = 0;  // any thread
};

}  // namespace orv::ui::native
