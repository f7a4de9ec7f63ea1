// CCcdGalCal: the correction file: choosing and loading it, the list into a stack, the fit and
// the write (shared with the verification dialog in dialogs/common/cor_save), the host
// configuration, and the cleared start of the wizard's stage 1.
#include "calibration/cor_file.h"
#include "calibration/ini_file.h"
#include "dialogs/ccd/ccd_gal_cal.h"
#include "dialogs/ccd/correction_backup.h"
#include "dialogs/common/cal_form.h"
#include "dialogs/common/cor_save.h"
#include "hostapi/lang.h"
#include "hostapi/vision.h"
#include "platform/files.h"
#include "platform/numconv.h"
#include "platform/text_codec.h"
#include "resources/resource_ids.h"

namespace {

CString Format(const wchar_t* format, double value) {
  CString text;
  text.Format(format, value);
  return text;
}

CString Text(const wchar_t* key) {
  return CLang::Instance()->GetString(key);
}

bool CameraEnabled() {
  return RADUvevez::GetInstance()->GetEnableCCD();
}

}  // namespace

bool CCcdGalCal::GetFilePathDialog(CString& path) {
  return orvcali::ChooseCorFile(path, m_strCalFile);
}

void CCcdGalCal::OnBnClickedLoadNewfile() {
  CString path;
  if (!orvcali::ChooseNewOrExistingCorFile(this, path, m_strCalFile)) return;
  m_strCalFile = path;
  SetDlgItemText(IDC_CAL_FILE, path);
  SetData(m_strCalFile);
}

void CCcdGalCal::SetData(CString path) {
  const int i =
      orvcali::ShowCorFileData(this, m_pMarkMgr, path, m_LmcPar, m_cmbPointCount, m_nScaleLines);
  GetDlgItem(IDC_MARK_CAL)->ShowWindow(i == 0 && !CameraEnabled() ? SW_SHOW : SW_HIDE);
  SetGridData(Rec().Stacks[i]);
}

void CCcdGalCal::SetClearedData(CString path) {
  if (m_pMarkMgr != nullptr) orv::ReadCorFile(m_pMarkMgr->InstanceOfIni(path, 1, 0), Rec());
  SetDlgItemText(IDC_CAL_FILE, path);
  m_LmcPar.strCorFile = path;
  Rec().Stacks[0].order = 3;
  m_cmbPointCount.SetCurSel(0);
  CheckDlgButton(IDC_GRID_METHOD, Rec().Stacks[0].grid != 0 ? 1 : 0);
  CString area;
  GetDlgItemText(IDC_CALIB_SIZE, area);
  Rec().ValSize = orv::wtof(area);
  SetDlgItemText(IDC_CALIB_SIZE, Format(L"%3.0f", Rec().ValSize));
  m_nScaleLines = Rec().Stacks[0].LineCount;
  CString lines;
  lines.Format(L"%d", m_nScaleLines);
  SetDlgItemText(IDC_SCALE_LINES, lines);
  GetDlgItem(IDC_MARK_CAL)->ShowWindow(CameraEnabled() ? SW_HIDE : SW_SHOW);
  SetGridData(Rec().Stacks[0]);
}

void CCcdGalCal::GetData(int nStack) {
  orvcali::PrepareStackForFit(Rec(), nStack, m_bGridMethod, m_nScaleLines);
}

bool CCcdGalCal::SaveCOEF(CString path, int nStack) {
  m_strWriteFailure.Empty();
  int i = nStack == -1 ? CurrentIndex() : nStack;
  if (i < 0 || i >= kStackCount) i = 0;
  GetData(i);
  const int n = OrderOfSlot(i);
  Rec().caltype = 2;
  Rec().order = n;
  tagStack& stack = Rec().Stacks[i];
  stack.order = n;
  stack.Points = orvcali::TablePoints(0, m_listPoints.GetItemCount(), [&](int row, int column) {
    return m_listPoints.GetItemText(row, column);
  });
  if (!orvcali::AcceptTypedStack(Rec(), i, m_dFieldSize, m_bGridMethod, m_nScaleLines)) {
    return false;
  }
  const orv::FitOutcome saved = orvcali::FitAndWriteCorFile(m_pMarkMgr, path, m_LmcPar, m_dCameraNoise);
  m_strWriteFailure = orv::WriteFailureLine(path, saved);
  if (saved.written) m_bCalChanged = true;
  return saved.written;
}

void CCcdGalCal::OnBnClickedSave() {
  if (!UpdateData(TRUE)) return;
  if (Rec().ValSize < 80.0 || Rec().ValSize > 160.0) {
    MessageBox(orv::ui::LocalText(L"LIT_AREA_OUT_OF_RANGE", L"检定区域不在80~160内").c_str(), nullptr, MB_OK);
    return;
  }
  CString path = m_strCalFile;
  if (path.IsEmpty()) GetFilePathDialog(path);
  if (path.IsEmpty()) return;
  const CString missing = orvcali::MissingFolderOf(path);
  if (!missing.IsEmpty()) {
    MessageBox(orvcali::WithText(L"LIT_COR_PATH_MISSING", L"校正文件文件路径:%s不存在!", missing), nullptr,
               MB_OK);
    return;
  }
  m_dCameraNoise = 0.0;  // the operator's save: the values are the table's, typed or not
  if (!SaveCOEF(path, -1)) {
    MessageBox(Text(L"ID_MSG_SAVE_CAL_PARAM_FAILURE") + m_strWriteFailure, nullptr, MB_OK);
    return;
  }
  SetDlgItemText(IDC_CAL_FILE, path);
  // Saved, and said so, unless the configuration does not name the file: that is said instead.
  if (orvcali::RecordCorFileNameOrSay(this, m_pMarkMgr, path))
    MessageBox(orv::ui::LocalText(L"LIT_SAVED", L"保存成功").c_str(), nullptr, MB_OK);
}

int CCcdGalCal::SaveCalibration(int nStack) {
  m_bLastSaveOk = false;
  if (!UpdateData(TRUE)) {
    MessageBox(orv::ui::LocalText(L"LIT_OPERATION_FAILED", L"操作失败!").c_str(), nullptr, MB_OK);
    return -1;
  }
  CString path = m_strCalFile;
  if (path.IsEmpty()) GetFilePathDialog(path);
  if (path.IsEmpty()) return 0;
  const CString missing = orvcali::MissingFolderOf(path);
  if (!missing.IsEmpty()) {
    MessageBox(orvcali::WithText(L"LIT_COR_PATH_MISSING", L"校正文件文件路径:%s不存在!", missing), nullptr,
               MB_OK);
    return -1;
  }
  if (SaveCOEF(path, nStack)) {
    m_bLastSaveOk = true;
    SetDlgItemText(IDC_CAL_FILE, path);
    orvcali::RecordCorFileNameOrSay(this, m_pMarkMgr, path);
  } else {
    MessageBox(Text(L"ID_MSG_SAVE_CAL_PARAM_FAILURE") + m_strWriteFailure, nullptr, MB_OK);
  }
  return 0;
}

int CCcdGalCal::ClearCorrectionFile() {
  // Without a correction file, the file to start from is chosen first, once: a cancelled choice
  // leaves nothing to save the stage into, and the stage's run does not start.
  if (m_strCalFile.IsEmpty()) {
    CString path;
    if (!GetFilePathDialog(path)) return -2;
    m_strCalFile = path;
    SetDlgItemText(IDC_CAL_FILE, path);
  }
  // The operator asked for a cleared file: first its backup beside it (without one nothing is
  // cleared), then it is emptied (a file that cannot be written is not reported), and the record
  // is read back from it with the area the operator typed.
  std::string why;
  if (!m_backup->Take(m_pMarkMgr, m_strCalFile, &why)) {
    MessageBox(CLang::Instance()->GetString(L"IDS_WIZARD_BACKUP_FAILED") + L"\n" + orv::FromUtf8(why).c_str(),
               nullptr, MB_OK);
    return -2;
  }
  m_bCalChangedBeforeClear = m_bCalChanged;
  orv::Fs().WriteFileAtomic(m_strCalFile.str(), std::string());
  SetClearedData(m_strCalFile);
  if (ResetGridData(2) == -1) return -1;
  if (SaveCalibration(2) == -1) return -2;
  ResetGridData(0);
  SaveCalibration(0);
  ShowStackData(0);
  return 0;
}

bool CCcdGalCal::RestoreCorrection() {
  if (!m_backup->Held()) return false;
  std::string why;
  if (!m_backup->Restore(m_pMarkMgr, &why)) {
    MessageBox(CLang::Instance()->GetString(L"IDS_WIZARD_RESTORE_FAILED") + L"\n" +
                   orv::FromUtf8(why).c_str(),
               nullptr, MB_OK);
    return false;
  }
  // The form, the wizard's record and the host's card hold the old correction again.
  SetData(m_strCalFile);
  orvcali::ReloadLiveCard(m_pMarkMgr, m_LmcPar);
  m_bCalChanged = m_bCalChangedBeforeClear;
  return true;
}
