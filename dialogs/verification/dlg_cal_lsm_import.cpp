// CDlgCalLsm: importing measured values from a text file into the table's measured columns,
// through the one importer of the measured-value file (calibration/measured_text).
#include "calibration/measured_text.h"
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

}  // namespace

void CDlgCalLsm::OnBnClickedButtonLoadData() {
  CFileDialog dlg(TRUE, nullptr, L"", OFN_FILEMUSTEXIST, L"TXT Files (*.txt)|*.txt|", nullptr, 0,
                  TRUE);
  if (dlg.DoModal() != IDOK) return;
  // Read within the text files' cap; a file that is too large, a FIFO or a device is named with
  // what it is, under the failure.
  std::string bytes, why;
  if (!orv::Fs().ReadRegularFile(dlg.GetPathName().str(), orv::kMaxTextFileBytes, &bytes, &why)) {
    AfxMessageBox((orv::ui::LocalText(L"LIT_FILE_OPEN_FAILED", L"文件打开失败") + L"\n" +
                   dlg.GetPathName().str() + L": " + orv::FromUtf8(why))
                      .c_str());
    return;
  }
  // The table's rows below the header, with their nominal points.
  std::vector<orvcali::NominalRow> rows;
  for (int r = 1; r < m_Grid.GetRowCount(); ++r) {
    const CString nx = m_Grid.GetItemText(r, 1);
    rows.push_back({!nx.IsEmpty(), static_cast<float>(orv::wtof(nx)),
                    static_cast<float>(orv::wtof(m_Grid.GetItemText(r, 2)))});
  }
  const int index = CurrentIndex();
  const orvcali::MeasuredImport import =
      orvcali::ImportMeasuredText(bytes, index >= 0 ? PointsOfIndex(index) : 0, rows);
  const orvcali::MeasuredFault& fault = import.fault;
  if (fault.kind == orvcali::MeasuredFault::kLineCount) {
    AfxMessageBox(orv::ui::LocalText(L"LIT_FILE_LINE_COUNT", L"文件行数不对").c_str());
    return;
  }
  if (fault.kind == orvcali::MeasuredFault::kNotANumber ||
      fault.kind == orvcali::MeasuredFault::kDecimalComma ||
      fault.kind == orvcali::MeasuredFault::kOutOfRange) {
    // Nothing is written: a value that is no number never reaches the table.
    AfxMessageBox(LineText(fault.kind == orvcali::MeasuredFault::kDecimalComma ? L"IDS_IMPORT_DECIMAL_COMMA"
                           : fault.kind == orvcali::MeasuredFault::kOutOfRange
                               ? L"IDS_IMPORT_OUT_OF_RANGE"
                               : L"IDS_IMPORT_NOT_A_NUMBER",
                           fault.line, fault.row, fault.text));
    return;
  }
  // A table without nominal points (after "new", before the first reset) takes no value: it
  // needs its grid first.
  bool grid = false;
  for (const orvcali::NominalRow& row : rows) grid = grid || row.present;
  if (!grid) {
    AfxMessageBox(CLang::Instance()->GetString(L"IDS_IMPORT_NO_GRID"), MB_ICONWARNING);
    return;
  }
  ClearFit();
  for (const orvcali::MeasuredValue& v : import.values) {
    m_Grid.SetItemText(v.row, 3, v.x_text.c_str());
    m_Grid.SetItemText(v.row, 4, v.y_text.c_str());
  }
  if (fault.kind == orvcali::MeasuredFault::kFieldCount) {
    // The rows before the line at fault keep their new values; no repaint, no success message.
    AfxMessageBox(orv::ui::LocalText(L"LIT_FILE_FIELD_COUNT", L"文件列数不对").c_str());
    return;
  }
  m_Grid.Refresh();
  // Skipped rows beyond the table and rows given twice are told before the success message; a
  // header line without a row number is skipped quietly.
  CString notes;
  int listed = 0;
  for (const orvcali::MeasuredNote& note : import.notes) {
    if (note.kind == orvcali::MeasuredNote::kNoRowNumber) continue;
    if (!notes.IsEmpty()) notes += L"\n";
    if (++listed > kNotesShown) {
      notes += L"...";
      break;
    }
    notes += note.kind == orvcali::MeasuredNote::kBeyondGrid
                 ? LineText(L"IDS_IMPORT_ROW_BEYOND", note.line, note.row,
                            std::to_wstring(rows.size()))
                 : LineText(L"IDS_IMPORT_ROW_AGAIN", note.line, note.row);
  }
  if (!notes.IsEmpty()) AfxMessageBox(notes, MB_ICONWARNING);
  if (import.values.empty()) {
    // Nothing changed: no success.
    AfxMessageBox(CLang::Instance()->GetString(L"IDS_IMPORT_NO_ROW"), MB_ICONWARNING);
    return;
  }
  AfxMessageBox(orv::ui::LocalText(L"LIT_IMPORT_DONE", L"导入成功").c_str());
}
