// CCcdGalCal: construction, data exchange, initialisation and texts, the point list, the stage
// texts of the wizard (ShowStep), and the camera flow after a run (timer 2, CcdMeasure, the
// N-point calibration, closing).
#include <cmath>

#include "calibration/measured_text.h"
#include "calibration/rigid_motion.h"
#include "dialogs/ccd/camera_service.h"
#include "dialogs/ccd/ccd_gal_cal.h"
#include "dialogs/ccd/correction_backup.h"
#include "dialogs/ccd/dlg_ccd_cal.h"
#include "dialogs/common/cal_form.h"
#include "hostapi/help_opener.h"
#include "hostapi/lang.h"
#include "hostapi/vision.h"
#include "platform/debug_sink.h"
#include "platform/files.h"
#include "platform/numconv.h"
#include "platform/paths.h"
#include "resources/resource_ids.h"

namespace {

CString Text(const wchar_t* key) {
  return CLang::Instance()->GetString(key);
}

CString Format(const wchar_t* format, double value) {
  CString text;
  text.Format(format, value);
  return text;
}

// Both limits are included, and the test is narrower than the data exchange, which takes any size
// from 20 up to the field size: with a field of 120, a size of 70 passes the exchange but is
// refused here.
bool AreaInRange(double area) {
  return area >= 80.0 && area <= 160.0;
}

CString AreaOutOfRange() {
  return orv::ui::LocalText(L"LIT_AREA_OUT_OF_RANGE", L"检定区域不在80~160内");
}

// One stage's texts in the wizard: entry and stack of the list (-1: unchanged), the first tip,
// the action button, the second tip (each a literal with its key: LIT_STAGE<n>_TIP1, _ACTION,
// _TIP2), and whether next and previous are enabled.
struct StageTexts {
  int entry;
  const wchar_t* tip1;
  const wchar_t* action;
  const wchar_t* tip2;
  bool next;
  bool previous;
};

// Indexed by the stage number, so ShowStep checks for 0 to 3 first. The entry serves both as the
// combo box index and as the stack number: 0 stands for 9 marks, 2 for 81.
constexpr StageTexts kStages[4] = {
    {-1, L"请把标定板平放在振镜中心，然后单击相机校准", L"相机校准",
     L"如果相机已经标定好，请单击下一步进入3X3校准", true, false},
    {0, L"请把标刻纸张，平放在振镜中心，单击3 X 3校准", L"3 X 3 校准",
     L"如果3X3校准已做好，请单击下一步，进入9 X 9校准", true, true},
    {2, L"请把标刻纸张，平放在振镜中心，单击9 X 9校准", L"9 X 9 校准",
     L"如果9 X 9校准已做好，请单击下一步，所见所得校准", true, true},
    {2, L"请把标刻纸张，平放在振镜中心，单击所见所得校准", L"所见所得校准",
     L"如果所见所得校准已做好，请单击关闭完成校准", false, true},
};

// The key is put together from stage and part, so stage 2 with TIP1 looks up LIT_STAGE2_TIP1. A
// renamed part must be renamed in the text keys as well.
CString StageText(int stage, const wchar_t* part, const wchar_t* literal) {
  return orv::ui::LocalText(L"LIT_STAGE" + std::to_wstring(stage) + L"_" + part, literal);
}

}  // namespace

int CameraMarksOfIndex(int index) {
  // Every grid of kOrders but 25 x 25, which the camera's road never offered.
  if (index < 0 || index >= kStackCount || OrderOfSlot(index) == 25) return 0;
  const int n = OrderOfSlot(index);
  return n * n;
}

BEGIN_MESSAGE_MAP(CCcdGalCal, CDialogEx)
ON_BN_CLICKED(IDC_LOAD_NEWFILE, &CCcdGalCal::OnBnClickedLoadNewfile)
ON_BN_CLICKED(IDC_SAVE, &CCcdGalCal::OnBnClickedSave)
ON_BN_CLICKED(IDC_CALLSM_HELP, &CCcdGalCal::OnBnClickedHelp)
ON_BN_CLICKED(IDC_RESET, &CCcdGalCal::OnBnClickedReset)
ON_BN_CLICKED(IDC_MARK_REGRESS, &CCcdGalCal::OnBnClickedMarkRegress)
ON_BN_CLICKED(IDC_MARK_MAX, &CCcdGalCal::OnBnClickedMarkMax)
ON_BN_CLICKED(IDC_BUTTON_STOPMARK, &CCcdGalCal::OnBnClickedButtonStopmark)
ON_CBN_SELCHANGE(IDC_CMB_PNTCOUNT, &CCcdGalCal::OnCbnSelchangeCmbPntcount)
ON_BN_CLICKED(IDC_MARK_MCAL, &CCcdGalCal::OnBnClickedMarkMcal)
ON_BN_CLICKED(IDC_BTN_CCD, &CCcdGalCal::OnBnClickedBtnCcd)
ON_BN_CLICKED(IDC_MARK_NINE_POINT, &CCcdGalCal::OnBnClickedMarkNinePoint)
ON_BN_CLICKED(IDC_BTN_CCDCAILB_CANCLE, &CCcdGalCal::OnBnClickedBtnCcdcailbCancle)
ON_BN_CLICKED(IDC_BTN_CCDCAILB, &CCcdGalCal::OnBnClickedBtnCcdcailb)
ON_EN_KILLFOCUS(IDC_CALIB_SIZE, &CCcdGalCal::OnEnKillfocusCalibSize)
ON_BN_CLICKED(IDCANCEL, &CCcdGalCal::OnBnClickedCancel)
ON_BN_CLICKED(IDC_NEXT_BUTTON, &CCcdGalCal::OnBnClickedNextButton)
ON_BN_CLICKED(IDC_PREVIOUS_BUTTON, &CCcdGalCal::OnBnClickedPreviousButton)
ON_BN_CLICKED(IDC_MARK_CCD_BUTTON, &CCcdGalCal::OnBnClickedMarkCcdButton)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CCcdGalCal::CCcdGalCal(CWnd* pParent)
    : CDialogEx(IDD, pParent), m_backup(std::make_unique<orvcali::CorrectionBackup>()) {
  m_MarkCtl.nMarkMode = 10;
}

// A worker still running would reach a form that is gone: stop the run and wait for it.
CCcdGalCal::~CCcdGalCal() {
  StopRunForClosing();
}

// The form's window goes when the wizard closes, however it closes: a run still marking stops
// now, before the wizard switches the camera back, not when the objects go.
void CCcdGalCal::OnDestroy() {
  StopRunForClosing();
  // Closed before stage 1 stored its correction: the old one comes back.
  RestoreCorrection();
  CDialogEx::OnDestroy();
}

void CCcdGalCal::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST_POINTS, m_listPoints);
  DDX_Control(pDX, IDC_CMB_PNTCOUNT, m_cmbPointCount);
  DDX_Text(pDX, IDC_SCALE_LINES, m_nScaleLines);
  DDX_Check(pDX, IDC_GRID_METHOD, m_bGridMethod);
  DDX_Text(pDX, IDC_SQUARE_STEP, m_fSquareStep);
  DDV_MinMaxFloat(pDX, m_fSquareStep, 1.0f, 100.0f);
  DDX_Text(pDX, IDC_CAL_FILE, m_strCalFile);
  DDX_Text(pDX, IDC_CALIB_SIZE, Rec().ValSize);
  DDX_Text(pDX, IDC_FIELD_SIZE, m_dFieldSize);
  DDV_MinMaxFloat(pDX, static_cast<float>(m_dFieldSize), 20.0f, 1000.0f);
  // The upper limit is the field size read just above, so that exchange has to come first. With a
  // field of 120, a size of 130 makes UpdateData fail, which is what OnEnKillfocusCalibSize reacts
  // to.
  DDV_MinMaxFloat(pDX, static_cast<float>(Rec().ValSize), 20.0f, static_cast<float>(m_dFieldSize));
}

BOOL CCcdGalCal::OnInitDialog() {
  // The base call runs the first data exchange, which attaches the list and the combo box; nothing
  // before it may touch those controls.
  CDialogEx::OnInitDialog();
  orvcali::FindMarkHost(m_pFrame, m_pMarkMgr, m_strDevNo);
  m_strCalFile = m_LmcPar.strCorFile;
  InitUI();
  m_cmbPointCount.SetCurSel(0);
  m_listPoints.SetExtendedStyle(m_listPoints.GetExtendedStyle() | LVS_EX_GRIDLINES |
                                LVS_EX_FULLROWSELECT);
  m_listPoints.ModifyStyle(0, LVS_SINGLESEL);
  m_listPoints.SetBkColor(RGB(255, 255, 224));
  m_listPoints.SetTextBkColor(RGB(160, 160, 160));
  m_listPoints.SetTextColor(RGB(0, 0, 255));
  CFont font;
  font.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
  m_listPoints.SetFont(&font, TRUE);
  SetGridHeader();
  // The exchange has already run with the member's default, so the record's field size is taken
  // over here and its text written to the control directly.
  m_dFieldSize = Rec().WorkSize;
  SetDlgItemText(IDC_FIELD_SIZE, Format(L"%3.0f", m_dFieldSize));
  m_cmbPointCount.SetCurSel(IndexOfPoints(Rec().order));
  if (!m_strCalFile.IsEmpty()) SetData(m_strCalFile);
  orvcali::ShowScaleLineControls(this, Rec().Stacks[0].grid != 0);
  RADUvevez* vision = RADUvevez::GetInstance();
  GetDlgItem(IDC_BUTTON_LOAD_DATA)->ShowWindow(vision->GetEnableCCD() ? SW_HIDE : SW_SHOW);
  // The wizard's stage controls; m_pWizard is set only after this form exists, its parent is
  // the wizard already.
  if (CWnd* wizard = GetParent()) {
    for (int id : {IDC_STEP_TIP1, IDC_STEP_TIP2, IDC_MARK_CCD_BUTTON, IDC_NEXT_BUTTON,
                   IDC_PREVIOUS_BUTTON}) {
      if (CWnd* control = wizard->GetDlgItem(id)) control->SetFont(&font, TRUE);
    }
  }
  // Goes into the figures of both camera runs, in place of the member's default of 4.0.
  m_fCrossSize = vision->GetCCDCrossSize();
  return TRUE;
}

void CCcdGalCal::InitUI() {
  static const struct {
    int id;
    const wchar_t* key;
  } kCameraTexts[] = {
      {IDC_BTN_CCD, L"IDC_BTN_CCD"},
      {IDC_MARK_NINE_POINT, L"IDC_BTN_CCD_CAILBMARK"},
      {IDC_BTN_CCDCAILB_CANCLE, L"IDC_BTN_CCDCAILB_CANCLE"},
      {IDC_BTN_CCDCAILB, L"IDC_BTN_CCDCAILB"},
  };
  orvcali::SetCalFormTexts(this);
  for (const auto& t : kCameraTexts) SetDlgItemText(t.id, Text(t.key));
  // The buttons that do nothing in this form take no key letter (and keep the room it takes).
  for (int id : {IDC_BUTTON_LOAD_DATA, IDC_SET_SCALEX, IDC_SET_SCALEY, IDC_MARK_CAL}) {
    CString text;
    GetDlgItemText(id, text);
    SetDlgItemText(id, orvcali::WithoutKeyLetter(text));
  }
  // After a round the measured columns hold the camera's values in the board's frame, as the
  // engine stores them: they may lie far from the nominal ones although the round succeeded.
  const std::wstring note = orv::ui::LocalText(L"LIT_POINT_LIST_TIP",
                                               L"实测值为相机在标定板坐标系中的测量值"
                                               L"(校正引擎存储的数值)，可与理论值相差较大");
  GetDlgItem(IDC_LIST_POINTS)->SetToolTipText(note.c_str());
}

int CCcdGalCal::CurrentIndex() const {
  // GetCurSel is not a const method, hence the cast; the selection is only read.
  return const_cast<CComboBox&>(m_cmbPointCount).GetCurSel();
}

void CCcdGalCal::SetGridHeader() {
  static const wchar_t* const kHeads[] = {L"IDS_CALIB_NO", L"IDS_CALIB_XV-CALI",
                                          L"IDS_CALIB_YV-CALI", L"IDS_CALIB_XV-REAL",
                                          L"IDS_CALIB_YV-REAL"};
  // FillList and CcdMeasure address the columns by number: 0 the point number, 1 and 2 nominal x
  // and y, 3 and 4 measured x and y. A change of order here has to be made there too.
  for (int c = 0; c < 5; ++c) {
    m_listPoints.InsertColumn(c, Text(kHeads[c]), LVCFMT_LEFT, c == 0 ? 38 : 88);
  }
}

void CCcdGalCal::FillList(const std::vector<tagCalPoint>& points, int rows, const wchar_t* format) {
  m_listPoints.DeleteAllItems();
  for (int k = 0; k < rows; ++k) {
    CString number;
    number.Format(L"%d", k + 1);
    const int row = m_listPoints.InsertItem(k, number);
    // A row without a point keeps its number but stays blank, so a stack of order 3 with no points
    // shows nine numbered, empty rows.
    if (static_cast<int>(points.size()) <= k) continue;
    const tagCalPoint& p = points[k];
    m_listPoints.SetItemText(row, 1, Format(format, p.xNominal));
    m_listPoints.SetItemText(row, 2, Format(format, p.yNominal));
    m_listPoints.SetItemText(row, 3, Format(format, p.xMeasured));
    m_listPoints.SetItemText(row, 4, Format(format, p.yMeasured));
  }
}

void CCcdGalCal::SetGridData(const tagStack& stk) {
  // The row count comes from the order, not from the points held: order 9 gives 81 rows even when
  // fewer points are there. ShowStackData goes by the points instead and shows an empty list for
  // an empty stack.
  FillList(stk.Points, stk.order * stk.order, L"%3.05f");
  Invalidate(TRUE);
}

void CCcdGalCal::ShowStackData(int nStack) {
  UpdateData(TRUE);
  // Without a selection the list keeps what it shows.
  if (nStack == -1) return;
  if (nStack < 0 || nStack >= kStackCount) return;
  const tagStack& stack = Rec().Stacks[nStack];
  FillList(stack.Points, static_cast<int>(stack.Points.size()), L"%3.04f");
}

int CCcdGalCal::ResetGridData(int nStack) {
  if (!AreaInRange(Rec().ValSize)) {
    MessageBox(AreaOutOfRange(), nullptr, MB_OK);
    return -1;
  }
  if (nStack < 0 || nStack >= kStackCount) nStack = 0;
  const int n = PointsOfIndex(nStack);
  Rec().Stacks[nStack].Points.clear();
  const std::vector<tagCalPoint> grid = orv::ResetGrid(n, Rec().ValSize);
  FillList(grid, n * n, L"%3.04f");
  Invalidate(TRUE);
  return 0;
}

void CCcdGalCal::OnBnClickedReset() {
  if (!UpdateData(TRUE)) return;
  // ResetGridData checks this too; checking here as well keeps the user from confirming a reset
  // that would then be refused.
  if (!AreaInRange(Rec().ValSize)) {
    MessageBox(AreaOutOfRange(), nullptr, MB_OK);
    return;
  }
  if (MessageBox(Text(L"IDC_CHECKRESET_CONTENT"), Text(L"IDC_RESET_PROMPT"),
                 MB_YESNO | MB_ICONSTOP) == IDNO) {
    return;
  }
  ResetGridData(CurrentIndex());
}

void CCcdGalCal::OnCbnSelchangeCmbPntcount() {
  UpdateData(TRUE);
  ShowStackData(CurrentIndex());
}

void CCcdGalCal::OnEnKillfocusCalibSize() {
  // A failed exchange has already stored the typed size in the record, so it is clamped there and
  // written back: with a field of 120, 130 becomes 120.0 and 10 becomes 20.0.
  if (UpdateData(TRUE)) return;
  if (Rec().ValSize < 20.0) {
    Rec().ValSize = 20.0;
  } else if (Rec().ValSize > m_dFieldSize) {
    Rec().ValSize = m_dFieldSize;
  }
  SetDlgItemText(IDC_CALIB_SIZE, Format(L"%0.1f", Rec().ValSize));
}

void CCcdGalCal::ShowStep(int nStep) {
  if (nStep >= 0 && nStep <= 3) {
    const StageTexts& stage = kStages[nStep];
    if (stage.entry >= 0) {
      m_cmbPointCount.SetCurSel(stage.entry);
      ShowStackData(stage.entry);
    }
    m_nStep = nStep;
    if (m_pWizard != nullptr) {
      m_pWizard->SetDlgItemText(IDC_STEP_TIP1, StageText(nStep, L"TIP1", stage.tip1));
      m_pWizard->SetDlgItemText(IDC_MARK_CCD_BUTTON, StageText(nStep, L"ACTION", stage.action));
      m_pWizard->SetDlgItemText(IDC_STEP_TIP2, StageText(nStep, L"TIP2", stage.tip2));
      m_pWizard->GetDlgItem(IDC_NEXT_BUTTON)->EnableWindow(stage.next);
      m_pWizard->GetDlgItem(IDC_PREVIOUS_BUTTON)->EnableWindow(stage.previous);
    }
  }
  if (m_pWizard != nullptr) m_pWizard->ShowStepTips(m_nStep);
  DebugTrace("CCD wizard: stage %d\n", m_nStep);
}

// OnBnClickedMarkMcal sets the stage anew from the combo box, so choosing entry 2 by hand at stage
// 1 marks the 9 x 9 figure and goes on as stage 2. The result is true even when no run was
// started.
bool CCcdGalCal::MarkCurrentStep() {
  if (m_nStep == 1 || m_nStep == 2) {
    OnBnClickedMarkMcal();
  } else if (m_nStep == 3) {
    OnBnClickedMarkNinePoint();
  }
  return true;
}

void CCcdGalCal::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kMeasureTimer) {
    // A window timer repeats until it is killed, and the message boxes opened while measuring keep
    // dispatching messages; left running, it would enter this handler again. The pending flag
    // falls only after the measurement is done.
    KillTimer(kMeasureTimer);
    MeasureFinishedRun();
    SetRunPending(false);
  }
  CDialogEx::OnTimer(nIDEvent);
}

void CCcdGalCal::MeasureFinishedRun() {
  if (m_nStep != 1 && m_nStep != 2) {
    OnBnClickedBtnCcdcailb();
    return;
  }
  if (!CcdMeasure()) {
    SayMeasureFailed();
    return;
  }
  // The result is in the board's frame: the message says where the galvo's axes lie on it.
  std::vector<orv::PlanePoint> nominal, measured;
  for (int row = 0; row < m_listPoints.GetItemCount(); ++row) {
    auto at = [&](int column) { return orv::wtof(m_listPoints.GetItemText(row, column)); };
    nominal.push_back({at(1), at(2)});
    measured.push_back({at(3), at(4)});
  }
  const orv::RigidMotion placed = orv::FitRigidMotion(nominal, measured);
  CString where = Text(L"IDS_WIZARD_BOARD_FRAME");
  where.Replace(L"%1", Format(L"%.3f", placed.dx_mm));
  where.Replace(L"%2", Format(L"%.3f", placed.dy_mm));
  where.Replace(L"%3", Format(L"%.2f", placed.turn_rad * 1000.0));
  MessageBox(CString(L"Calib Galv success!\n") + where, nullptr, MB_OK);
  const int step = m_nStep;
  SaveCalibration(step == 1 ? 0 : 2);
  if (step == 1) {
    // The stage's correction is stored: the cleared file's backup goes; a failed store puts the
    // old correction back.
    if (m_bLastSaveOk) {
      m_backup->Drop();
    } else if (RestoreCorrection()) {
      MessageBox(Text(L"IDS_WIZARD_RESTORED"), nullptr, MB_OK);
      return;
    }
    m_cmbPointCount.SetCurSel(2);
    ShowStackData(2);
    ShowStep(2);
  } else {
    ShowStep(3);
  }
}

// The measured columns take the camera's values only when the service measured every mark the
// list stands for: a short or non-finite answer counts as a failed measurement, so that no
// correction is ever computed from points the camera did not report.
bool CCcdGalCal::CcdMeasure() {
  const int marks = CameraMarksOfIndex(CurrentIndex());
  // Whole units only, with the fraction cut off: a size of 125 gives 62.
  const int half = static_cast<int>(Rec().ValSize * 0.5);
  std::vector<tagPOINTF> points;
  // Cleared before the call, so a measurement that fails leaves no noise figure from an earlier
  // one behind.
  m_dCameraNoise = 0.0;
  if (RADUvevez::GetInstance()->CalibGalv(marks, points, half, half) == 0) return false;
  if (static_cast<int>(points.size()) < marks) return false;
  for (int i = 0; i < marks; ++i) {
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
  }
  const int rows = m_listPoints.GetItemCount();
  // Only the list changes here, not the record, and rows beyond the measured marks keep their
  // values.
  for (int i = 0; i < marks && i < rows; ++i) {
    m_listPoints.SetItemText(i, 3, Format(L"%.3f", points[i].x));
    m_listPoints.SetItemText(i, 4, Format(L"%.3f", points[i].y));
  }
  m_dCameraNoise = RADUvevez::GetInstance()->GetMeasureNoise();
  return true;
}

void CCcdGalCal::SayMeasureFailed() {
  CString text = L"Calib Galv fail!";
  const CString cause = orvcali::LastCameraFailure();
  if (!cause.IsEmpty()) text += L"\n" + cause;
  if (m_nStep == 1 && RestoreCorrection()) text += L"\n" + Text(L"IDS_WIZARD_RESTORED");
  MessageBox(text, nullptr, MB_OK);
}

void CCcdGalCal::OnBnClickedBtnCcd() {
  if (CcdMeasure()) {
    MessageBox(L"Calib Galv success!", nullptr, MB_OK);
  } else {
    SayMeasureFailed();
  }
}

void CCcdGalCal::OnBnClickedBtnCcdcailb() {
  const double a = Rec().ValSize;
  const int r = RADUvevez::GetInstance()->CalibNpoints(
      static_cast<int>(-a / 2), static_cast<int>(a / 2), static_cast<int>(a / 2),
      static_cast<int>(a / 2), static_cast<int>(a));
  if (r != 0) {
    MessageBox(L"Npoints Calib success!", nullptr, MB_OK);
    HandBackToWizard();
  } else {
    const CString cause = orvcali::LastCameraFailure();
    MessageBox(cause.IsEmpty() ? CString(L"Npoints Calib fail!") : L"Npoints Calib fail!\n" + cause,
               nullptr, MB_OK);
  }
}

void CCcdGalCal::OnBnClickedBtnCcdcailbCancle() {
  if (MessageBox(orv::ui::LocalText(L"LIT_DELETE_VIEW_CAL", L"确认删除所见所得功能吗?").c_str(), nullptr, MB_YESNO) != IDYES) return;
  const bool cleared = RADUvevez::GetInstance()->ClearCalibNpoints() != 0;
  MessageBox(cleared ? L"Clear Npoints Calib success!" : L"Clear Npoints Calib fail!", nullptr,
             MB_OK);
}

void CCcdGalCal::HandBackToWizard() {
  if (m_pWizard == nullptr) return;
  // The flag and the record are copied before the wizard is ended. It ends with IDCANCEL even
  // after a successful calibration, so m_bCalChanged, not the dialog result, tells whether
  // something changed.
  m_pWizard->m_bCalChanged = m_bCalChanged;
  m_pWizard->m_LmcPar = m_LmcPar;
  m_pWizard->EndDialog(IDCANCEL);
}

void CCcdGalCal::OnBnClickedCancel() {
  HandBackToWizard();
  // As the wizard's child the form is not modal, and ending the wizard is enough; this is for a
  // form run as a dialog of its own.
  if (IsModal()) EndDialog(IDCANCEL);
}

void CCcdGalCal::OnBnClickedNextButton() {
  // Moves on without measuring or saving; at any stage other than 1 and 2 nothing happens.
  if (m_nStep == 1) {
    ShowStep(2);
  } else if (m_nStep == 2) {
    ShowStep(3);
  }
}

void CCcdGalCal::OnBnClickedPreviousButton() {
  if (m_nStep == 3) {
    ShowStep(2);
  } else if (m_nStep == 2) {
    ShowStep(1);
  } else if (m_nStep == 1 && m_pWizard != nullptr) {
    // Going back from stage 1 swaps the visible page for the camera's and leaves m_nStep at 1.
    m_pWizard->m_dlgCamera.ShowWindow(SW_SHOW);
    ShowWindow(SW_HIDE);
  }
}

void CCcdGalCal::OnBnClickedHelp() {
  // The .chm name beside the program, opened in the form this platform has and in the dialogs'
  // language (HelpDocumentPath).
  CString path = orv::HelpDocumentPath(orv::ExeFolder() + L"help/Quvi视觉使用说明.chm",
                                        CLang::Instance()->Language());
  if (orv::Fs().FileExists(path.str())) {
    ExeAttachPrag(path);
  } else {
    AfxMessageBox(Text(L"IDS_NO_HELPDOC"));
  }
}
