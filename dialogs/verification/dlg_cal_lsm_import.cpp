// CDlgCalLsm: importing measured values from a text file into the table's measured columns,
// through the one importer of the measured-value file (calibration/measured_text).
#include <algorithm>

#include "calibration/measured_text.h"
#include "dialogs/common/cor_save.h"
#include "dialogs/common/lang_texts.h"
#include "dialogs/verification/dlg_cal_lsm.h"
#include "hostapi/lang.h"
#include "platform/files.h"
#include "platform/numconv.h"
#include "platform/text_codec.h"

namespace {

// The language table's text of key with %1 the file's line, %2 the table's row, %3 text.
CString LineText(const wchar_t* key, int line, int row, const std::wstring& text = L"") {
  CString message = CLang::Instance()->GetString(key);
  message.Replace(L"%1", std::to_wstring(line).c_str());
  message.Replace(L"%2", std::to_wstring(row).c_str());
  message.Replace(L"%3", text.c_str());
  return message;
}

// At most this many skipped lines are listed one by one.
constexpr int kNotesShown = 10;

// "1, 4, 7" for rows, at most kNotesShown of them and "..." after.
std::wstring RowList(const std::vector<int>& rows) {
  std::wstring list;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i == static_cast<size_t>(kNotesShown)) return list + L", ...";
    if (i > 0) list += L", ";
    list += std::to_wstring(rows[i]);
  }
  return list;
}

// "X of rows 1, 4, 7 and Y of rows 7, 8, 9" (either part alone when the other has no row).
CString AxisRows(const std::vector<int>& x_rows, const std::vector<int>& y_rows) {
  CLang* lang = CLang::Instance();
  CString text = lang->GetString(x_rows.empty()   ? L"IDS_IMPORT_SIGN_ROWS_Y"
                                 : y_rows.empty() ? L"IDS_IMPORT_SIGN_ROWS_X"
                                                  : L"IDS_IMPORT_SIGN_ROWS_XY");
  text.Replace(L"%1", RowList(x_rows.empty() ? y_rows : x_rows).c_str());
  text.Replace(L"%2", RowList(y_rows).c_str());
  return text;
}

// The warning of an import that the sign rule changed: which values took a minus sign, and which
// points on an axis could take none (a device without signs gives those the wrong one when they
// lie below or left of it). Empty when the rule changed nothing.
CString SignRuleWarning(const std::vector<orv::MeasuredValue>& values) {
  std::vector<int> x_signed, y_signed, x_axis, y_axis;
  for (const orv::MeasuredValue& v : values) {
    if (v.x_signed) x_signed.push_back(v.row);
    if (v.y_signed) y_signed.push_back(v.row);
    if (v.x_on_axis) x_axis.push_back(v.row);
    if (v.y_on_axis) y_axis.push_back(v.row);
  }
  if (x_signed.empty() && y_signed.empty()) return CString();
  for (auto* rows : {&x_signed, &y_signed, &x_axis, &y_axis}) std::sort(rows->begin(), rows->end());
  CString warning = CLang::Instance()->GetString(L"IDS_IMPORT_SIGN_RULE");
  warning.Replace(L"%1", AxisRows(x_signed, y_signed));
  // A value whose nominal is 0 lies near 0 and takes no sign: a small negative value given
  // without its sign stays positive.
  if (!x_axis.empty() || !y_axis.empty()) {
    CString check = CLang::Instance()->GetString(L"IDS_IMPORT_SIGN_AXES");
    check.Replace(L"%1", AxisRows(x_axis, y_axis));
    warning += L"\n" + check;
  }
  return warning;
}

}  // namespace

void CDlgCalLsm::OnBnClickedButtonLoadData() {
  CFileDialog dlg(TRUE, nullptr, L"", OFN_FILEMUSTEXIST, L"TXT Files (*.txt)|*.txt|", nullptr, 0,
                  TRUE);
  // The last imported file's folder, else the correction file's.
  const CString folder = orvcali::FolderOf(m_strImportFile.IsEmpty() ? m_strCalFile : m_strImportFile);
  dlg.m_ofn.lpstrInitialDir = folder.GetString();
  if (dlg.DoModal() != IDOK) return;
  m_strImportFile = dlg.GetPathName();
  // Read within the text files' cap; a file that is too large, a FIFO or a device is named with
  // what it is, under the failure.
  std::string bytes;
  orv::Fault why;
  if (!orv::Fs().ReadRegularFile(dlg.GetPathName().str(), orv::kMaxTextFileBytes, &bytes, &why)) {
    AfxMessageBox((orv::ui::LocalText(L"LIT_FILE_OPEN_FAILED", L"文件打开失败") + L"\n" +
                   dlg.GetPathName().str() + L": " + orv::FromUtf8(orv::FaultText(why)))
                      .c_str());
    return;
  }
  // The table's rows below the header, with their nominal points.
  std::vector<orv::NominalRow> rows;
  for (int r = 1; r < m_Grid.GetRowCount(); ++r) {
    const CString nx = m_Grid.GetItemText(r, 1);
    rows.push_back({!nx.IsEmpty(), static_cast<float>(orv::wtof(nx)),
                    static_cast<float>(orv::wtof(m_Grid.GetItemText(r, 2)))});
  }
  const int index = CurrentIndex();
  const orv::MeasuredImport import =
      orv::ImportMeasuredText(bytes, index >= 0 ? PointsOfIndex(index) : 0, rows);
  const orv::MeasuredFault& fault = import.fault;
  if (fault.kind == orv::MeasuredFault::kLineCount) {
    // How many lines the file has and how many the table takes, on a second line.
    const int n = PointsOfIndex(index);
    CString detail = CLang::Instance()->GetString(L"IDS_IMPORT_LINE_COUNT_DETAIL");
    detail.Replace(L"%1", std::to_wstring(fault.count).c_str());
    detail.Replace(L"%2", std::to_wstring(n).c_str());
    detail.Replace(L"%3", std::to_wstring(n * n).c_str());
    detail.Replace(L"%4", std::to_wstring(n * n + 2).c_str());
    AfxMessageBox(CString(orv::ui::LocalText(L"LIT_FILE_LINE_COUNT", L"文件行数不对").c_str()) +
                  L"\n" + detail);
    return;
  }
  if (fault.kind == orv::MeasuredFault::kNotANumber ||
      fault.kind == orv::MeasuredFault::kDecimalComma ||
      fault.kind == orv::MeasuredFault::kOutOfRange) {
    // Nothing is written: a value that is no number never reaches the table.
    AfxMessageBox(LineText(fault.kind == orv::MeasuredFault::kDecimalComma ? L"IDS_IMPORT_DECIMAL_COMMA"
                           : fault.kind == orv::MeasuredFault::kOutOfRange
                               ? L"IDS_IMPORT_OUT_OF_RANGE"
                               : L"IDS_IMPORT_NOT_A_NUMBER",
                           fault.line, fault.row, fault.text));
    return;
  }
  // A table without nominal points (after "new", before the first reset) takes no value: it
  // needs its grid first.
  bool grid = false;
  for (const orv::NominalRow& row : rows) grid = grid || row.present;
  if (!grid) {
    AfxMessageBox(CLang::Instance()->GetString(L"IDS_IMPORT_NO_GRID"), MB_ICONWARNING);
    return;
  }
  ClearFit();
  for (const orv::MeasuredValue& v : import.values) {
    m_Grid.SetItemText(v.row, 3, v.x_text.c_str());
    m_Grid.SetItemText(v.row, 4, v.y_text.c_str());
  }
  if (!import.values.empty()) m_bTableEdited = true;
  if (fault.kind == orv::MeasuredFault::kFieldCount) {
    // The rows before the line at fault keep their new values; no repaint, no success message.
    AfxMessageBox(orv::ui::LocalText(L"LIT_FILE_FIELD_COUNT", L"文件列数不对").c_str());
    return;
  }
  m_Grid.Refresh();
  // Skipped rows beyond the table and rows given twice are told before the success message; a
  // header line without a row number is skipped quietly.
  CString notes;
  int listed = 0;
  for (const orv::MeasuredNote& note : import.notes) {
    if (note.kind == orv::MeasuredNote::kNoRowNumber) continue;
    if (!notes.IsEmpty()) notes += L"\n";
    if (++listed > kNotesShown) {
      notes += L"...";
      break;
    }
    notes += note.kind == orv::MeasuredNote::kBeyondGrid
                 ? LineText(L"IDS_IMPORT_ROW_BEYOND", note.line, note.row,
                            std::to_wstring(rows.size()))
                 : LineText(L"IDS_IMPORT_ROW_AGAIN", note.line, note.row);
  }
  if (!notes.IsEmpty()) AfxMessageBox(notes, MB_ICONWARNING);
  const CString signs = SignRuleWarning(import.values);
  if (!signs.IsEmpty()) AfxMessageBox(signs, MB_ICONWARNING);
  if (import.values.empty()) {
    // Nothing changed: no success.
    AfxMessageBox(CLang::Instance()->GetString(L"IDS_IMPORT_NO_ROW"), MB_ICONWARNING);
    return;
  }
  AfxMessageBox(orv::ui::LocalText(L"LIT_IMPORT_DONE", L"导入成功").c_str());
}
