// CGridCtrl: the point table (custom control of window class "MFCGridCtrl"). Rows and columns of
// texts with fixed header rows and columns, per-cell background colours, an in-place cell editor
// for the non-fixed cells, select-all, sizing to the contents. Thread-safe like every control;
// the in-place editor is driven by the operator on the window's thread.
#pragma once

#include <functional>
#include <vector>

#include "framework/framework_api.h"
#include "framework/wnd.h"

// The default look of one kind of cell (fixed or not), as GetDefaultCell gives it.
class ORV_FRAMEWORK_API CGridDefaultCell {
 public:
  CGridDefaultCell(std::shared_ptr<orv::ui::WindowState> state, bool fixed)
      : state_(std::move(state)), fixed_(fixed) {}
  void SetBackClr(COLORREF color);
  COLORREF GetBackClr() const;

 private:
  std::shared_ptr<orv::ui::WindowState> state_;
  bool fixed_;
};

class ORV_FRAMEWORK_API CGridCtrl : public CWnd {
 public:
  CGridCtrl();
  ~CGridCtrl() override;

  void SetEditable(BOOL editable = TRUE);
  BOOL IsEditable() const;

  BOOL SetRowCount(int rows);  // keeps existing rows' texts; new rows are empty
  BOOL SetColumnCount(int columns);
  int GetRowCount() const;
  int GetColumnCount() const;
  BOOL SetFixedRowCount(int rows);
  BOOL SetFixedColumnCount(int columns);
  int GetFixedRowCount() const;
  int GetFixedColumnCount() const;

  BOOL SetItemText(int row, int column, LPCTSTR text);  // FALSE outside the grid
  CString GetItemText(int row, int column) const;       // empty outside the grid
  BOOL SetItemBkColour(int row, int column, COLORREF color = CLR_DEFAULT);
  COLORREF GetItemBkColour(int row, int column) const;  // the effective colour
  CGridDefaultCell* GetDefaultCell(BOOL fixed_row, BOOL fixed_column);

  // Appends (row -1) or inserts a row whose first cell holds heading; returns its index.
  int InsertRow(LPCTSTR heading, int row = -1);
  BOOL DeleteRow(int row);
  void DeleteNonFixedRows();
  BOOL DeleteAllItems();

  void AutoSize();
  void AutoSizeColumns();
  void AutoSizeRows();
  int GetColumnWidth(int column) const;
  int GetRowHeight(int row) const;

  void SelectAllCells();
  void OnEditSelectAll() { SelectAllCells(); }
  BOOL IsAllSelected() const;
  void EnsureVisible(int row, int column);
  // Repaints the grid (after many changes).
  void Refresh();

  // The in-place editor. BeginEdit fails on fixed cells and while the grid is not editable; it
  // makes the cell the focus cell.
  BOOL BeginEdit(int row, int column);
  BOOL IsEditing() const;
  void SetEditText(LPCTSTR text);
  // Ends the edit; a commit first asks the edit check. FALSE when the check refused the text:
  // the cell keeps its old text and the editor stays open on it with the text typed.
  BOOL EndEdit(BOOL commit);

  // Decides, on the grid's thread, whether the text typed into a cell may replace its text; it
  // tells the operator why when it refuses. Without one every text is taken.
  using EditCheck = std::function<bool(int row, int column, const CString& text)>;
  void SetEditCheck(EditCheck check);

  // A cell shown but not editable (a computed column); Tab and the focus cell pass it by.
  BOOL SetItemReadOnly(int row, int column, BOOL read_only = TRUE);
  // The columns Tab and Shift+Tab go through, the cells the operator types into; the others
  // stay editable by a click. A click on a row's number lands on the row's first of them.
  // Empty (the default): every editable cell.
  void SetTabColumns(std::vector<int> columns);

  // The focus cell: where typing begins an edit. Only an editable cell can be it; FALSE for any
  // other. Row and column are -1 while there is none.
  BOOL SetFocusCell(int row, int column);
  void GetFocusCell(int* row, int* column) const;

  // The keyboard, on the grid's thread: Enter commits the editor and moves down a row; Tab and
  // Shift+Tab commit it and edit the next or previous cell of the Tab columns, or move the focus
  // cell when no editor is open, and leave the table past its last (first) one; Ctrl+Tab and
  // Ctrl+Shift+Tab commit and leave the table at once; Escape cancels the editor. Losing the
  // focus commits the editor, and a refused text keeps the focus.
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  // The editable cell after (forward) or before the given one in reading order; false for none.
  bool NextEditableCell(int* row, int* column, bool forward) const;
  void LeaveTable(bool forward);

  EditCheck check_;
  bool checking_ = false;  // the check runs (it may pump messages while it asks the operator)
  std::unique_ptr<CGridDefaultCell> default_normal_;
  std::unique_ptr<CGridDefaultCell> default_fixed_;
};
