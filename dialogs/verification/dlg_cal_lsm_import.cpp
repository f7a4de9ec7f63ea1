// CDlgCalLsm: importing measured values from a text file into the table's measured columns.
#include "calibration/measured_text.h"
#include "dialogs/verification/dlg_cal_lsm.h"
#include "platform/files.h"
#include "platform/numconv.h"

void CDlgCalLsm::OnBnClickedButtonLoadData() {
  CFileDialog dlg(TRUE, nullptr, L"", OFN_FILEMUSTEXIST, L"TXT Files (*.txt)|*.txt|", nullptr, 0,
                  TRUE);
  if (dlg.DoModal() != IDOK) return;
  std::string bytes;
  if (!orv::Fs().ReadFile(dlg.GetPathName().str(), &bytes)) {
    AfxMessageBox(orv::ui::LocalText(L"LIT_FILE_OPEN_FAILED", L"文件打开失败").c_str());
    return;
  }
  const std::vector<orvcali::MeasuredLine> lines = orvcali::SplitMeasuredLines(bytes);
  const int index = CurrentIndex();
  if (index >= 0) {
    const int rows = PointsOfIndex(index) * PointsOfIndex(index);
    const int count = static_cast<int>(lines.size());
    if (count < rows || count > rows + 2) {
      AfxMessageBox(orv::ui::LocalText(L"LIT_FILE_LINE_COUNT", L"文件行数不对").c_str());
      return;
    }
  }
  ClearFit();
  int k = 0;
  for (const orvcali::MeasuredLine& line : lines) {
    CString x_text, y_text;
    if (line.fields.size() == 2) {
      ++k;
      x_text = line.fields[0];
      y_text = line.fields[1];
    } else if (line.fields.size() == 3) {
      k = orv::wtoi(line.fields[0].c_str());
      if (k <= 0) continue;
      x_text = line.fields[1];
      y_text = line.fields[2];
    } else {
      AfxMessageBox(orv::ui::LocalText(L"LIT_FILE_FIELD_COUNT", L"文件列数不对").c_str());
      return;
    }
    const float x = static_cast<float>(orv::wtof(x_text));
    const float y = static_cast<float>(orv::wtof(y_text));
    if (m_Grid.GetItemText(k, 1).IsEmpty()) continue;
    const float nx = static_cast<float>(orv::wtof(m_Grid.GetItemText(k, 1)));
    const float ny = static_cast<float>(orv::wtof(m_Grid.GetItemText(k, 2)));
    if (orvcali::TakesNominalSign(nx, x)) x_text = CString(L"-") + x_text;
    if (orvcali::TakesNominalSign(ny, y)) y_text = CString(L"-") + y_text;
    m_Grid.SetItemText(k, 3, x_text);
    m_Grid.SetItemText(k, 4, y_text);
  }
  m_Grid.Refresh();
  AfxMessageBox(orv::ui::LocalText(L"LIT_IMPORT_DONE", L"导入成功").c_str());
}
