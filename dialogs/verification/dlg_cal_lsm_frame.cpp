// CDlgCalLsm: construction, data exchange, initialisation, texts, control states and keys.
#include "dialogs/common/cal_form.h"
#include "dialogs/verification/dlg_cal_lsm.h"
#include "pictures/field_picture.h"  // complete for the members' construction and destruction
#include "resources/resource_ids.h"

namespace {

// Background of the table's ordinary cells.
constexpr COLORREF kCellColour = RGB(255, 255, 224);

}  // namespace

BEGIN_MESSAGE_MAP(CDlgCalLsm, CDialogEx)
ON_BN_CLICKED(IDC_RESET, &CDlgCalLsm::OnBnClickedReset)
ON_BN_CLICKED(IDC_SAVE, &CDlgCalLsm::OnBnClickedSave)
ON_BN_CLICKED(IDC_SAVE_AS, &CDlgCalLsm::OnBnClickedSaveAs)
ON_BN_CLICKED(IDC_LOAD_CAL_FILE, &CDlgCalLsm::OnBnClickedLoadCalFile)
ON_BN_CLICKED(IDC_LOAD_NEWFILE, &CDlgCalLsm::OnBnClickedLoadNewfile)
ON_BN_CLICKED(IDC_SET_SCALEX, &CDlgCalLsm::OnBnClickedSetScalex)
ON_BN_CLICKED(IDC_SET_SCALEY, &CDlgCalLsm::OnBnClickedSetScaley)
ON_BN_CLICKED(IDC_GRID_METHOD, &CDlgCalLsm::OnBnClickedGridMethod)
ON_BN_CLICKED(IDC_MARK_MAX, &CDlgCalLsm::OnBnClickedMarkMax)
ON_BN_CLICKED(IDC_MARK_CAL, &CDlgCalLsm::OnBnClickedMarkCal)
ON_BN_CLICKED(IDC_MARK_REGRESS, &CDlgCalLsm::OnBnClickedMarkRegress)
ON_BN_CLICKED(IDC_MARK_MCAL, &CDlgCalLsm::OnBnClickedMarkMcal)
ON_BN_CLICKED(IDC_BUTTON_STOPMARK, &CDlgCalLsm::OnBnClickedButtonStopmark)
ON_BN_CLICKED(IDCANCEL, &CDlgCalLsm::OnBnClickedCancel)
ON_BN_CLICKED(IDC_CALLSM_HELP, &CDlgCalLsm::OnBnClickedHelp)
ON_BN_CLICKED(IDC_BUTTON_LOAD_DATA, &CDlgCalLsm::OnBnClickedButtonLoadData)
// A static's click (STN_CLICKED) has the notification code of a button's.
ON_BN_CLICKED(IDC_FIT_RESULT, &CDlgCalLsm::OnStnClickedFitResult)
ON_CBN_SELCHANGE(IDC_CMB_PNTCOUNT, &CDlgCalLsm::OnCbnSelchangeCmbPntcount)
ON_EN_KILLFOCUS(IDC_CALIB_SIZE, &CDlgCalLsm::OnEnKillfocusCalibSize)
END_MESSAGE_MAP()

CDlgCalLsm::CDlgCalLsm(CWnd* pParent) : CDialogEx(IDD, pParent) {
  m_MarkCtl.nMarkMode = 10;
}

// A worker still running here would read a dialog that is gone: end it first (the close button
// does; this covers a dialog destroyed some other way).
CDlgCalLsm::~CDlgCalLsm() {
  if (m_hMarkThread.Started()) {
    m_bUpdateCtl = false;
    m_hMarkThread.RequestStop(m_pMarkMgr);
    m_hMarkThread.Join();
  }
}

void CDlgCalLsm::SetMarkMgr(CBaseMarkMgr* pMgr) {
  m_pMarkMgr = pMgr;
}

void CDlgCalLsm::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_GRID, m_Grid);
  DDX_Text(pDX, IDC_FIELD_SIZE, m_dFieldSize);
  DDV_MinMaxFloat(pDX, static_cast<float>(m_dFieldSize), 20.0f, 1000.0f);
  DDX_Text(pDX, IDC_CALIB_SIZE, Rec().ValSize);
  DDV_MinMaxFloat(pDX, static_cast<float>(Rec().ValSize), 20.0f, static_cast<float>(m_dFieldSize));
  DDX_Text(pDX, IDC_CAL_FILE, m_strCalFile);
  DDX_Text(pDX, IDC_SQUARE_STEP, m_fSquareStep);
  DDV_MinMaxFloat(pDX, m_fSquareStep, 1.0f, 100.0f);
  DDX_Control(pDX, IDC_CMB_PNTCOUNT, m_cmbPointCount);
  DDX_Text(pDX, IDC_SCALE_LINES, m_nScaleLines);
  DDX_Check(pDX, IDC_GRID_METHOD, m_bGridMethod);
  DDX_Text(pDX, IDC_MARK_SIZE, m_dMarkSize);
  DDV_MinMaxDouble(pDX, m_dMarkSize, 1.0, 5.0);
}

BOOL CDlgCalLsm::OnInitDialog() {
  CDialogEx::OnInitDialog();
  orvcali::FindMarkHost(m_pFrame, m_pMarkMgr, m_strDevNo);
  m_strCalFile = m_LmcPar.strCorFile;
  InitUI();
  m_Grid.GetDefaultCell(FALSE, FALSE)->SetBackClr(kCellColour);
  SetGridHeader();
  m_Grid.SetEditCheck(
      [this](int row, int column, const CString& text) { return CheckCellText(row, column, text); });
  // Tab goes through the measured columns, the cells the operator types into; the nominal ones
  // stay editable by a click.
  m_Grid.SetTabColumns({3, 4});
  m_Grid.AutoSize();
  m_dFieldSize = Rec().WorkSize;
  CString text;
  text.Format(L"%3.0f", m_dFieldSize);
  SetDlgItemText(IDC_FIELD_SIZE, text);
  m_cmbPointCount.SetCurSel(IndexOfPoints(Rec().order));
  m_nShownIndex = m_cmbPointCount.GetCurSel();
  if (!m_strCalFile.IsEmpty()) SetData(m_strCalFile);
  SetGridCtlState(Rec().Stacks[0].grid != 0);
  return TRUE;
}

void CDlgCalLsm::InitUI() {
  orvcali::SetCalFormTexts(this);
  // The nine-point figure belongs to the 3 x 3 grid: the button is greyed for any other.
  GetDlgItem(IDC_MARK_CAL)->SetToolTipText(
      orv::ui::LocalText(L"LIT_MARK_CAL_TIP", L"仅用于3X3检定点数: 其他点数请用标刻校正点").c_str());
}

int CDlgCalLsm::CurrentIndex() const {
  return const_cast<CComboBox&>(m_cmbPointCount).GetCurSel();
}

void CDlgCalLsm::SetCtlStatus(BOOL bEnable) {
  if (!m_bUpdateCtl) return;
  const int index = CurrentIndex();
  GetDlgItem(IDC_MARK_MAX)->EnableWindow(bEnable);
  GetDlgItem(IDC_MARK_CAL)->EnableWindow(bEnable && index == 0);
  GetDlgItem(IDC_MARK_MCAL)->EnableWindow(bEnable && index > 0);
  GetDlgItem(IDC_MARK_REGRESS)->EnableWindow(bEnable);
}

void CDlgCalLsm::SetGridCtlState(BOOL bShow) {
  orvcali::ShowScaleLineControls(this, bShow);
}

void CDlgCalLsm::OnEditSelectall() {
  m_Grid.SelectAllCells();
}

// Enter and Escape go straight to the focused control (the cell editor takes them), so that
// neither reaches the dialog's default button or its cancel handling.
BOOL CDlgCalLsm::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
    TranslateMessage(pMsg);
    DispatchMessage(pMsg);
    return TRUE;
  }
  return CDialogEx::PreTranslateMessage(pMsg);
}

void CDlgCalLsm::OnPaint() {
  CDialogEx::OnPaint();
}
