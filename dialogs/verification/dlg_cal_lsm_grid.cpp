// CDlgCalLsm: the point table and the record's stacks: showing a stack, loading a correction
// file, the point-count selection, the nominal grid of "reset" and the area's clamp.
#include "calibration/measured_text.h"
#include "calibration/number_text.h"
#include "dialogs/verification/dlg_cal_lsm.h"
#include "hostapi/lang.h"
#include "resources/resource_ids.h"

namespace {

// The caller's format sets the number of decimals: "%3.05f" turns 12.5 into 12.50000 and "%3.04f"
// into 12.5000.
CString Format4(const wchar_t* format, double value) {
  CString text;
  text.Format(format, value);
  return text;
}

}  // namespace

// A typed coordinate is read by the same rule as a value of the measured-value file: the whole
// text one number (blanks around it allowed), or nothing at all (a cell emptied).
bool CDlgCalLsm::CheckCellText(int row, int column, const CString& text) {
  std::wstring_view typed = text.str();
  while (!typed.empty() && (typed.front() == L' ' || typed.front() == L'\t')) typed.remove_prefix(1);
  while (!typed.empty() && (typed.back() == L' ' || typed.back() == L'\t')) typed.remove_suffix(1);
  if (typed.empty() || orv::ParseNumberText(typed)) {
    // The grid still holds the old text here, so leaving a cell unchanged does not mark the table
    // as edited.
    if (text != m_Grid.GetItemText(row, column)) m_bTableEdited = true;
    return true;
  }
  CLang* lang = CLang::Instance();
  CString message = lang->GetString(orv::HasDecimalComma(typed) ? L"IDS_CELL_DECIMAL_COMMA"
                                                           : L"IDS_CELL_NOT_A_NUMBER");
  message.Replace(L"%1", std::to_wstring(row).c_str());
  message.Replace(L"%2", m_Grid.GetItemText(0, column));
  // The operator's own text goes in last, so a typed "%1" or "%2" is shown as it is and not taken
  // for a placeholder.
  message.Replace(L"%3", std::wstring(typed).c_str());
  CString keeps = lang->GetString(L"IDS_CELL_KEEPS");
  keeps.Replace(L"%1", m_Grid.GetItemText(row, column));
  AfxMessageBox(message + L"\n" + keeps, MB_ICONEXCLAMATION);
  return false;
}

// Scans row by row below the header, so the cell reported is the topmost, then leftmost, empty
// one. Without one, row and column are left untouched.
bool CDlgCalLsm::FirstEmptyCell(int* row, int* column) const {
  CGridCtrl& grid = const_cast<CGridCtrl&>(m_Grid);
  for (int r = 1; r < grid.GetRowCount(); ++r) {
    for (int c = 1; c <= 4; ++c) {
      CString text = grid.GetItemText(r, c);
      text.Trim();
      // A cell of blanks alone counts as empty, the same as in CheckCellText.
      if (!text.IsEmpty()) continue;
      *row = r;
      *column = c;
      return true;
    }
  }
  return false;
}

void CDlgCalLsm::SetGridHeader() {
  CLang* lang = CLang::Instance();
  m_Grid.SetEditable(TRUE);
  m_Grid.SetRowCount(1);
  m_Grid.SetFixedRowCount(1);
  m_Grid.SetColumnCount(5);
  m_Grid.SetFixedColumnCount(1);
  m_Grid.SetItemText(0, 0, lang->GetString(L"IDS_CALIB_NO"));
  m_Grid.SetItemText(0, 1, lang->GetString(L"IDS_CALIB_XV-CALI"));
  m_Grid.SetItemText(0, 2, lang->GetString(L"IDS_CALIB_YV-CALI"));
  m_Grid.SetItemText(0, 3, lang->GetString(L"IDS_CALIB_XV-REAL"));
  m_Grid.SetItemText(0, 4, lang->GetString(L"IDS_CALIB_YV-REAL"));
}

// Old rows are removed before the new ones are inserted, so nothing of the previous stack remains.
// Point k - 1 of the stack goes to the row numbered k.
void CDlgCalLsm::FillGridRows(const tagStack& stk, int rows, const wchar_t* format) {
  m_Grid.SetEditable(TRUE);
  m_Grid.SetRowCount(rows + 1);
  m_Grid.DeleteNonFixedRows();
  for (int k = 1; k <= rows; ++k) {
    CString number;
    number.Format(L"%d", k);
    const int row = m_Grid.InsertRow(number);
    // With 9 rows and 7 points, rows 8 and 9 show their number alone, and FirstEmptyCell finds
    // them.
    if (static_cast<int>(stk.Points.size()) < k) continue;  // a row without its point stays empty
    const tagCalPoint& p = stk.Points[k - 1];
    m_Grid.SetItemText(row, 1, Format4(format, p.xNominal));
    m_Grid.SetItemText(row, 2, Format4(format, p.yNominal));
    m_Grid.SetItemText(row, 3, Format4(format, p.xMeasured));
    m_Grid.SetItemText(row, 4, Format4(format, p.yMeasured));
  }
}

// The row count comes from the stack's order, not from its points: order 3 gives nine numbered
// rows even when no point is stored.
void CDlgCalLsm::SetGridData(const tagStack& stk) {
  ClearFit();
  FillGridRows(stk, stk.order * stk.order, L"%3.05f");
  m_Grid.AutoSize();
  Invalidate();
}

void CDlgCalLsm::SetData(CString path) {
  const int i =
      orvcali::ShowCorFileData(this, m_pMarkMgr, path, m_LmcPar, m_cmbPointCount, m_nScaleLines);
  // Index 0 is the 3 x 3 grid, which has its own figure; a higher index uses the correction
  // points. SetCtlStatus applies the same split.
  GetDlgItem(IDC_MARK_MCAL)->EnableWindow(i > 0);
  GetDlgItem(IDC_MARK_CAL)->EnableWindow(i == 0);
  SetGridData(Rec().Stacks[i]);
  m_bTableEdited = false;
  m_nShownIndex = i;
  // The table shows the stack as the file stores it, which is not what was typed for a round
  // marked through a correction: the result line says so.
  const tagStack& shown = Rec().Stacks[i];
  if (!shown.Points.empty()) {
    CLang* lang = CLang::Instance();
    SetDlgItemText(IDC_FIT_RESULT, lang->GetString(L"IDS_TABLE_AS_STORED") + L"\n" +
                                       lang->GetString(L"IDS_TABLE_AS_STORED_HINT"));
  }
}

// SetCurSel sends no CBN_SELCHANGE, so the table, the marking buttons and m_nShownIndex stay as
// they were.
void CDlgCalLsm::SetCalOrder(int n) {
  m_cmbPointCount.SetCurSel(IndexOfPoints(n));
}

// The slot follows the record's order, not the combo box, so Rec().order must be right before the
// call.
void CDlgCalLsm::setCurrentStackData(tagStack stk) {
  Rec().Stacks[IndexOfPoints(Rec().order)] = stk;
}

void CDlgCalLsm::OnCbnSelchangeCmbPntcount() {
  UpdateData(TRUE);
  // The table is about to show the selected stack's stored points: values typed or imported
  // and not saved are not dropped without a word.
  if (m_bTableEdited) {
    CLang* lang = CLang::Instance();
    if (MessageBox(lang->GetString(L"IDS_TABLE_UNSAVED") + L"\n" +
                       lang->GetString(L"IDS_TABLE_UNSAVED_QUESTION"),
                   nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES) {
      // The combo box has already changed when this handler runs, so the old entry comes from
      // m_nShownIndex. Setting it back raises no second notification.
      m_cmbPointCount.SetCurSel(m_nShownIndex);
      return;
    }
  }
  m_bTableEdited = false;
  const int i = CurrentIndex();
  m_nShownIndex = i;
  GetDlgItem(IDC_MARK_MCAL)->EnableWindow(i > 0);
  GetDlgItem(IDC_MARK_CAL)->EnableWindow(i == 0);
  // Without a selection both point buttons are now grey and the table keeps its rows.
  if (i < 0) return;
  ClearFit();
  const tagStack stack = Rec().Stacks[i];
  // The rows follow the stored points here, so a stack without points leaves no numbered rows,
  // unlike SetGridData.
  FillGridRows(stack, static_cast<int>(stack.Points.size()), L"%3.04f");
  m_Grid.Refresh();
}

// Empties the selected stack in the record and writes the new nominal grid to the table alone. The
// exchange comes first because the grid is built from ValSize; if it fails, nothing is changed.
void CDlgCalLsm::OnBnClickedReset() {
  if (!UpdateData(TRUE)) return;
  CLang* lang = CLang::Instance();
  if (MessageBox(lang->GetString(L"IDC_CHECKRESET_CONTENT"), lang->GetString(L"IDC_RESET_PROMPT"),
                 MB_YESNO | MB_ICONSTOP) != IDYES) {
    return;
  }
  int i = CurrentIndex();
  // No selection is treated as the 3 x 3 grid, while m_nShownIndex below still records -1.
  if (i < 0) i = 0;
  const int n = PointsOfIndex(i);
  Rec().Stacks[i].Points.clear();
  ClearFit();
  m_bTableEdited = false;
  m_nShownIndex = CurrentIndex();
  const std::vector<tagCalPoint> grid = orv::ResetGrid(n, Rec().ValSize);
  m_Grid.SetEditable(TRUE);
  // For 9 x 9 this is 82 rows: the header and 81 points.
  m_Grid.SetRowCount(n * n + 1);
  m_Grid.DeleteNonFixedRows();
  for (int k = 1; k <= n * n; ++k) {
    CString number;
    number.Format(L"%d", k);
    const int row = m_Grid.InsertRow(number);
    const tagCalPoint& p = grid[k - 1];
    m_Grid.SetItemText(row, 1, Format4(L"%3.04f", p.xNominal));
    m_Grid.SetItemText(row, 2, Format4(L"%3.04f", p.yNominal));
    m_Grid.SetItemText(row, 3, Format4(L"%3.04f", p.xMeasured));
    m_Grid.SetItemText(row, 4, Format4(L"%3.04f", p.yMeasured));
  }
  m_Grid.AutoSize();
  Invalidate();
}

void CDlgCalLsm::OnEnKillfocusCalibSize() {
  // DDX_Text stores the number before the range check rejects it, so ValSize can hold the value
  // out of range here. With a field of 120, a typed 150 becomes 120.0 and a typed 5 becomes 20.0.
  if (UpdateData(TRUE)) return;
  if (Rec().ValSize < 20.0) {
    Rec().ValSize = 20.0;
  } else if (Rec().ValSize > m_dFieldSize) {
    Rec().ValSize = m_dFieldSize;
  }
  // Also runs when ValSize is in range and another field failed the exchange; the box then shows
  // the same value with one decimal.
  SetDlgItemText(IDC_CALIB_SIZE, Format4(L"%0.1f", Rec().ValSize));
}
