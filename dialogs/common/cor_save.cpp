/*
 * Carries typed points to a correction file and makes the host use it. Table cells become points,
 * the caller's record is checked and given its orders and scale lines, a copy of it is fitted and
 * written, and after a successful write the card and the manager's live card follow. The record is
 * the shared state, so AcceptTypedStack and PrepareStackForFit belong before FitAndWriteCorFile.
 * Naming the file in the configuration is a separate step with its own failure.
 */
#include "dialogs/common/cor_save.h"

#include <cmath>

#include "calibration/cal_alg.h"
#include "calibration/cor_file.h"
#include "calibration/ini_file.h"
#include "calibration/scale_lines.h"
#include "dialogs/common/cal_form.h"
#include "hostapi/lang.h"
#include "platform/files.h"
#include "platform/numconv.h"
#include "platform/text_codec.h"

namespace orvcali {

namespace {

// The text before path's last separator when one stands after its first character; empty
// otherwise.
CString FolderPart(const CString& path) {
  const int slash = path.ReverseFind(L'/');
  // "cal/a.cor" has its separator at 3 and gives "cal"; "/a.cor" (0) and "a.cor" (-1) both give an
  // empty text.
  return slash <= 0 ? CString() : path.Left(slash);
}

}  // namespace

CString FolderOf(const CString& path) {
  const CString folder = FolderPart(path);
  return !folder.IsEmpty() && orv::Fs().FolderExists(folder.str()) ? folder : CString();
}

bool ChooseCorFile(CString& path, const CString& current) {
  CFileDialog dlg(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  L"Cal FILE(*.cor)|*.cor||", nullptr, 0, TRUE);
  // The dialog gets a bare pointer to the title, which must outlive DoModal. Being static, the
  // text keeps the language of the first call.
  static const std::wstring title = orv::ui::LocalText(L"LIT_SAVE_FILE_TITLE", L"设置要保存的文件名");
  dlg.m_ofn.lpstrTitle = title.c_str();
  // Held in a named variable for the same reason: lpstrInitialDir points into it while the dialog
  // runs.
  const CString folder = FolderOf(current);
  dlg.m_ofn.lpstrInitialDir = folder.GetString();
  if (dlg.DoModal() != IDOK) return false;
  CString chosen = dlg.GetPathName();
  if (chosen.IsEmpty()) return false;
  if (dlg.GetFileExt().IsEmpty()) chosen += L".cor";
  path = chosen;
  return true;
}

bool ChooseNewOrExistingCorFile(CWnd* owner, CString& path, const CString& current) {
  CString chosen;
  if (!ChooseCorFile(chosen, current)) return false;
  // The test sees the name with ".cor" already appended. A file of zero length counts as new and
  // raises no question.
  const bool exists = orv::Fs().FileExists(chosen.str()) && orv::Fs().Stamp(chosen.str()).size > 0;
  if (exists &&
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
  // A count of 5 with step 20 gives h = 2 and the lines -40, -20, 0, 20, 40. The count must be
  // odd: with 4, h + k would reach index 4, past the end. PrepareStackForFit turns even counts
  // away first.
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
  // A refused count returns with order, grid and LineCount already set and the line vectors
  // untouched.
  if (lines < 3 || lines % 2 == 0) {
    AfxMessageBox(CLang::Instance()->GetString(L"IDC_RATIO_NUM_REQUIREMENT"));
    return;
  }
  // An area of 80 with 5 lines has 4 gaps, so the step is 20. The check above keeps the divisor at
  // 2 or more.
  const double step = rec.ValSize / (lines - 1);
  // Lines already in the record are kept; the symmetric defaults go only into an empty vector.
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

std::vector<tagCalPoint> TablePoints(int first_row, int end_row,
                                     const std::function<CString(int row, int column)>& cell) {
  std::vector<tagCalPoint> points;
  for (int row = first_row; row < end_row; ++row) {
    // Column 0 is not read. Each row gives one point, blank ones included, so rows 1 to 9 (end_row
    // 10) give 9 points.
    points.push_back({orv::wtof(cell(row, 1)), orv::wtof(cell(row, 2)), orv::wtof(cell(row, 3)),
                      orv::wtof(cell(row, 4))});
  }
  return points;
}

bool AcceptTypedStack(GalvoCalRecord& rec, int i, double field_size, int grid_method,
                      int scale_lines) {
  tagStack& stack = rec.Stacks[i];
  // The size is tested first, so Points[0] exists when it is read. A blank measured cell reads as
  // 0, which is how an unfilled first row is caught; the other rows are not looked at.
  if (stack.Points.size() < 9 || std::fabs(stack.Points[0].xMeasured) < 0.000001) {
    AfxMessageBox(orv::ui::LocalText(L"LIT_DATA_INVALID", L"数据无效，请检查并更正!").c_str());
    return false;
  }
  rec.WorkSize = field_size;
  if (i == 0) {
    stack.grid = grid_method;
    stack.LineCount = scale_lines;
    orv::ExtendScaleLines(stack, scale_lines);
  }
  return true;
}

CString MissingFolderOf(const CString& path) {
  const CString folder = FolderPart(path);
  if (folder.IsEmpty() || orv::Fs().FolderExists(folder.str())) return CString();
  return folder;
}

orv::FitOutcome FitAndWriteCorFile(CBaseMarkMgr* mgr, const CString& path, tagLmcPar& card,
                              double noise_mm) {
  CCalAlg alg;
  // The fit works on a copy, so a result that was not written leaves card.CalPar as it was.
  alg.m_CalPar = card.CalPar;
  orv::FitOptions options;
  options.noise_mm = noise_mm;
  const orv::FitOutcome result = FitAndWriteCorrection(alg, path, mgr, options);
  if (!result.written) return result;
  card.CalPar = alg.m_CalPar;
  ReloadLiveCard(mgr, card);
  return result;
}

void ReloadLiveCard(CBaseMarkMgr* mgr, const tagLmcPar& card) {
  tagLmcPar* live = FindCardByName(mgr, card.strName);
  if (live != nullptr && live->nUseCorFile != 0) {
    // The live card reads the file it names itself, which need not be the one just written; the
    // new correction reaches it when the two are the same.
    orv::ReadCorFile(mgr->InstanceOfIni(live->strCorFile, 1, 0), live->CalPar);
  }
}

bool RecordCorFileName(CBaseMarkMgr* mgr, const CString& path, CString* why) {
  if (mgr == nullptr) return true;
  CIniFile& config = mgr->InstanceOfIni(L"config/KmtCAD.cfg", 0, 0);
  // Cleared first, so that a cause found below belongs to this write and not to an earlier one.
  orv::SetLastFileError("");
  const int failed_before = config.FailedDirectWrites();
  config.SetString(L"default", L"COR_FILENAME", path);
  // A direct-mode store has written the key or counted the failure; a cached one reaches the
  // disk with its save, made here so that a configuration that cannot be written is known now,
  // not at the end of the process.
  const bool recorded =
      config.IsCached() ? config.Save() : config.FailedDirectWrites() == failed_before;
  if (!recorded) {
    const std::string cause = orv::LastFileError();
    *why = CString(cause.empty() ? L"cannot be written" : orv::FromUtf8(cause));
  }
  return recorded;
}

bool RecordCorFileNameOrSay(CWnd* parent, CBaseMarkMgr* mgr, const CString& path) {
  CString why;
  // A false result concerns the configuration key alone; the correction file written earlier is
  // not taken back.
  if (RecordCorFileName(mgr, path, &why)) return true;
  parent->MessageBox(WithText(L"LIT_CONFIG_NOT_RECORDED",
                              L"校正文件已保存, 但配置文件 (config/KmtCAD.cfg) 未能记录它, 主机启动时不会按它打标: %s",
                              why),
                     nullptr, MB_OK);
  return false;
}

}  // namespace orvcali
