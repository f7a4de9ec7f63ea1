// The model of one window: everything a front end draws and the dialog code reads or changes
// (text, enabled, visible, check, items, selection, list rows, grid cells, image, drawing
// surface, rectangle). Owned through shared_ptr by the window's facade objects (CWnd and its
// kinds) and by the parent dialog; guarded by its own mutex, so any thread may read and change
// it. Changes are reported to the front end after the lock is released (NotifyChanged).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/dialog_template.h"
#include "framework/framework_api.h"
#include "framework/win_constants.h"
#include "framework/window_kind.h"

class CWnd;

namespace orv::ui {

class ThreadQueue;

// Pixels, 0xAARRGGBB, rows from the top.
struct ORV_FRAMEWORK_API Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  void Resize(int w, int h, uint32_t fill = 0xff000000u);
};

struct GridCell {
  std::wstring text;
  COLORREF back = CLR_DEFAULT;  // CLR_DEFAULT: the grid's default for its kind of cell
  bool read_only = false;       // a cell the grid shows but the operator cannot edit
};

struct GridData {
  int fixed_rows = 0;
  int fixed_cols = 0;
  int cols = 0;
  std::vector<std::vector<GridCell>> rows;  // rows.size() is the row count
  bool editable = true;
  COLORREF normal_back = RGB(255, 255, 255);
  COLORREF fixed_back = RGB(240, 240, 240);
  std::vector<int> col_widths;   // pixels
  std::vector<int> row_heights;  // pixels
  bool all_selected = false;
  int ensure_row = -1, ensure_col = -1;  // last EnsureVisible request
  // The focus cell, where typing begins an edit (-1: none); kept on an editable cell.
  int cur_row = -1, cur_col = -1;
  // The in-place cell editor.
  bool editing = false;
  int edit_row = -1, edit_col = -1;
  std::wstring edit_text;
  // Counts the commits the edit check has decided; edit_refused says whether the last one was
  // refused. A front end that holds the keys typed after Enter or Tab until the verdict (so that
  // none reaches a cell while the check's message is up) waits for the count to move.
  int edit_verdicts = 0;
  bool edit_refused = false;
  // The columns Tab goes through (the cells the operator types into); empty: every editable one.
  std::vector<int> tab_cols;
};

// Whether Tab stops at a column of the grid.
inline bool TabColumn(const GridData& g, int col) {
  if (g.tab_cols.empty()) return true;
  for (int c : g.tab_cols) {
    if (c == col) return true;
  }
  return false;
}

// Whether the operator may edit a cell: an editable grid, not a fixed or read-only cell.
inline bool EditableCell(const GridData& g, int row, int col) {
  return g.editable && row >= g.fixed_rows && col >= g.fixed_cols &&
         row < static_cast<int>(g.rows.size()) && col < g.cols && !g.rows[row][col].read_only;
}

// The editable cell nearest to (row, col) in its row, leftwards first, within the editable rows;
// false when the row has none. A click on a fixed column (the row's number) lands on the row's
// first Tab column when it has one.
inline bool NearestEditableCell(const GridData& g, int* row, int* col) {
  const int rows = static_cast<int>(g.rows.size());
  if (rows <= g.fixed_rows || g.cols <= g.fixed_cols) return false;
  const int r = *row < g.fixed_rows ? g.fixed_rows : *row >= rows ? rows - 1 : *row;
  if (*col < g.fixed_cols) {
    for (int c : g.tab_cols) {
      if (EditableCell(g, r, c)) {
        *row = r;
        *col = c;
        return true;
      }
    }
  }
  const int c0 = *col < 0 ? 0 : *col >= g.cols ? g.cols - 1 : *col;
  for (int d = 0; d < g.cols; ++d) {
    for (int c : {c0 - d, c0 + d}) {
      if (c >= 0 && c < g.cols && EditableCell(g, r, c)) {
        *row = r;
        *col = c;
        return true;
      }
    }
  }
  return false;
}

struct ListColumn {
  std::wstring heading;
  int format = 0;
  int width = 0;
};

struct ListData {
  std::vector<ListColumn> columns;
  std::vector<std::vector<std::wstring>> rows;  // each row holds one text per column
  DWORD style = 0;
  DWORD ex_style = 0;
  COLORREF back = RGB(255, 255, 255);
  COLORREF text_back = RGB(255, 255, 255);
  COLORREF text_color = RGB(0, 0, 0);
  int selected = -1;
};

struct FontSpec {
  std::wstring face;
  int height = 0;  // pixels (a CreateFont height); 0 for the dialog's font
  int weight = 400;
};

struct ORV_FRAMEWORK_API WindowState : std::enable_shared_from_this<WindowState> {
  mutable std::mutex mu;

  // Fixed at creation.
  WindowKind kind = WindowKind::kStatic;
  int id = 0;
  ControlTemplate style;                            // the template line of a control (flags, items)
  const DialogTemplate* dialog_template = nullptr;  // for dialogs; owned by the dialog object
  WindowState* parent = nullptr;
  std::shared_ptr<ThreadQueue> queue;  // the queue of the thread that created the window

  // Guarded by mu.
  std::wstring text;
  std::wstring tooltip;  // shown when the pointer rests on the control, enabled or not
  bool enabled = true;
  bool visible = true;
  int check = 0;
  bool default_button = false;
  CRect rect;  // pixels, in the parent's client coordinates (a top-level dialog: on screen)
  std::vector<std::wstring> items;
  int cur_sel = -1;
  int image = 0;  // bitmap or icon resource id shown
  FontSpec font;
  int unit_x = 6, unit_y = 13;  // base units of the window's dialog font (pixels)
  std::unique_ptr<GridData> grid;
  std::unique_ptr<ListData> list;
  Image surface;  // drawing surface of pictures and frames
  bool has_surface = false;
  bool destroyed = false;

  // Not guarded by mu: set by the owning thread at creation and destruction.
  CWnd* wnd = nullptr;          // the facade that receives the window's messages
  CWnd* default_wnd = nullptr;  // the dialog's own facade, which takes over when a bound one goes
  std::vector<std::shared_ptr<WindowState>> children;  // controls and child forms, tab order
  std::atomic<int> paint_pending{0};
  std::atomic<uint64_t> version{0};          // bumped by every change; front ends compare it
  std::atomic<bool> front_end_dirty{false};  // the front end has queued this window for redrawing

  // The top-level window that holds this one (itself for a top-level dialog).
  WindowState* TopLevel();
  // The nearest dialog at or above this window.
  WindowState* OwningDialog();
  // A child with this control id, searched in this window only; nullptr when none.
  WindowState* Child(int control_id) const;
};

// Tells the front end that a window changed; call without holding the window's lock.
ORV_FRAMEWORK_API void NotifyChanged(WindowState* state);

// True when the window exists and has not been destroyed.
ORV_FRAMEWORK_API bool IsLiveWindow(HWND hwnd);

}  // namespace orv::ui
