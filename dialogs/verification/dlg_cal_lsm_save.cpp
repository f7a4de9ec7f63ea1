// CDlgCalLsm: the table into the record, the fit and the correction file: GetData, SaveCOEF,
// the file buttons, the scale-line settings and the display of what the fit found.
#include <cmath>
#include <algorithm>
#include <initializer_list>
#include <sstream>

#include "calibration/cal_alg.h"
#include "calibration/cor_file.h"
#include "calibration/ini_file.h"
#include "dialogs/common/cal_form.h"
#include "dialogs/common/cor_save.h"
#include "dialogs/common/fit_facts.h"
#include "dialogs/common/lang_texts.h"
#include "dialogs/verification/dlg_cal_lsm.h"
#include "dialogs/verification/dlg_fit_picture.h"
#include "engine/galvofit.h"
#include "hostapi/lang.h"
#include "hostapi/set_rv_dialog.h"
#include "platform/files.h"
#include "platform/numconv.h"
#include "platform/text_codec.h"
#include "resources/resource_ids.h"

namespace {

constexpr wchar_t kCorFilter[] = L"Cal FILE(*.cor)|*.cor||";
// The table's extra column, shown after a save: each point's residual in um.
constexpr int kResidualColumn = 5;
constexpr COLORREF kGoodColour = RGB(214, 245, 214);     // within 10 um
constexpr COLORREF kFairColour = RGB(255, 236, 179);     // within 25 um
constexpr COLORREF kOutlierColour = RGB(255, 170, 170);  // flagged: a typing error?

CString Text(const wchar_t* key) {
  return CLang::Instance()->GetString(key);
}

// A language-table text with figures in place of "%1", "%2", ...: plain replacement, so that a
// table's text is never a printf format.
CString WithFigures(const wchar_t* key, std::initializer_list<CString> figures) {
  CString line = Text(key);
  int n = 1;
  for (const CString& figure : figures) {
    CString mark;
    mark.Format(L"%%%d", n++);
    line.Replace(mark.GetString(), figure.GetString());
  }
  return line;
}

CString Figure(const wchar_t* format, double value) {
  CString text;
  text.Format(format, value);
  return text;
}

// The engine's reason for refusing the points, from the language table, with its figure.
CString RefusalLine(const GalvoFitSummary& summary) {
  const bool count = summary.refusal == GALVOFIT_TOO_FEW_POINTS ||
                     summary.refusal == GALVOFIT_NON_FINITE ||
                     summary.refusal == GALVOFIT_TOO_MANY_OUTLIERS;
  CString key;
  for (const char* c = summary.refusal_key; *c != '\0'; ++c) key += static_cast<wchar_t>(*c);
  return WithFigures(key.GetString(), {Figure(count ? L"%.0f" : L"%.3g", summary.refusal_value)});
}

// What an accepted fit found: residual RMS and maximum in um and the number of flagged points.
CString SummaryLine(const GalvoFitSummary& summary) {
  CString outliers;
  outliers.Format(L"%d", summary.outliers);
  return WithFigures(L"IDS_FIT_SUMMARY",
                     {Figure(L"%.1f", summary.rms_residual * 1000.0),
                      Figure(L"%.1f", summary.max_residual * 1000.0), outliers});
}

// The correction a record's marks went through, as the engine applies it: the points per side
// and measuring rounds of its active correction (the source text "GF1 slot rounds ..."); false
// for none (no text, "GF1 linear", or the record's fixed adjustment).
bool ActiveCorrection(const GalvoCalRecord& rec, int* order, int* rounds) {
  if (rec.caltype == 1) return false;
  std::wistringstream in(rec.EngineText);
  std::wstring tag;
  int slot = -1, r = 0;
  if (!(in >> tag >> slot >> r) || tag != L"GF1" || slot < 0 || slot >= kStackCount) return false;
  *order = OrderOfSlot(slot);
  *rounds = r;
  return true;
}

// Which correction the values were taken as marked through (before) and which round the
// stack now holds (after).
CString ThroughLine(const GalvoCalRecord& before, const GalvoCalRecord& after) {
  int order = 0, rounds = 0, now_order = 0, now = 0;
  if (!ActiveCorrection(after, &now_order, &now)) now = std::max(1, after.nStack);
  CString round;
  round.Format(L"%d", now);
  if (!ActiveCorrection(before, &order, &rounds)) return WithFigures(L"IDS_FIT_THROUGH_NONE", {round});
  CString n, r;
  n.Format(L"%d", order);
  r.Format(L"%d", rounds);
  return WithFigures(L"IDS_FIT_THROUGH", {n, r, round});
}

// The picture of a fit the engine made into the dialog's record: the correction's size over the
// field, mapped through a CCalAlg of the fitted record, and each point's residual.
orv::pictures::FieldPicture FitPictureOf(const GalvoCalRecord& before, const GalvoCalRecord& rec,
                                         const CString& path, const orv::FitOutcome& saved) {
  CCalAlg alg;
  alg.m_CalPar = rec;
  orv::pictures::FitFacts facts = orv::pictures::FitFactsOf(
      orv::ToUtf8(path.str()), rec, saved.points, saved.summary, [&](double x, double y) {
        tagPOINTF g{32768.0f, 32768.0f};
        alg.CalibPoint({static_cast<float>(x), static_cast<float>(y)}, g);
        return g;
      });
  ActiveCorrection(before, &facts.through_order, &facts.through_rounds);
  return orv::pictures::FitPicture(facts, orv::LangTextUtf8);
}

}  // namespace

void CDlgCalLsm::GetData() {
  UpdateData(TRUE);
  int i = CurrentIndex();
  if (i < 0) i = 0;
  orvcali::PrepareStackForFit(Rec(), i, m_bGridMethod, m_nScaleLines);
}

bool CDlgCalLsm::SaveCOEF(CString path) {
  m_strWriteFailure.Empty();
  GetData();
  int i = CurrentIndex();
  if (i < 0) i = 0;
  const int n = PointsOfIndex(i);
  Rec().caltype = 2;
  CString item;
  if (CurrentIndex() >= 0) m_cmbPointCount.GetLBText(CurrentIndex(), item);
  Rec().order = n;
  // A cell left empty is no measurement (it would be stored as 0): the save is refused with the
  // cell's row and column, on the failure message's second line, and the cell takes the focus.
  int empty_row = 0, empty_column = 0;
  if (FirstEmptyCell(&empty_row, &empty_column)) {
    CString cell = Text(L"IDS_CELL_EMPTY");
    cell.Replace(L"%1", std::to_wstring(empty_row).c_str());
    cell.Replace(L"%2", m_Grid.GetItemText(0, empty_column));
    m_strWriteFailure = L"\n" + cell + L"\n" + Text(L"IDS_CELL_EMPTY_HINT");
    m_Grid.SetFocus();
    m_Grid.SetFocusCell(empty_row, empty_column);
    m_Grid.EnsureVisible(empty_row, empty_column);
    return false;
  }
  tagStack& stack = Rec().Stacks[i];
  if (!stack.Points.empty()) {
    if (MessageBox(orvcali::WithText(L"LIT_OVERWRITE_DATA", L"覆盖原有%s数据?", item),
                   orv::ui::LocalText(L"LIT_WARNING", L"警告").c_str(), MB_YESNO) != IDYES)
      return false;
    stack.Points.clear();
  }
  stack.order = n;
  stack.Points = orvcali::TablePoints(1, m_Grid.GetRowCount(), [&](int row, int column) {
    return m_Grid.GetItemText(row, column);
  });
  if (!orvcali::AcceptTypedStack(Rec(), i, m_dFieldSize, m_bGridMethod, m_nScaleLines)) {
    return false;
  }

  ClearFit();
  const GalvoCalRecord before = Rec();  // what the values are taken as marked through
  const orv::FitOutcome saved = orvcali::FitAndWriteCorFile(m_pMarkMgr, path, m_LmcPar);
  m_strWriteFailure = orv::WriteFailureLine(path, saved);
  if (saved.written && saved.reported && saved.report_count >= 0) {
    // The picture names the file, so only once it is written; the heat map maps the fitted
    // record (now the dialog's) through the engine's CalibPoint.
    m_pFitPicture = std::make_unique<orv::pictures::FieldPicture>(FitPictureOf(before, Rec(), path, saved));
  }
  if (saved.engine) {
    for (const GalvoFitPoint& point : saved.points) {
      m_vFit.push_back({point.residual, point.outlier != 0});
    }
    if (saved.reported && saved.report_count >= 0) {
      m_strFitLine = SummaryLine(saved.summary) + L"\n" + ThroughLine(before, Rec());
    } else if (saved.reported && saved.summary.refusal != GALVOFIT_ACCEPTED &&
               saved.summary.refusal_key[0] != '\0') {
      m_strFitLine = RefusalLine(saved.summary);
    } else if (saved.reported) {
      m_strFitLine = Text(L"IDS_FIT_UNFIT");
    }
    ShowFit();
  }
  if (saved.written) {
    m_bTableEdited = false;
    AfxMessageBox(orv::ui::LocalText(L"LIT_SAVED", L"保存成功").c_str());
  }
  return saved.written;
}

bool CDlgCalLsm::GetFilePathDialog(CString& path) {
  return orvcali::ChooseCorFile(path, m_strCalFile);
}

void CDlgCalLsm::OnBnClickedSave() {
  if (!UpdateData(TRUE)) return;
  CString path = m_strCalFile;
  if (path.IsEmpty()) GetFilePathDialog(path);
  if (path.IsEmpty()) return;
  const CString missing = orvcali::MissingFolderOf(path);
  if (!missing.IsEmpty()) {
    AfxMessageBox(orvcali::WithText(L"LIT_COR_PATH_MISSING", L"校正文件文件路径:%s不存在!", missing));
    return;
  }
  if (SaveCOEF(path)) {
    orvcali::RecordCorFileNameOrSay(this, m_pMarkMgr, path);
    SetDlgItemText(IDC_CAL_FILE, path);
    // The member names the file just written, so that a figure marked before the next data
    // exchange (the maximum figure has none) goes through the new correction.
    m_strCalFile = path;
  } else {
    AfxMessageBox(Text(L"ID_MSG_SAVE_CAL_PARAM_FAILURE") + m_strWriteFailure);
  }
}

void CDlgCalLsm::OnBnClickedSaveAs() {
  CString path;
  if (!GetFilePathDialog(path)) return;
  if (SaveCOEF(path)) {
    SetDlgItemText(IDC_CAL_FILE, path);
    m_strCalFile = path;
  } else {
    AfxMessageBox(Text(L"ID_MSG_SAVE_CAL_PARAM_FAILURE") + m_strWriteFailure);
  }
}

void CDlgCalLsm::OnBnClickedLoadCalFile() {
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_READONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                  kCorFilter, nullptr, 0, TRUE);
  const CString folder = orvcali::FolderOf(m_strCalFile);
  dlg.m_ofn.lpstrInitialDir = folder.GetString();
  if (dlg.DoModal() != IDOK) return;
  m_strCalFile = dlg.GetPathName();
  SetDlgItemText(IDC_CAL_FILE, m_strCalFile);
  SetData(m_strCalFile);
}

void CDlgCalLsm::OnBnClickedLoadNewfile() {
  CString path;
  if (!orvcali::ChooseNewOrExistingCorFile(this, path, m_strCalFile)) return;
  m_strCalFile = path;
  SetDlgItemText(IDC_CAL_FILE, path);
  SetData(path);
}

void CDlgCalLsm::SetScaleLines(int axis) {
  UpdateData(TRUE);
  const int lines = m_nScaleLines;
  if (lines < 5 || lines % 2 == 0) {
    MessageBox(orv::ui::LocalText(L"LIT_DIVISION_LINES", L"等分线数必须为大于等于5 的奇数").c_str(), nullptr, MB_OK);
    return;
  }
  tagStack& stack0 = Rec().Stacks[0];
  if (lines != stack0.LineCount) {
    CString question;
    question.Format(
        orv::ui::LocalText(L"LIT_DIVISION_CHANGE", L"新的等分线数量[%d]与上一次设定的数量[%d]不一致,确定修改吗?").c_str(), lines,
                    stack0.LineCount);
    if (MessageBox(question, nullptr, MB_YESNO) != IDYES) return;
  }
  stack0.grid = m_bGridMethod;
  stack0.LineCount = lines;
  const HINSTANCE previous = AfxGetResourceHandle();
  AfxSetResourceHandle(OptPanelResourceHandle());
  CDlgSetRV dlg(&m_LmcPar, axis, 2, nullptr);
  dlg.SetMarkMgr(m_pMarkMgr);
  const INT_PTR answer = dlg.DoModal();
  AfxSetResourceHandle(previous);
  if (answer != IDOK) return;
  if (axis == 0) {
    stack0.XT = dlg.m_vTheory;
    stack0.XA = dlg.m_vMeasured;
    stack0.XR = dlg.m_vRatio;
  } else {
    stack0.YT = dlg.m_vTheory;
    stack0.YA = dlg.m_vMeasured;
    stack0.YR = dlg.m_vRatio;
  }
}

void CDlgCalLsm::OnBnClickedSetScalex() {
  SetScaleLines(0);
}

void CDlgCalLsm::OnBnClickedSetScaley() {
  SetScaleLines(1);
}

void CDlgCalLsm::OnBnClickedGridMethod() {
  UpdateData(TRUE);
  SetGridCtlState(m_bGridMethod > 0);
}

void CDlgCalLsm::ClearFit() {
  for (int row = 1; row <= static_cast<int>(m_vFit.size()) && row < m_Grid.GetRowCount(); ++row) {
    m_Grid.SetItemBkColour(row, 3);
    m_Grid.SetItemBkColour(row, 4);
  }
  m_vFit.clear();
  m_strFitLine.Empty();
  m_pFitPicture.reset();
  if (m_Grid.GetColumnCount() > kResidualColumn) m_Grid.SetColumnCount(kResidualColumn);
  SetDlgItemText(IDC_FIT_RESULT, L"");
}

// Each row's residual in an extra column, coloured by size, flagged points red; the summary in
// the result line.
void CDlgCalLsm::ShowFit() {
  // The line opens the fit's picture when there is one; it says so on a line of its own.
  SetDlgItemText(IDC_FIT_RESULT, m_pFitPicture
                                     ? m_strFitLine + L"\n" + Text(L"IDS_FIT_PICTURE_HINT")
                                     : m_strFitLine);
  if (m_vFit.empty()) {
    if (m_Grid.GetColumnCount() > kResidualColumn) m_Grid.SetColumnCount(kResidualColumn);
    return;
  }
  m_Grid.SetColumnCount(kResidualColumn + 1);
  m_Grid.SetItemText(0, kResidualColumn, Text(L"IDS_FIT_RESIDUAL_HEAD"));
  for (int row = 1; row < m_Grid.GetRowCount(); ++row) {
    m_Grid.SetItemReadOnly(row, kResidualColumn);  // the fit's output, not the operator's
    if (row > static_cast<int>(m_vFit.size())) {
      m_Grid.SetItemText(row, kResidualColumn, L"");
      m_Grid.SetItemBkColour(row, kResidualColumn);
      continue;
    }
    const PointFit& fit = m_vFit[row - 1];
    CString text;
    text.Format(L"%.1f", fit.residual_mm * 1000.0);
    if (fit.outlier) text += L" ?";
    m_Grid.SetItemText(row, kResidualColumn, text);
    const COLORREF colour = fit.outlier                      ? kOutlierColour
                            : fit.residual_mm * 1000 <= 10.0 ? kGoodColour
                                                             : kFairColour;
    m_Grid.SetItemBkColour(row, kResidualColumn, colour);
    const COLORREF measured = fit.outlier ? kOutlierColour : CLR_DEFAULT;
    m_Grid.SetItemBkColour(row, 3, measured);
    m_Grid.SetItemBkColour(row, 4, measured);
  }
  m_Grid.AutoSize();
  m_Grid.Refresh();
}

void CDlgCalLsm::OnStnClickedFitResult() {
  if (!m_pFitPicture) return;
  CDlgFitPicture picture(*m_pFitPicture, this);
  picture.DoModal();
}
