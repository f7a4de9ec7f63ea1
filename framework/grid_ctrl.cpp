// The grid control over its shared state.
#include "framework/grid_ctrl.h"

#include <algorithm>

#include "framework/dialog.h"
#include "framework/front_end_spi.h"
#include "framework/internal.h"
#include "framework/message_queue.h"

using orv::ui::ChangeState;
using orv::ui::GridCell;
using orv::ui::GridData;
using orv::ui::WindowState;

namespace {

// Creates the grid data on first use, so callers inside ChangeState may write to a state that has
// none yet. It takes no lock itself: the caller must hold the window's.
GridData& Grid(WindowState& s) {
  if (!s.grid) s.grid = std::make_unique<GridData>();
  return *s.grid;
}

// Runs f on the grid data under the window's lock, or returns def when there is no state, the
// window is destroyed or it has no grid data. The mutex is not recursive, so f must not call
// ChangeState or another reader on the same window.
template <typename T, typename F>
T ReadGrid(const std::shared_ptr<WindowState>& s, T def, F f) {
  if (!s) return def;
  std::lock_guard<std::mutex> lock(s->mu);
  if (s->destroyed || !s->grid) return def;
  return f(*s->grid);
}

// Checks the column against g.cols alone, which is enough only while every row holds exactly
// g.cols cells. Code that resizes rows or columns has to keep that true.
bool InGrid(const GridData& g, int row, int col) {
  return row >= 0 && row < static_cast<int>(g.rows.size()) && col >= 0 && col < g.cols;
}

void ResizeRows(GridData& g, int rows) {
  if (rows < 0) rows = 0;
  // New rows are created with g.cols cells, which keeps the table rectangular for InGrid;
  // surviving rows keep their cells.
  g.rows.resize(rows, std::vector<GridCell>(g.cols));
  g.row_heights.resize(rows, 0);
  g.fixed_rows = std::min(g.fixed_rows, rows);
  // An editor on a row that is cut off closes without a commit, since its cell is gone.
  if (g.editing && g.edit_row >= rows) g.editing = false;
}

void ResizeCols(GridData& g, int cols) {
  if (cols < 0) cols = 0;
  g.cols = cols;
  // Widening adds empty cells at the right of each row, and narrowing drops the texts there.
  for (auto& row : g.rows) row.resize(cols);
  g.col_widths.resize(cols, 0);
  g.fixed_cols = std::min(g.fixed_cols, cols);
  if (g.editing && g.edit_col >= cols) g.editing = false;
}

// Sizes columns to their widest text and rows to the font's height, as the grid's auto-size does.
void SizeColumns(WindowState& s) {
  // Runs under the window's lock, so a front end's TextWidth must not read or change this window's
  // state through calls that lock it. With units.x of 6 the padding is 12: an empty column becomes
  // 12 pixels wide, and one whose widest text measures 40 becomes 52. Header cells count as well.
  GridData& g = Grid(s);
  orv::ui::BaseUnits units{s.unit_x, s.unit_y};
  orv::ui::FrontEnd& fe = orv::ui::CurrentFrontEnd();
  const int padding = 2 * units.x;
  g.col_widths.assign(g.cols, padding);
  for (const auto& row : g.rows) {
    for (int c = 0; c < g.cols; ++c) {
      if (row[c].text.empty()) continue;
      int w = fe.TextWidth(row[c].text, units) + padding;
      if (w > g.col_widths[c]) g.col_widths[c] = w;
    }
  }
}

// Gives all rows one height whatever their texts: with unit_y of 13 it is 17 pixels. InsertRow
// uses the same sum for a new row.
void SizeRows(WindowState& s) {
  GridData& g = Grid(s);
  g.row_heights.assign(g.rows.size(), s.unit_y + 4);
}

}  // namespace

// The colour belongs to the grid's shared state, not to this object, so it shows on all cells of
// this kind that have no colour of their own.
void CGridDefaultCell::SetBackClr(COLORREF color) {
  ChangeState(state_.get(), [&](WindowState& s) {
    (fixed_ ? Grid(s).fixed_back : Grid(s).normal_back) = color;
    return true;
  });
}

COLORREF CGridDefaultCell::GetBackClr() const {
  return ReadGrid(state_, COLORREF(0),
                  [&](GridData& g) { return fixed_ ? g.fixed_back : g.normal_back; });
}

CGridCtrl::CGridCtrl() {
  // A grid not yet bound to a dialog's control keeps its own state, so it can be filled alone.
  auto state = std::make_shared<WindowState>();
  state->kind = orv::ui::WindowKind::kGrid;
  state->grid = std::make_unique<GridData>();
  state->queue = orv::ui::ThreadQueue::Current();
  Attach(state, true);
}

CGridCtrl::~CGridCtrl() = default;

void CGridCtrl::SetEditable(BOOL editable) {
  ChangeState(Live(), [&](WindowState& s) {
    Grid(s).editable = editable != FALSE;
    // Switching editing off drops an open editor's text without asking the edit check.
    if (!editable) Grid(s).editing = false;
    return true;
  });
}

BOOL CGridCtrl::IsEditable() const {
  return ReadGrid(state_, FALSE, [](GridData& g) { return g.editable ? TRUE : FALSE; });
}

BOOL CGridCtrl::SetRowCount(int rows) {
  if (rows < 0) return FALSE;
  ChangeState(Live(), [&](WindowState& s) {
    ResizeRows(Grid(s), rows);
    return true;
  });
  // ChangeState reports nothing back, so the result only tells whether there is a live window.
  return Live() ? TRUE : FALSE;
}

BOOL CGridCtrl::SetColumnCount(int columns) {
  if (columns < 0) return FALSE;
  ChangeState(Live(), [&](WindowState& s) {
    ResizeCols(Grid(s), columns);
    return true;
  });
  return Live() ? TRUE : FALSE;
}

int CGridCtrl::GetRowCount() const {
  return ReadGrid(state_, 0, [](GridData& g) { return static_cast<int>(g.rows.size()); });
}

int CGridCtrl::GetColumnCount() const {
  return ReadGrid(state_, 0, [](GridData& g) { return g.cols; });
}

BOOL CGridCtrl::SetFixedRowCount(int rows) {
  if (rows < 0) return FALSE;
  ChangeState(Live(), [&](WindowState& s) {
    GridData& g = Grid(s);
    // Asking for more header rows than there are grows the grid instead of failing: with 2 rows, a
    // count of 3 gives 3 rows, all fixed.
    if (static_cast<int>(g.rows.size()) < rows) ResizeRows(g, rows);
    g.fixed_rows = rows;
    return true;
  });
  return Live() ? TRUE : FALSE;
}

BOOL CGridCtrl::SetFixedColumnCount(int columns) {
  if (columns < 0) return FALSE;
  ChangeState(Live(), [&](WindowState& s) {
    GridData& g = Grid(s);
    if (g.cols < columns) ResizeCols(g, columns);
    g.fixed_cols = columns;
    return true;
  });
  return Live() ? TRUE : FALSE;
}

int CGridCtrl::GetFixedRowCount() const {
  return ReadGrid(state_, 0, [](GridData& g) { return g.fixed_rows; });
}

int CGridCtrl::GetFixedColumnCount() const {
  return ReadGrid(state_, 0, [](GridData& g) { return g.fixed_cols; });
}

BOOL CGridCtrl::SetItemText(int row, int column, LPCTSTR text) {
  BOOL ok = FALSE;
  ChangeState(Live(), [&](WindowState& s) {
    GridData& g = Grid(s);
    // Returning false from the change tells ChangeState that nothing changed, so the front end is
    // not notified.
    if (!InGrid(g, row, column)) return false;
    // Only the stored text changes. An editor open on this cell keeps its own copy in edit_text,
    // and committing it replaces what is set here.
    g.rows[row][column].text = text ? text : L"";
    ok = TRUE;
    return true;
  });
  return ok;
}

CString CGridCtrl::GetItemText(int row, int column) const {
  return ReadGrid(state_, CString(), [&](GridData& g) {
    return InGrid(g, row, column) ? CString(g.rows[row][column].text) : CString();
  });
}

BOOL CGridCtrl::SetItemBkColour(int row, int column, COLORREF color) {
  BOOL ok = FALSE;
  ChangeState(Live(), [&](WindowState& s) {
    GridData& g = Grid(s);
    if (!InGrid(g, row, column)) return false;
    g.rows[row][column].back = color;
    ok = TRUE;
    return true;
  });
  return ok;
}

COLORREF CGridCtrl::GetItemBkColour(int row, int column) const {
  return ReadGrid(state_, CLR_DEFAULT, [&](GridData& g) {
    if (!InGrid(g, row, column)) return CLR_DEFAULT;
    COLORREF c = g.rows[row][column].back;
    // The cell's own colour wins; CLR_DEFAULT means it has none and follows the defaults. With one
    // fixed row and one fixed column, (0,3) and (3,0) then take fixed_back and (3,3) takes
    // normal_back.
    if (c != CLR_DEFAULT) return c;
    return row < g.fixed_rows || column < g.fixed_cols ? g.fixed_back : g.normal_back;
  });
}

// The grid owns the returned object and replaces it on the next call for the same kind, so callers
// must not keep the pointer. Replacing it loses nothing, because the colours live in the shared
// state. A cell counts as fixed when either argument is set.
CGridDefaultCell* CGridCtrl::GetDefaultCell(BOOL fixed_row, BOOL fixed_column) {
  bool fixed = fixed_row || fixed_column;
  auto& slot = fixed ? default_fixed_ : default_normal_;
  slot = std::make_unique<CGridDefaultCell>(state_, fixed);
  return slot.get();
}

int CGridCtrl::InsertRow(LPCTSTR heading, int row) {
  int result = -1;
  ChangeState(Live(), [&](WindowState& s) {
    GridData& g = Grid(s);
    // The heading goes into cells[0], so a grid without columns gets one first.
    if (g.cols < 1) ResizeCols(g, 1);
    int n = static_cast<int>(g.rows.size());
    // A negative row or one past the end appends: with 5 rows, -1 and 9 both give 5, while 2 stays
    // 2.
    int at = row < 0 || row > n ? n : row;
    std::vector<GridCell> cells(g.cols);
    cells[0].text = heading ? heading : L"";
    g.rows.insert(g.rows.begin() + at, std::move(cells));
    g.row_heights.insert(g.row_heights.begin() + at, s.unit_y + 4);
    // The open editor moves along with its row: editing row 3 while a row goes in at 2 continues
    // on row 4.
    if (g.editing && g.edit_row >= at) ++g.edit_row;
    result = at;
    return true;
  });
  return result;
}

BOOL CGridCtrl::DeleteRow(int row) {
  BOOL ok = FALSE;
  ChangeState(Live(), [&](WindowState& s) {
    GridData& g = Grid(s);
    if (row < 0 || row >= static_cast<int>(g.rows.size())) return false;
    g.rows.erase(g.rows.begin() + row);
    g.row_heights.erase(g.row_heights.begin() + row);
    // Without this the first row below the headers would become a header when a header row is
    // deleted.
    if (row < g.fixed_rows) --g.fixed_rows;
    if (g.editing && g.edit_row == row) g.editing = false;
    ok = TRUE;
    return true;
  });
  return ok;
}

void CGridCtrl::DeleteNonFixedRows() {
  ChangeState(Live(), [&](WindowState& s) {
    GridData& g = Grid(s);
    // The headers are the first rows, so cutting the table to fixed_rows keeps just them: 10 rows
    // with 1 fixed become 1.
    ResizeRows(g, std::min<int>(g.fixed_rows, static_cast<int>(g.rows.size())));
    g.all_selected = false;
    return true;
  });
}

BOOL CGridCtrl::DeleteAllItems() {
  ChangeState(Live(), [&](WindowState& s) {
    GridData& g = Grid(s);
    g.rows.clear();
    g.row_heights.clear();
    // The columns go too, so the counts must be set again before SetItemText can succeed.
    g.cols = 0;
    g.col_widths.clear();
    g.fixed_rows = g.fixed_cols = 0;
    g.editing = false;
    g.all_selected = false;
    return true;
  });
  return Live() ? TRUE : FALSE;
}

void CGridCtrl::AutoSize() {
  // Both sizes change in one ChangeState call, so the front end is notified once.
  ChangeState(Live(), [](WindowState& s) {
    SizeColumns(s);
    SizeRows(s);
    return true;
  });
}

void CGridCtrl::AutoSizeColumns() {
  ChangeState(Live(), [](WindowState& s) {
    SizeColumns(s);
    return true;
  });
}

void CGridCtrl::AutoSizeRows() {
  ChangeState(Live(), [](WindowState& s) {
    SizeRows(s);
    return true;
  });
}

int CGridCtrl::GetColumnWidth(int column) const {
  return ReadGrid(state_, 0, [&](GridData& g) {
    // Zero means either a column outside the grid or one that has not been sized yet.
    return column >= 0 && column < static_cast<int>(g.col_widths.size()) ? g.col_widths[column] : 0;
  });
}

int CGridCtrl::GetRowHeight(int row) const {
  return ReadGrid(state_, 0, [&](GridData& g) {
    return row >= 0 && row < static_cast<int>(g.row_heights.size()) ? g.row_heights[row] : 0;
  });
}

void CGridCtrl::SelectAllCells() {
  ChangeState(Live(), [](WindowState& s) {
    Grid(s).all_selected = true;
    return true;
  });
}

BOOL CGridCtrl::IsAllSelected() const {
  return ReadGrid(state_, FALSE, [](GridData& g) { return g.all_selected ? TRUE : FALSE; });
}

void CGridCtrl::EnsureVisible(int row, int column) {
  // Only records the wish in the state, without checking the cell, so a reader of ensure_row and
  // ensure_col must allow for positions outside the grid.
  ChangeState(Live(), [&](WindowState& s) {
    Grid(s).ensure_row = row;
    Grid(s).ensure_col = column;
    return true;
  });
}

void CGridCtrl::Refresh() {
  Invalidate(TRUE);
}

BOOL CGridCtrl::BeginEdit(int row, int column) {
  BOOL ok = FALSE;
  ChangeState(Live(), [&](WindowState& s) {
    GridData& g = Grid(s);
    if (!s.enabled || !orv::ui::EditableCell(g, row, column)) return false;
    g.editing = true;
    // An editor already open on another cell is taken over without a commit, which is why
    // WindowProc calls EndEdit before it begins the next edit.
    g.edit_row = g.cur_row = row;
    g.edit_col = g.cur_col = column;
    // The editor works on a copy; the cell's text stays as it was until EndEdit commits.
    g.edit_text = g.rows[row][column].text;
    ok = TRUE;
    return true;
  });
  return ok;
}

BOOL CGridCtrl::IsEditing() const {
  return ReadGrid(state_, FALSE, [](GridData& g) { return g.editing ? TRUE : FALSE; });
}

void CGridCtrl::SetEditText(LPCTSTR text) {
  ChangeState(Live(), [&](WindowState& s) {
    GridData& g = Grid(s);
    if (!g.editing) return false;
    g.edit_text = text ? text : L"";
    return true;
  });
}

void CGridCtrl::SetEditCheck(EditCheck check) {
  check_ = std::move(check);
}

// Works in three stages: copy the edit under the lock, run the check with the lock released, then
// commit under the lock again. The check may show a message box and read the grid, which would
// deadlock if the lock were still held.
BOOL CGridCtrl::EndEdit(BOOL commit) {
  int row = -1, column = -1;
  std::wstring text;
  const bool editing = ReadGrid(state_, false, [&](GridData& g) {
    row = g.edit_row;
    column = g.edit_col;
    text = g.edit_text;
    return g.editing;
  });
  // Having nothing to end counts as success, so WindowProc can call this on any loss of focus.
  if (!editing) return TRUE;
  if (commit && check_) {
    // A second end of the same edit while the check asks the operator (a focus change taken
    // from the message loop of its box) waits for the answer to the first.
    if (checking_) return FALSE;
    checking_ = true;
    const bool taken = check_(row, column, CString(text.c_str()));
    checking_ = false;
    if (!taken) {
      // The editing flag stays set and the focus cell returns to the refused cell. Counting
      // verdicts lets a reader tell two refusals in a row apart, which edit_refused alone cannot
      // show.
      ChangeState(Live(), [&](WindowState& s) {
        GridData& g = Grid(s);
        g.cur_row = row;
        g.cur_col = column;
        ++g.edit_verdicts;
        g.edit_refused = true;
        return true;
      });
      return FALSE;
    }
  }
  ChangeState(Live(), [&](WindowState& s) {
    GridData& g = Grid(s);
    // The lock was free during the check, so the editor may have closed meanwhile. The position is
    // also read afresh, which follows a row shift made by InsertRow.
    if (!g.editing) return false;
    if (commit && InGrid(g, g.edit_row, g.edit_col))
      g.rows[g.edit_row][g.edit_col].text = g.edit_text;
    g.editing = false;
    // A cancel is no verdict, so it leaves the count and edit_refused alone.
    if (commit) {
      ++g.edit_verdicts;
      g.edit_refused = false;
    }
    return true;
  });
  return TRUE;
}

BOOL CGridCtrl::SetItemReadOnly(int row, int column, BOOL read_only) {
  BOOL ok = FALSE;
  ChangeState(Live(), [&](WindowState& s) {
    GridData& g = Grid(s);
    if (!InGrid(g, row, column)) return false;
    g.rows[row][column].read_only = read_only != FALSE;
    // Locking the cell being edited closes its editor and discards the typed text.
    if (read_only && g.editing && g.edit_row == row && g.edit_col == column) g.editing = false;
    ok = TRUE;
    return true;
  });
  return ok;
}

void CGridCtrl::SetTabColumns(std::vector<int> columns) {
  ChangeState(Live(), [&](WindowState& s) {
    Grid(s).tab_cols = std::move(columns);
    return true;
  });
}

BOOL CGridCtrl::SetFocusCell(int row, int column) {
  BOOL ok = FALSE;
  ChangeState(Live(), [&](WindowState& s) {
    GridData& g = Grid(s);
    // The pair (-1, -1) clears the focus cell and skips the editable test.
    if (row == -1 && column == -1) {
      ok = TRUE;
    } else if (!orv::ui::EditableCell(g, row, column)) {
      return false;
    }
    // Already there: this succeeds, but returns false to spare the front end a needless update.
    if (g.cur_row == row && g.cur_col == column) {
      ok = TRUE;
      return false;
    }
    g.cur_row = row;
    g.cur_col = column;
    ok = TRUE;
    return true;
  });
  return ok;
}

void CGridCtrl::GetFocusCell(int* row, int* column) const {
  std::pair<int, int> cell = ReadGrid(state_, std::pair<int, int>(-1, -1), [](GridData& g) {
    // Removing rows or columns leaves cur_row and cur_col untouched, so a position that no longer
    // exists is reported here as none.
    const bool valid = InGrid(g, g.cur_row, g.cur_col);
    return valid ? std::pair<int, int>(g.cur_row, g.cur_col) : std::pair<int, int>(-1, -1);
  });
  if (row) *row = cell.first;
  if (column) *column = cell.second;
}

bool CGridCtrl::NextEditableCell(int* row, int* column, bool forward) const {
  return ReadGrid(state_, false, [&](GridData& g) {
    const int rows = static_cast<int>(g.rows.size());
    // Also rules out a grid with no columns, so the divisions by g.cols below are sound.
    if (!g.editable || g.fixed_rows >= rows || g.fixed_cols >= g.cols) return false;
    // Cells are numbered row * cols + column. With 4 rows, 3 columns and one fixed row and column,
    // first is 4 and last is 11. Going forward from (1,2), number 5, the search passes 6, the
    // header cell (2,0), and tries 7, which is (2,1).
    const int first = g.fixed_rows * g.cols + g.fixed_cols;
    const int last = (rows - 1) * g.cols + g.cols - 1;
    // Cells in reading order; a position outside the grid starts before the first (after the
    // last) one.
    int at = InGrid(g, *row, *column) ? *row * g.cols + *column : forward ? first - 1 : last + 1;
    for (at += forward ? 1 : -1; at >= first && at <= last; at += forward ? 1 : -1) {
      if (!orv::ui::EditableCell(g, at / g.cols, at % g.cols)) continue;
      if (!orv::ui::TabColumn(g, at % g.cols)) continue;
      *row = at / g.cols;
      *column = at % g.cols;
      return true;
    }
    // The caller's row and column are left unchanged when no cell is found.
    return false;
  });
}

void CGridCtrl::LeaveTable(bool forward) {
  WindowState* s = Live();
  WindowState* dialog = s ? s->TopLevel() : nullptr;
  // Does nothing when the top-level window is missing or is not a CDialog.
  auto* d = dialog ? dynamic_cast<CDialog*>(dialog->wnd) : nullptr;
  if (!d) return;
  if (forward)
    d->NextDlgCtrl();
  else
    d->PrevDlgCtrl();
}

LRESULT CGridCtrl::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_KEYDOWN &&
      (wparam == VK_RETURN || wparam == VK_TAB || wparam == VK_ESCAPE)) {
    // Remembered before EndEdit closes the editor, because Tab later opens a new one only if one
    // was open.
    const bool editing = IsEditing() != FALSE;
    if (wparam == VK_ESCAPE) {
      if (editing) EndEdit(FALSE);
      // Escape stops here even without an open editor, so it does not reach the base class.
      return 0;
    }
    if (editing && !EndEdit(TRUE)) return 0;  // refused: the editor stays on its cell
    int row = -1, column = -1;
    GetFocusCell(&row, &column);
    if (wparam == VK_RETURN) {
      // Down a row in the same column, staying on the last row.
      if (row >= 0 && row + 1 < GetRowCount()) SetFocusCell(row + 1, column);
      return 0;
    }
    const bool forward = (lparam & orv::ui::kKeyShift) == 0;
    // Ctrl skips the search; otherwise a successful search has already moved row and column to the
    // target cell.
    if ((lparam & orv::ui::kKeyCtrl) != 0 || !NextEditableCell(&row, &column, forward)) {
      LeaveTable(forward);
      return 0;
    }
    if (editing) {
      BeginEdit(row, column);
    } else {
      SetFocusCell(row, column);
    }
    EnsureVisible(row, column);
    return 0;
  }
  // With no editor open, or once the text is taken, the message goes on to the base class.
  if (message == WM_KILLFOCUS && !EndEdit(TRUE)) {
    // The text typed is refused: the cell keeps the focus.
    SetFocus();
    return 0;
  }
  if (message == orv::ui::kMsgEndEdit) {
    // The front end has closed its editor, but a refused text leaves the edit open in the state,
    // so the focus is brought back to the grid.
    if (!EndEdit(TRUE)) SetFocus();
    return 0;
  }
  return CWnd::WindowProc(message, wparam, lparam);
}
