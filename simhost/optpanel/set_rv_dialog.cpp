/*
 * Lets an operator edit the theoretical and measured positions of one axis's scale lines in a grid
 * and mark those lines on the workpiece. The rows are filled from the card record when the dialog
 * opens, and ReadGrid parses them back into the member vectors before marking or closing with OK.
 * Marking runs on a worker thread that uses the dialog object, so each way out goes through
 * EndMarking first. The dialog template is registered with the process's resource chain while the
 * library is loaded.
 */
#include "hostapi/set_rv_dialog.h"
#include "simhost/optpanel/scale_line_rows.h"

#include <cmath>

#include "framework/data_exchange.h"
#include "framework/local_text.h"
#include "framework/resources.h"
#include "framework/win_names.h"
#include "platform/numconv.h"

namespace {

// The dialog's template, kept with the library's code so that the library carries its own
// resources wherever it is installed.
const char kTemplate[] = R"(# Scale lines of one axis (CDlgSetRV).
DIALOG 3200 "比例线参数" 262 262
FONT 9 "MS Shell Dlg"
STYLE modal caption sysmenu
CONTROL static 3201 "" 8 8 246 10
CONTROL grid 3202 "" 8 22 246 190 class="MFCGridCtrl" tabstop
CONTROL static 3203 "比例 = 实测值 / 理论位置" 8 216 246 10
CONTROL button 3204 "标刻比例线" 8 234 72 18 tabstop
CONTROL defbutton 1 "确定" 132 234 58 18 tabstop
CONTROL button 2 "取消" 196 234 58 18 tabstop
)";

// A literal in the operator's language (framework/local_text.h).
CString Text(const wchar_t* key, const wchar_t* literal) {
  return orv::ui::LocalText(key, literal);
}

// Built on first call, so the load-time constructor can use it whatever the order in which other
// statics are initialised.
std::shared_ptr<orv::ui::MemoryResources> Resources() {
  static const std::shared_ptr<orv::ui::MemoryResources> set = [] {
    auto s = std::make_shared<orv::ui::MemoryResources>("OptPanel");
    s->AddDialog(CDlgSetRV::IDD, kTemplate);
    return s;
  }();
  return set;
}

// Registered with the process's resources when the library is loaded, as the host's libraries
// are found by their dialogs' ids.
__attribute__((constructor)) void RegisterResources() {
  orv::ui::ResourceChain::Instance().Register(Resources());
}
__attribute__((destructor)) void UnregisterResources() {
  orv::ui::ResourceChain::Instance().Unregister(Resources().get());
}

// ReadGrid parses this text back, so even an untouched cell comes back rounded to four decimals:
// 33.33333 becomes 33.3333.
CString Number(double value) {
  CString text;
  text.Format(L"%.4f", value);
  return text;
}

}  // namespace

// The static in Resources() keeps ownership; callers must not delete the pointer.
HINSTANCE OptPanelResourceHandle() {
  return Resources().get();
}

// A theory of 50 measured as 50.2 gives 1.004. Anything within 1e-9 of zero counts as the centre
// line and gives 1 whatever was measured, which avoids dividing by zero.
double ScaleRatio(double theory, double measured) {
  return std::fabs(theory) < 1e-9 ? 1.0 : measured / theory;
}

void InitialScaleLines(const tagLmcPar& card, int axis, int mode, std::vector<double>* theory,
                       std::vector<double>* measured, std::vector<double>* ratio) {
  const tagStack& stack = card.CalPar.Stacks[0];
  const std::vector<double>& t = axis == 0 ? stack.XT : stack.YT;
  const std::vector<double>& a = axis == 0 ? stack.XA : stack.YA;
  // A line count outside 1 to 1001 falls back to 21, and stored positions are used only if their
  // number matches the resulting count.
  const int count = stack.LineCount >= 1 && stack.LineCount <= 1001 ? stack.LineCount : 21;
  const size_t n = static_cast<size_t>(count);
  theory->assign(n, 0.0);
  if (mode != 2 && t.size() == n) {
    *theory = t;
  } else if (n > 1) {
    // With ValSize 100 and 21 lines the step is 5, and the positions run from (0 - 10) * 5 = -50
    // to 50. A single line skips this branch, which would divide by zero, and stays at 0.
    const double step = card.CalPar.ValSize / (count - 1);
    for (int j = 0; j < count; ++j) (*theory)[j] = (j - count / 2) * step;
  }
  *measured = a.size() == n ? a : *theory;
  ratio->resize(n);
  for (size_t j = 0; j < n; ++j) (*ratio)[j] = ScaleRatio((*theory)[j], (*measured)[j]);
}

BEGIN_MESSAGE_MAP(CDlgSetRV, CDialogEx)
ON_BN_CLICKED(CDlgSetRV::kMarkId, &CDlgSetRV::OnBnClickedMark)
END_MESSAGE_MAP()

CDlgSetRV::CDlgSetRV(tagLmcPar* pLmcPar, int nAxis, int nMode, CWnd* pParent)
    : CDialogEx(IDD, pParent), m_pLmcPar(pLmcPar), m_nAxis(nAxis == 1 ? 1 : 0), m_nMode(nMode) {}

// Destroying a std::thread that is still joinable ends the process, and the worker holds this
// object's pointer.
CDlgSetRV::~CDlgSetRV() {
  EndMarking();
}

void CDlgSetRV::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, kGridId, m_Grid);
}

BOOL CDlgSetRV::OnInitDialog() {
  CDialogEx::OnInitDialog();
  SetDlgItemText(3201, m_nAxis == 0 ? Text(L"LIT_SCALE_LINES_X", L"X 轴比例线 (mm)")
                                   : Text(L"LIT_SCALE_LINES_Y", L"Y 轴比例线 (mm)"));
  if (m_pLmcPar != nullptr) {
    InitialScaleLines(*m_pLmcPar, m_nAxis, m_nMode, &m_vTheory, &m_vMeasured, &m_vRatio);
  }
  m_Grid.SetEditable(TRUE);
  m_Grid.SetColumnCount(4);
  m_Grid.SetFixedColumnCount(1);
  // One row more than the lines, for the header: line j sits in row j + 1.
  m_Grid.SetRowCount(static_cast<int>(m_vTheory.size()) + 1);
  m_Grid.SetFixedRowCount(1);
  m_Grid.SetItemText(0, 0, Text(L"LIT_RV_NO", L"序号"));
  m_Grid.SetItemText(0, 1, Text(L"LIT_RV_NOMINAL", L"理论位置"));
  m_Grid.SetItemText(0, 2, Text(L"LIT_RV_MEASURED", L"实测值"));
  m_Grid.SetItemText(0, 3, Text(L"LIT_RV_RATIO", L"比例"));
  for (size_t j = 0; j < m_vTheory.size(); ++j) {
    const int row = static_cast<int>(j) + 1;
    CString index;
    index.Format(L"%d", row);
    m_Grid.SetItemText(row, 0, index);
    m_Grid.SetItemText(row, 1, Number(m_vTheory[j]));
    m_Grid.SetItemText(row, 2, Number(m_vMeasured[j]));
    m_Grid.SetItemText(row, 3, Number(m_vRatio[j]));
  }
  m_Grid.AutoSizeColumns();
  GetDlgItem(kMarkId)->EnableWindow(m_pMarkMgr != nullptr);
  return TRUE;
}

// Parses into local vectors and moves them into the members only after the last row, so a bad cell
// leaves the earlier values intact. Ratios are recomputed from the two numbers; the text of the
// ratio column is not read.
bool CDlgSetRV::ReadGrid() {
  std::vector<double> theory, measured, ratio;
  for (int row = 1; row < m_Grid.GetRowCount(); ++row) {
    double values[2];
    for (int column = 1; column <= 2; ++column) {
      CString text = m_Grid.GetItemText(row, column);
      text.Trim();
      wchar_t* end = nullptr;
      values[column - 1] = std::wcstod(text.GetString(), &end);
      // An empty cell needs its own test, as wcstod then stops at the terminator just as after a
      // full number. "12abc" stops at the "a", while "inf", "nan" and overflowing numbers parse
      // but are not finite.
      if (text.IsEmpty() || *end != L'\0' || !std::isfinite(values[column - 1])) {
        CString message;
        const CString what = column == 1 ? Text(L"LIT_RV_NOMINAL", L"理论位置")
                                         : Text(L"LIT_RV_MEASURED", L"实测值");
        message.Format(Text(L"LIT_RV_NOT_A_NUMBER", L"第 %d 行的%s不是数字: \"%s\"").GetString(),
                       row, what.GetString(), text.GetString());
        MessageBox(message, Text(L"DLG3200", L"比例线参数"), MB_OK | MB_ICONEXCLAMATION);
        return false;
      }
    }
    theory.push_back(values[0]);
    measured.push_back(values[1]);
    ratio.push_back(ScaleRatio(values[0], values[1]));
  }
  m_vTheory = std::move(theory);
  m_vMeasured = std::move(measured);
  m_vRatio = std::move(ratio);
  return true;
}

void CDlgSetRV::OnBnClickedMark() {
  if (m_pMarkMgr == nullptr || m_pLmcPar == nullptr || m_MarkThread.joinable()) return;
  if (!ReadGrid()) return;
  // Ticks across the axis at every theoretical position, longer at the centre, and the axis.
  std::vector<tagPathData> paths;
  // Takes positions along and across the axis and swaps them for Y: along 5, across -3 becomes the
  // point (-3, 5).
  auto add = [&paths, this](double along0, double across0, double along1, double across1) {
    const tagPOINTF a = m_nAxis == 0 ? tagPOINTF{float(along0), float(across0)}
                                     : tagPOINTF{float(across0), float(along0)};
    const tagPOINTF b = m_nAxis == 0 ? tagPOINTF{float(along1), float(across1)}
                                     : tagPOINTF{float(across1), float(along1)};
    paths.push_back(Polyline({a, b}));
  };
  // Runs from the first row to the last, not from the smallest to the largest position, so it
  // follows the row order.
  if (!m_vTheory.empty()) add(m_vTheory.front(), 0.0, m_vTheory.back(), 0.0);
  for (double t : m_vTheory) {
    const double half = std::fabs(t) < 1e-9 ? 6.0 : 3.0;
    add(t, -half, t, half);
  }
  // Disabled before the thread starts; otherwise a short marking could enable the button first and
  // leave it disabled.
  GetDlgItem(kMarkId)->EnableWindow(FALSE);
  // The worker gets its own copy of the record, so later changes to the caller's do not reach a
  // running marking.
  tagLmcPar card = *m_pLmcPar;
  m_MarkThread = std::thread([this, paths = std::move(paths), card]() mutable {
    wchar_t no_document[] = L"";
    CString device = m_pMarkMgr->GetFirstValidDevNoByDocId(no_document);
    tagMarkCtlData ctl;
    m_pMarkMgr->MarkPathsSDK(device.str().data(), paths, &ctl, card, nullptr);
    if (CWnd* button = GetDlgItem(kMarkId)) button->EnableWindow(TRUE);
  });
}

// Stops before joining, or the join would wait for the marking to run to its end. A joinable
// thread implies a non-null m_pMarkMgr, which was checked before the start. A repeated call
// returns at once.
void CDlgSetRV::EndMarking() {
  if (!m_MarkThread.joinable()) return;
  wchar_t every_device[] = L"";
  m_pMarkMgr->StopMark(every_device, 1);
  m_MarkThread.join();
}

// An unreadable cell keeps the dialog open and a running marking going. The accepted values stay
// in the member vectors; the card record is not written here.
void CDlgSetRV::OnOK() {
  if (!ReadGrid()) return;
  EndMarking();
  EndDialog(IDOK);
}

// The grid is not read here, but an earlier press of the mark button may already have replaced the
// member vectors.
void CDlgSetRV::OnCancel() {
  EndMarking();
  CDialogEx::OnCancel();
}
