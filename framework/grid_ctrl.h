// CGridCtrl: the point table (custom control of window class "MFCGridCtrl"). Rows and columns of
// texts with fixed header rows and columns, per-cell background colours, an in-place cell editor
// for the non-fixed cells, select-all, sizing to the contents. Thread-safe like every control;
// the in-place editor is driven by the operator on the window's thread.
#pragma once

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

  // The in-place editor. BeginEdit fails on fixed cells and while the grid is not editable.
  BOOL BeginEdit(int row, int column);
  BOOL IsEditing() const;
  void SetEditText(LPCTSTR text);
  void EndEdit(BOOL commit);

  // Enter commits and Escape cancels the in-place editor.
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  std::unique_ptr<CGridDefaultCell> default_normal_;
  std::unique_ptr<CGridDefaultCell> default_fixed_;
};
