#include "dialogs/common/cor_save.h"

#include <cmath>

#include "calibration/cal_alg.h"
#include "calibration/cor_file.h"
#include "calibration/ini_file.h"
#include "calibration/scale_lines.h"
#include "hostapi/lang.h"
#include "platform/dynlib.h"
#include "platform/files.h"

namespace orvcali {

bool ChooseCorFile(CString& path) {
  CFileDialog dlg(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  L"Cal FILE(*.cor)|*.cor||", nullptr, 0, TRUE);
  static const std::wstring title = orv::ui::LocalText(L"LIT_SAVE_FILE_TITLE", L"设置要保存的文件名");
  dlg.m_ofn.lpstrTitle = title.c_str();
  if (dlg.DoModal() != IDOK) return false;
  CString chosen = dlg.GetPathName();
  if (chosen.IsEmpty()) return false;
  if (dlg.GetFileExt().IsEmpty()) chosen += L".cor";
  path = chosen;
  return true;
}

bool ChooseNewOrExistingCorFile(CWnd* owner, CString& path) {
  CString chosen;
  if (!ChooseCorFile(chosen)) return false;
  std::string bytes;
  const bool exists =
      orv::Fs().FileExists(chosen.str()) && orv::Fs().ReadFile(chosen.str(), &bytes);
  if (exists && !bytes.empty() &&
      owner->MessageBox(orv::ui::LocalText(L"LIT_FILE_EXISTS_USE", L"文件已存在，是否使用现有文件?").c_str(), orv::ui::LocalText(L"LIT_PROMPT", L"提示").c_str(),
                        MB_YESNO | MB_ICONEXCLAMATION) !=
          IDYES) {
    return false;
  }
  path = chosen;
  return true;
}

namespace {

// Entries h - k = -k s and h + k = k s, entry h = 0: count symmetric positions.
std::vector<double> SymmetricLines(int count, double step) {
  std::vector<double> lines(count, 0.0);
  const int h = count / 2;
  for (int k = 1; k <= h; ++k) {
    lines[h - k] = -k * step;
    lines[h + k] = k * step;
  }
  return lines;
}

}  // namespace

void PrepareStackForFit(GalvoCalRecord& rec, int i, int grid_method, int lines) {
  tagStack& stack = rec.Stacks[i];
  stack.order = OrderOfSlot(i);
  stack.grid = grid_method;
  rec.LineCount = lines;
  if (stack.grid != 1) return;
  if (lines < 3 || lines % 2 == 0) {
    AfxMessageBox(CLang::Instance()->GetString(L"IDC_RATIO_NUM_REQUIREMENT"));
    return;
  }
  const double step = rec.ValSize / (lines - 1);
  if (rec.XT.empty()) {
    rec.XT = SymmetricLines(lines, step);
    // The stack's own lines, extended with 0 where it has fewer than the count.
    rec.XA.assign(lines, 0.0);
    for (int j = 0; j < lines && j < static_cast<int>(stack.XT.size()); ++j)
      rec.XA[j] = stack.XT[j];
  }
  if (rec.YT.empty()) {
    rec.YT = SymmetricLines(lines, step);
    rec.YA = rec.YT;
  }
}

bool AcceptTypedStack(GalvoCalRecord& rec, int i, double field_size, int grid_method,
                      int scale_lines) {
  tagStack& stack = rec.Stacks[i];
  if (stack.Points.size() < 9 || std::fabs(stack.Points[0].xMeasured) < 0.000001) {
    AfxMessageBox(orv::ui::LocalText(L"LIT_DATA_INVALID", L"数据无效，请检查并更正!").c_str());
    return false;
  }
  rec.WorkSize = field_size;
  if (i == 0) {
    stack.grid = grid_method;
    stack.LineCount = scale_lines;
    ExtendScaleLines(stack, scale_lines);
  }
  return true;
}

CString MissingFolderOf(const CString& path) {
  const int slash = path.ReverseFind(L'/');
  if (slash <= 0) return CString();
  const CString folder = path.Left(slash);
  if (orv::Fs().FolderExists(folder.str())) return CString();
  return folder;
}

CorSaveResult FitAndWriteCorFile(CBaseMarkMgr* mgr, const CString& path, tagLmcPar& card,
                                 int stack_points) {
  CorSaveResult result;
  CCalAlg alg;
  alg.m_CalPar = card.CalPar;
  auto fit = reinterpret_cast<GetCalibCoefsFn>(
      alg.m_hEngine != nullptr ? orv::GetProcAddress(alg.m_hEngine, "getCalibCoefs") : nullptr);
  if (fit == nullptr) return result;
  result.engine = true;
  // What the fit will make of each point; before the fit, which replaces the stack's values by
  // their uncorrected equivalents.
  auto report =
      reinterpret_cast<GalvoFitReportFn>(orv::GetProcAddress(alg.m_hEngine, "GalvoFitReport"));
  if (report != nullptr) {
    result.has_report = true;
    result.report.resize(stack_points);
    result.report_count =
        report(&alg.m_CalPar, result.report.data(), stack_points, &result.summary);
    result.report.resize(result.report_count > 0 ? result.report_count : 0);
  }
  // A fit that refuses the data leaves the record as it was: nothing is written then.
  result.fitted = fit(&alg.m_CalPar) != 0;
  if (result.fitted && mgr != nullptr) {
    result.written = WriteCorFile(mgr->InstanceOfIni(path, 1, 0), alg.m_CalPar);
  }
  if (!result.written) return result;
  card.CalPar = alg.m_CalPar;
  tagLmcPar* live = FindCardByName(mgr, card.strName);
  if (live != nullptr && live->nUseCorFile != 0) {
    ReadCorFile(mgr->InstanceOfIni(live->strCorFile, 1, 0), live->CalPar);
  }
  return result;
}

void RecordCorFileName(CBaseMarkMgr* mgr, const CString& path) {
  if (mgr == nullptr) return;
  mgr->InstanceOfIni(L"config/KmtCAD.cfg", 0, 0).SetString(L"default", L"COR_FILENAME", path);
}

}  // namespace orvcali
