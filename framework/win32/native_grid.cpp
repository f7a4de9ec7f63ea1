// The point table's window (class "OrvGrid"): fixed rows and columns drawn as headers, the cells'
// texts read from the model as they are drawn, scrolling, the focus cell, and an in-place EDIT
// child open exactly while the model's edit is. What the operator does goes to Events; the
// framework's grid decides (its edit check, Tab, Enter, Escape).
#include <algorithm>

#include "framework/win32/native_impl.h"

namespace orv::ui::native {
namespace {

// Draws a scrollable table and turns mouse and keyboard input on it into Events calls, without
// changing the model itself. Results return through UpdateGrid, which compares the new View with
// the old one, scrolls, and opens, moves or closes the editor. Two scroll offsets in the Window
// record, top_row in rows and left_px in pixels, are shared by the geometry helpers, painting, hit
// testing and editor placement. UpdateScrollBars brings both into range, so it runs after a change
// to either, and PlaceEditor follows because the editor's position is derived from them.
const wchar_t kGridClass[] = L"OrvGrid";
// Carries one fact from WM_CHAR in GridProc to UpdateGrid, since GridBeginEdit has no parameter
// for it. It is one flag for all grids, cleared once an editor has taken its text.
bool g_typed_begin = false;  // the edit being opened began with a typed character

// The cast to short keeps the sign of a coordinate left of the client area: a low word of 0xFFFB
// gives -5, not 65531.
int XOf(LPARAM lp) {
  return static_cast<short>(LOWORD(lp));
}
int YOf(LPARAM lp) {
  return static_cast<short>(HIWORD(lp));
}

// The result is above zero even when the view gives no height; VisibleRows and HitTest divide by
// it.
int RowHeight(const Window* w) {
  return w->view.row_height > 0 ? w->view.row_height : 18;
}

// A missing or zero width falls back to 64 pixels. Only the upper bound of c is checked, so c must
// not be negative.
int ColWidth(const Window* w, int c) {
  const auto& widths = w->view.col_widths;
  return c < static_cast<int>(widths.size()) && widths[c] > 0 ? widths[c] : 64;
}

int FixedWidth(const Window* w) {
  int x = 0;
  for (int c = 0; c < w->view.fixed_cols; ++c) x += ColWidth(w, c);
  return x;
}

int ScrollableWidth(const Window* w) {
  int x = 0;
  for (int c = w->view.fixed_cols; c < w->view.grid_cols; ++c) x += ColWidth(w, c);
  return x;
}

// Client x of a column's left edge; only columns after the fixed ones move with left_px. With one
// fixed column of 40, others of 64 and left_px 20, column 2 starts at 40 + 64 - 20 = 84.
int ColX(const Window* w, int col) {
  int x = 0;
  for (int c = 0; c < col; ++c) x += ColWidth(w, c);
  return col < w->view.fixed_cols ? x : x - w->left_px;
}

// Scrollable rows move up by whole rows. With one fixed row and top_row 3, row 4 lands at 1 * h,
// directly beneath the fixed row, while row 3 gets 0 and lies behind it.
int RowY(const Window* w, int row) {
  const int h = RowHeight(w);
  if (row < w->view.fixed_rows) return row * h;
  return (row - w->top_row) * h;
}

RECT CellRect(const Window* w, int row, int col) {
  RECT r;
  r.left = ColX(w, col);
  r.top = RowY(w, row);
  r.right = r.left + ColWidth(w, col);
  r.bottom = r.top + RowHeight(w);
  return r;
}

// Counts whole scrollable rows only: a client height of 200 with one fixed row of 18 leaves 182,
// so 10 rows. The minimum of 1 keeps page scrolling moving in a window too low for a row.
int VisibleRows(const Window* w) {
  RECT client;
  GetClientRect(w->hwnd, &client);
  const int room = client.bottom - w->view.fixed_rows * RowHeight(w);
  return std::max(1, room / RowHeight(w));
}

// Finds the cell under a client point, fixed cells included. On false, row and col are left as
// they were, which is also the answer for the blank area below the last row or right of the last
// column.
bool HitTest(const Window* w, int x, int y, int* row, int* col) {
  const int h = RowHeight(w);
  const int fixed_h = w->view.fixed_rows * h;
  int r = y < fixed_h ? y / h : w->view.fixed_rows + w->top_row + (y - fixed_h) / h;
  if (y < 0 || r >= w->view.grid_rows) return false;
  for (int c = 0; c < w->view.grid_cols; ++c) {
    const int left = ColX(w, c);
    // Columns scrolled wholly behind the fixed ones cannot be hit. One that is partly behind needs
    // no test, because the fixed columns come first in the loop and win the shared pixels.
    if (c >= w->view.fixed_cols && left + ColWidth(w, c) <= FixedWidth(w)) continue;
    if (x >= left && x < left + ColWidth(w, c)) {
      *row = r;
      *col = c;
      return true;
    }
  }
  return false;
}

void UpdateScrollBars(Window* w) {
  RECT client;
  GetClientRect(w->hwnd, &client);
  const int scrollable_rows = std::max(0, w->view.grid_rows - w->view.fixed_rows);
  const int page = VisibleRows(w);
  // The inner min goes negative when all rows fit, and the outer max turns that into 0. With 100
  // scrollable rows and a page of 10, top_row stays within 0 to 90.
  w->top_row = std::max(0, std::min(w->top_row, scrollable_rows - page));
  // The system stops the thumb at maximum - page + 1, so a maximum of rows - 1 gives the same last
  // position as the clamp above: 99 - 10 + 1 = 90.
  SCROLLINFO v = {sizeof(v), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, scrollable_rows - 1),
                  static_cast<UINT>(page), w->top_row, 0};
  SetScrollInfo(w->hwnd, SB_VERT, &v, TRUE);
  const int width = ScrollableWidth(w);
  const int room = std::max(1, static_cast<int>(client.right) - FixedWidth(w));
  w->left_px = std::max(0, std::min(w->left_px, width - room));
  SCROLLINFO hs = {sizeof(hs), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, width - 1),
                   static_cast<UINT>(room), w->left_px, 0};
  SetScrollInfo(w->hwnd, SB_HORZ, &hs, TRUE);
}

// Scrolls by the least amount that shows the cell. With top_row 0 and a page of 10, scrollable row
// 12 gives top_row 3, showing rows 3 to 12. A fixed or out-of-range row or column, such as -1,
// leaves its own direction unscrolled.
void EnsureVisible(Window* w, int row, int col) {
  if (row >= w->view.fixed_rows && row < w->view.grid_rows) {
    const int page = VisibleRows(w);
    const int at = row - w->view.fixed_rows;
    if (at < w->top_row) w->top_row = at;
    if (at >= w->top_row + page) w->top_row = at - page + 1;
  }
  if (col >= w->view.fixed_cols && col < w->view.grid_cols) {
    RECT client;
    GetClientRect(w->hwnd, &client);
    int left = 0;
    for (int c = w->view.fixed_cols; c < col; ++c) left += ColWidth(w, c);
    const int room = std::max(1, static_cast<int>(client.right) - FixedWidth(w));
    if (left < w->left_px) w->left_px = left;
    if (left + ColWidth(w, col) > w->left_px + room) w->left_px = left + ColWidth(w, col) - room;
  }
  UpdateScrollBars(w);
}

// Puts the editor one pixel inside its cell, so the grid lines stay visible around it. The cell's
// position comes from the scroll offsets, so those must be settled first.
void PlaceEditor(Window* w) {
  if (!w->editor) return;
  RECT r = CellRect(w, w->editor_row, w->editor_col);
  SetWindowPos(w->editor, HWND_TOP, r.left + 1, r.top + 1, r.right - r.left - 2,
               r.bottom - r.top - 2, SWP_NOACTIVATE);
}

LRESULT CALLBACK GridWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Without a living NativeImpl or a record for this handle the system's default answers, so
  // GridProc can count on a non-null w.
  if (NativeImpl* n = NativeImpl::Instance()) {
    if (Window* w = n->Find(h)) return n->GridProc(w, msg, wp, lp);
  }
  return DefWindowProcW(h, msg, wp, lp);
}

LRESULT CALLBACK EditorSubclass(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* grid = reinterpret_cast<Window*>(ref);
  NativeImpl* n = NativeImpl::Instance();
  // The grid pointer given at subclassing is only compared here, not followed, until Find confirms
  // that the parent window still has that record.
  if (n && n->Find(GetParent(h)) == grid) return n->GridEditorProc(grid, h, msg, wp, lp);
  return DefSubclassProc(h, msg, wp, lp);
}

}  // namespace

void NativeImpl::RegisterGridClass() {
  WNDCLASSEXW c = {};
  c.cbSize = sizeof(c);
  // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and a double click could not
  // begin an edit.
  c.style = CS_DBLCLKS;
  c.lpfnWndProc = GridWndProc;
  c.hInstance = GetModuleHandleW(nullptr);
  c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  c.lpszClassName = kGridClass;
  RegisterClassExW(&c);
}

// Expects w->view to hold the new view already; old serves only for comparison. Scrolling to a
// cell happens only when that cell changed, so an unrelated update does not undo the operator's
// own scrolling. The current cell comes after the ensure cell and so has the last word when both
// changed.
void NativeImpl::UpdateGrid(Window* w, const View& old) {
  const View& v = w->view;
  if (old.width != v.width || old.height != v.height || old.grid_rows != v.grid_rows ||
      old.grid_cols != v.grid_cols ||
      old.col_widths != v.col_widths || old.row_height != v.row_height ||
      old.fixed_rows != v.fixed_rows || old.fixed_cols != v.fixed_cols) {
    UpdateScrollBars(w);
  }
  if (old.ensure_row != v.ensure_row || old.ensure_col != v.ensure_col)
    EnsureVisible(w, v.ensure_row, v.ensure_col);
  if (old.cur_row != v.cur_row || old.cur_col != v.cur_col) EnsureVisible(w, v.cur_row, v.cur_col);
  if (v.editing) {
    const bool moved = w->editor && (w->editor_row != v.edit_row || w->editor_col != v.edit_col);
    if (!w->editor) {
      w->editor = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 1,
                                  1, w->hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
      SendMessageW(w->editor, WM_SETFONT, reinterpret_cast<WPARAM>(w->font), FALSE);
      SetWindowSubclass(w->editor, EditorSubclass, 2, reinterpret_cast<DWORD_PTR>(w));
    }
    // A negative editor_row marks an editor that has just been created and has not taken a text
    // yet.
    if (moved || w->editor_row < 0) {
      // The editor takes the edit's text when it opens on a cell; later redraws leave what the
      // operator typed.
      w->editor_row = v.edit_row;
      w->editor_col = v.edit_col;
      EnsureVisible(w, v.edit_row, v.edit_col);
      SetWindowTextW(w->editor, v.edit_text.c_str());
      // After a typed character the caret goes behind it, so the next one follows: "1" then "2"
      // gives "12". Otherwise the whole text is selected and typing replaces it.
      if (g_typed_begin)
        SendMessageW(w->editor, EM_SETSEL, v.edit_text.size(), v.edit_text.size());
      else
        SendMessageW(w->editor, EM_SETSEL, 0, -1);
      g_typed_begin = false;
    }
    PlaceEditor(w);
    HWND focus = GetFocus();
    // Focus moves to the editor only from the grid itself or when the model's focus is here, so an
    // update does not pull it away from another control.
    if (focus == w->hwnd || v.focus) SetFocus(w->editor);
  } else if (w->editor) {
    if (GetFocus() == w->editor) SetFocus(w->hwnd);
    DestroyWindow(w->editor);
    w->editor = nullptr;
    // Back to -1, so that the next editor takes its text even when it opens on the same cell.
    w->editor_row = w->editor_col = -1;
  }
  InvalidateRect(w->hwnd, nullptr, FALSE);
}

// Draws the whole client area into dc, which may be a memory bitmap or a caller's own. Fixed rows
// come first, then scrollable rows from top_row down to the first one below the client area.
void NativeImpl::PaintGrid(Window* w, HDC dc) {
  RECT client;
  GetClientRect(w->hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  const View& v = w->view;
  HGDIOBJ old_font = SelectObject(dc, w->font);
  SetBkMode(dc, TRANSPARENT);
  HPEN line = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
  HGDIOBJ old_pen = SelectObject(dc, line);
  // The open editor counts as the grid's focus, so the current cell keeps its highlight during an
  // edit.
  const bool focused = GetFocus() == w->hwnd || (w->editor && GetFocus() == w->editor);
  const bool enabled = IsWindowEnabled(w->hwnd) != FALSE;
  const int h = RowHeight(w);
  const int fixed_x = FixedWidth(w);
  std::vector<int> rows;
  for (int r = 0; r < std::min(v.fixed_rows, v.grid_rows); ++r) rows.push_back(r);
  for (int r = v.fixed_rows + w->top_row; r < v.grid_rows && RowY(w, r) < client.bottom; ++r)
    rows.push_back(r);
  for (int r : rows) {
    for (int c = 0; c < v.grid_cols; ++c) {
      RECT cell = CellRect(w, r, c);
      // Left edges grow from one scrollable column to the next, so nothing further right in this
      // row can be visible.
      if (cell.left >= client.right) break;
      const bool fixed = r < v.fixed_rows || c < v.fixed_cols;
      if (!fixed && cell.right <= fixed_x) continue;
      // Scrolled cells stay out of the fixed rows and columns.
      const int saved = SaveDC(dc);
      IntersectClipRect(dc, c < v.fixed_cols ? 0 : fixed_x, r < v.fixed_rows ? 0 : v.fixed_rows * h,
                        client.right, client.bottom);
      std::wstring text;
      uint32_t back = fixed ? v.fixed_back : v.normal_back;
      // The background goes in preset to the default colour, which stands unless the handler
      // writes another.
      events_->GridCell(w->tag, r, c, &text, &back);
      const bool current = r == v.cur_row && c == v.cur_col && !fixed;
      HBRUSH brush = CreateSolidBrush(current && focused ? RGB(204, 232, 255) : back);
      FillRect(dc, &cell, brush);
      DeleteObject(brush);
      MoveToEx(dc, cell.left, cell.bottom - 1, nullptr);
      LineTo(dc, cell.right - 1, cell.bottom - 1);
      // LineTo leaves out its end point, so ending at top - 1 draws the right-hand line up to the
      // cell's top pixel.
      LineTo(dc, cell.right - 1, cell.top - 1);
      if (current) {
        RECT frame = cell;
        InflateRect(&frame, -1, -1);
        FrameRect(dc, &frame, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
      }
      RECT text_rect = cell;
      InflateRect(&text_rect, -3, 0);
      SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &text_rect,
                DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
      RestoreDC(dc, saved);
    }
  }
  // A pen still selected into a DC cannot be deleted, so the old one goes back first. The font
  // belongs to the Native's cache and is only deselected.
  SelectObject(dc, old_pen);
  DeleteObject(line);
  SelectObject(dc, old_font);
}

LRESULT NativeImpl::GridProc(Window* w, UINT msg, WPARAM wp, LPARAM lp) {
  HWND h = w->hwnd;
  const View& v = w->view;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT client;
      GetClientRect(h, &client);
      // The picture is composed in memory and copied in one step, so the operator does not see
      // cells being filled one by one. The size is at least 1 by 1 because a zero size would yield
      // a monochrome bitmap.
      HDC mem = CreateCompatibleDC(dc);
      HBITMAP bits = CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right),
                                            std::max<LONG>(1, client.bottom));
      HGDIOBJ old = SelectObject(mem, bits);
      PaintGrid(w, mem);
      BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
      DeleteObject(bits);
      DeleteDC(mem);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintGrid(w, reinterpret_cast<HDC>(wp));
      return 0;
    // Reports the background as erased, since PaintGrid fills it; erasing here as well would
    // flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
      UpdateScrollBars(w);
      PlaceEditor(w);
      return 0;
    case WM_VSCROLL:
    case WM_MOUSEWHEEL: {
      int top = w->top_row;
      const int page = VisibleRows(w);
      if (msg == WM_MOUSEWHEEL) {
        // Multiplying before dividing keeps part of a notch: a delta of 120 scrolls 3 rows and one
        // of 40 scrolls 1. A positive delta, the wheel turned forward, moves towards the top.
        top -= 3 * GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA;
      } else {
        switch (LOWORD(wp)) {
          case SB_LINEUP: --top; break;
          case SB_LINEDOWN: ++top; break;
          case SB_PAGEUP: top -= page; break;
          case SB_PAGEDOWN: top += page; break;
          case SB_THUMBTRACK:
          case SB_THUMBPOSITION: {
            // The position is asked for because the message itself carries only 16 bits of it.
            SCROLLINFO si = {sizeof(si), SIF_TRACKPOS};
            GetScrollInfo(h, SB_VERT, &si);
            top = si.nTrackPos;
            break;
          }
          default: break;
        }
      }
      // The raw value may be out of range: paging up by 10 from row 1 gives -9, which
      // UpdateScrollBars turns into 0.
      w->top_row = top;
      UpdateScrollBars(w);
      PlaceEditor(w);
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case WM_HSCROLL: {
      int left = w->left_px;
      switch (LOWORD(wp)) {
        case SB_LINELEFT: left -= 16; break;
        case SB_LINERIGHT: left += 16; break;
        case SB_PAGELEFT: left -= 64; break;
        case SB_PAGERIGHT: left += 64; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
          SCROLLINFO si = {sizeof(si), SIF_TRACKPOS};
          GetScrollInfo(h, SB_HORZ, &si);
          left = si.nTrackPos;
          break;
        }
        default: break;
      }
      w->left_px = left;
      UpdateScrollBars(w);
      PlaceEditor(w);
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      SetFocus(h);
      int row = -1, col = -1;
      if (HitTest(w, XOf(lp), YOf(lp), &row, &col)) {
        // A click elsewhere closes the open editor (the grid commits it); the click moves the
        // focus cell.
        if (v.editing && (row != v.edit_row || col != v.edit_col)) events_->GridEditorClosed(w->tag);
        // The cell was found before the editor closed, so any scrolling that the closing brings
        // about does not change which cell was clicked.
        events_->GridCellChosen(w->tag, row, col);
      }
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      int row = -1, col = -1;
      if (HitTest(w, XOf(lp), YOf(lp), &row, &col)) {
        std::wstring text;
        uint32_t back = 0;
        events_->GridCell(w->tag, row, col, &text, &back);
        events_->GridBeginEdit(w->tag, row, col, text);
      }
      return 0;
    }
    case WM_KEYDOWN: {
      // GetKeyState knows nothing of a Shift that a scripted key only claims, so the marker bit in
      // lParam counts as well.
      const bool shift = GetKeyState(VK_SHIFT) < 0 || (lp & kShiftBit) != 0;
      switch (wp) {
        case VK_RETURN: events_->KeyDown(w->tag, Key::kEnter, shift); return 0;
        case VK_ESCAPE: events_->KeyDown(w->tag, Key::kEscape, shift); return 0;
        case VK_TAB: events_->KeyDown(w->tag, Key::kTab, shift); return 0;
        case VK_UP: events_->GridCellChosen(w->tag, v.cur_row - 1, v.cur_col); return 0;
        case VK_DOWN: events_->GridCellChosen(w->tag, v.cur_row + 1, v.cur_col); return 0;
        case VK_LEFT:
          if (v.cur_col - 1 >= v.fixed_cols) events_->GridCellChosen(w->tag, v.cur_row, v.cur_col - 1);
          return 0;
        case VK_RIGHT:
          if (v.cur_col + 1 < v.grid_cols) events_->GridCellChosen(w->tag, v.cur_row, v.cur_col + 1);
          return 0;
        case VK_F2: {
          std::wstring text;
          uint32_t back = 0;
          events_->GridCell(w->tag, v.cur_row, v.cur_col, &text, &back);
          events_->GridBeginEdit(w->tag, v.cur_row, v.cur_col, text);
          return 0;
        }
        default: break;
      }
      break;
    }
    case WM_CHAR:
      // Typing on the focus cell begins an edit with what was typed.
      if (wp >= 0x20 && wp != 0x7F && v.cur_row >= 0 && v.cur_col >= 0) {
        // Set before the event, because the update that opens the editor may come during the call.
        g_typed_begin = true;
        events_->GridBeginEdit(w->tag, v.cur_row, v.cur_col,
                               std::wstring(1, static_cast<wchar_t>(wp)));
      }
      return 0;
    case WM_GETDLGCODE:
      // Keeps dialog keyboard handling from taking Tab, Enter, Escape and the arrows before
      // WM_KEYDOWN sees them.
      return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_SETFOCUS:
      if (w->editor) {
        // Mutes the editor's own FocusIn while focus is passed on. The guard ends with this block,
        // so the line after it still reports the focus, once.
        Syncing quiet(this);
        SetFocus(w->editor);
      }
      if (!syncing()) events_->FocusIn(w->tag);
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_COMMAND:
      // Changes made under a Syncing guard are not the operator's typing and are not reported.
      if (w->editor && reinterpret_cast<HWND>(lp) == w->editor && HIWORD(wp) == EN_CHANGE &&
          !syncing()) {
        const int n = GetWindowTextLengthW(w->editor);
        // One extra character holds the terminator, and the count GetWindowTextW returns then
        // trims it: "12.5" needs 5 and ends as 4, and an empty editor gives an empty string.
        std::wstring text(static_cast<size_t>(n) + 1, L'\0');
        text.resize(static_cast<size_t>(std::max(0, GetWindowTextW(w->editor, text.data(), n + 1))));
        events_->GridEditText(w->tag, text);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

// Takes Enter, Escape and Tab from the editor and reports them under the grid's tag; other keys
// edit the text as usual.
LRESULT NativeImpl::GridEditorProc(Window* grid, HWND editor, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_KEYDOWN: {
      const bool shift = GetKeyState(VK_SHIFT) < 0 || (lp & kShiftBit) != 0;
      if (wp == VK_RETURN || wp == VK_ESCAPE || wp == VK_TAB) {
        events_->KeyDown(grid->tag,
                         wp == VK_RETURN ? Key::kEnter : wp == VK_ESCAPE ? Key::kEscape : Key::kTab,
                         shift);
        // Returns without touching the editor again, as the model's answer to the key may already
        // have closed it.
        return 0;
      }
      break;
    }
    case WM_CHAR:
      // The character messages of the keys handled above are swallowed, since a single-line edit
      // control would beep at them.
      if (wp == L'\r' || wp == L'\n' || wp == L'\t' || wp == 0x1B) return 0;
      break;
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS | DefSubclassProc(editor, msg, wp, lp);
    case WM_SETFOCUS: {
      // The control handles the focus first, so its caret exists before the framework hears of it
      // and possibly reacts.
      const LRESULT r = DefSubclassProc(editor, msg, wp, lp);
      if (!syncing()) events_->FocusIn(grid->tag);
      return r;
    }
    default:
      break;
  }
  return DefSubclassProc(editor, msg, wp, lp);
}

}  // namespace orv::ui::native
