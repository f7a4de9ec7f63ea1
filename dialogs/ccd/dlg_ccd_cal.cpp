// CDlgCCDCal: the wizard frame: its two child forms, the stage buttons, the live picture, the
// picture-format switches on their threads behind the tip dialog, help and closing.
#include "dialogs/ccd/dlg_ccd_cal.h"

#include <algorithm>
#include <system_error>

#include "dialogs/ccd/camera_service.h"
#include "hostapi/lang.h"
#include "hostapi/vision.h"
#include "platform/clock.h"
#include "platform/debug_sink.h"
#include "resources/resource_ids.h"

namespace {

// Marks m_dwLastSwitchTick as holding no earlier switch, so that the next switch can start without
// a wait.
constexpr uint32_t kNoSwitch = 0xFFFFFFFFu;
constexpr uint32_t kSettleMs = 8000;
// The longest real wait for the tip's window before the done message is sent all the same.
constexpr int kTipShowTimeoutMs = 10000;

// The millisecond count is cut to 32 bits and wraps. Elapsed times stay right because they are
// unsigned differences: from 0xFFFFFF00 to 0x00000100 is 0x200, that is 512 ms. Compare
// differences, not the ticks themselves.
uint32_t Tick() {
  return static_cast<uint32_t>(orv::ProcessClock().NowMs());
}

// Waits until 8 s have passed since the last switch ended, in 1000 ms sleeps (both scaled to the
// camera's time, orvcali::CameraWaitMs: a simulated camera waits as fast as its world runs).
void SettleAfterLastSwitch(RADUvevez* vision) {
  if (vision->m_dwLastSwitchTick == kNoSwitch) return;
  const int64_t settle = orvcali::CameraWaitMs(kSettleMs), sleep = orvcali::CameraWaitMs(1000);
  for (;;) {
    if (Tick() - vision->m_dwLastSwitchTick >= settle) return;
    orv::ProcessClock().SleepMs(sleep);
    if (vision->m_dwLastSwitchTick == kNoSwitch) return;
  }
}

// Marks the end of a switch and waits 8 s after it, in 1000 ms sleeps (scaled as above).
void SettleAfterThisSwitch(RADUvevez* vision) {
  const int64_t settle = orvcali::CameraWaitMs(kSettleMs), sleep = orvcali::CameraWaitMs(1000);
  const uint32_t now = Tick();
  vision->m_dwLastSwitchTick = now;
  while (Tick() - now < settle) orv::ProcessClock().SleepMs(sleep);
}

// The tip's second line: which way the camera switches and about how many seconds it takes (the
// wait after the previous switch and the switch's own settle).
CString SwitchDetail(bool opening) {
  RADUvevez* vision = RADUvevez::GetInstance();
  int64_t ms = orvcali::CameraWaitMs(kSettleMs);
  if (vision->m_dwLastSwitchTick != kNoSwitch) {
    const int64_t since = Tick() - vision->m_dwLastSwitchTick;
    ms += std::max<int64_t>(0, orvcali::CameraWaitMs(kSettleMs) - since);
  }
  CString text = CLang::Instance()->GetString(opening ? L"IDS_WIZARD_SWITCH_OPENING"
                                                      : L"IDS_WIZARD_SWITCH_CLOSING");
  text.Replace(L"%1", std::to_wstring(std::max<int64_t>(1, (ms + 500) / 1000)).c_str());
  return text;
}

// SendMessage returns only after the tip's thread has handled the message, so EndDialog has been
// called on the tip by the time this function returns.
void CloseTip(CPictureConvertTips& tips) {
  tips.WaitUntilShown(kTipShowTimeoutMs);
  ::SendMessage(tips.GetSafeHwnd(), WM_CONVERT_DONE, 0, 0);
}

}  // namespace

IMPLEMENT_DYNAMIC(CDlgCCDCal, CDialogEx)

BEGIN_MESSAGE_MAP(CDlgCCDCal, CDialogEx)
ON_BN_CLICKED(IDCANCEL, &CDlgCCDCal::OnBnClickedCancel)
ON_WM_TIMER()
ON_WM_CLOSE()
ON_BN_CLICKED(IDC_MARK_CCD_BUTTON, &CDlgCCDCal::OnBnClickedMarkCcdButton)
ON_BN_CLICKED(IDC_NEXT_BUTTON, &CDlgCCDCal::OnBnClickedNextButton)
ON_BN_CLICKED(IDC_PREVIOUS_BUTTON, &CDlgCCDCal::OnBnClickedPreviousButton)
ON_BN_CLICKED(IDC_BTN_CCDCAILB_CANCLE, &CDlgCCDCal::OnBnClickedBtnCcdcailbCancle)
ON_BN_CLICKED(IDC_CALLSM_HELP, &CDlgCCDCal::OnBnClickedCallsmHelp)
END_MESSAGE_MAP()

CDlgCCDCal::CDlgCCDCal(CWnd* pParent)
    : CDialogEx(IDD, pParent),
      m_dlgCamera(nullptr),
      m_dlgCcdGalvo(nullptr),
      m_dlgConvertTips(nullptr) {}

// The closing switch behind the tip, then the threads are joined before the members go.
CDlgCCDCal::~CDlgCCDCal() {
  if (m_hConvertThread.joinable()) m_hConvertThread.join();
  if (m_hTipThread.joinable()) m_hTipThread.join();
  m_dlgConvertTips.Arm(SwitchDetail(false));
  bool started = true;
  try {
    m_hConvertThread = std::thread(ThreadInitBmpToJpgProcess, this);
  } catch (const std::system_error&) {
    started = false;
  }
  if (started) m_dlgConvertTips.DoModal();
  RADUvevez::GetInstance()->m_nPicMode = 0;
  if (m_hConvertThread.joinable()) m_hConvertThread.join();
  DebugTrace("CCD wizard: the camera is switched back\n");
}

// The wizard binds no control of its own: the forms exchange their data.
void CDlgCCDCal::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
}

BOOL CDlgCCDCal::OnInitDialog() {
  CDialogEx::OnInitDialog();
  m_dlgCamera.Create(CXiangJiCal::IDD, this);
  m_dlgCcdGalvo.m_LmcPar = m_LmcPar;
  m_dlgCcdGalvo.m_bCalChanged = m_bCalChanged;
  m_dlgCcdGalvo.Create(CCcdGalCal::IDD, this);

  CWnd* place = GetDlgItem(IDC_FORM_PLACE);
  CRect rect;
  place->GetWindowRect(&rect);
  ScreenToClient(&rect);
  m_dlgCamera.MoveWindow(&rect, TRUE);
  m_dlgCamera.ShowWindow(SW_SHOW);
  m_dlgCamera.m_pWizard = this;
  m_dlgCcdGalvo.MoveWindow(&rect, TRUE);
  m_dlgCcdGalvo.ShowWindow(SW_HIDE);
  m_dlgCcdGalvo.m_pWizard = this;
  place->ShowWindow(SW_HIDE);

  // Next and previous are shown (the template creates them hidden): the tips send the operator
  // to them, and a finished stage (a camera calibrated before, a 3 x 3 round already stored) can
  // be passed by. ShowStep enables them stage by stage.
  GetDlgItem(IDC_NEXT_BUTTON)->ShowWindow(SW_SHOW);
  GetDlgItem(IDC_PREVIOUS_BUTTON)->ShowWindow(SW_SHOW);
  m_dlgCcdGalvo.ShowStep(0);
  for (int id : {IDC_MARK_CCD_BUTTON, IDCANCEL, IDC_CALLSM_HELP}) {
    GetDlgItem(id)->EnableWindow(FALSE);
  }

  m_dlgConvertTips.Arm(SwitchDetail(true));
  try {
    m_hTipThread = std::thread(ThreadTipProcess, this);
    m_hConvertThread = std::thread(ThreadInitJpgToBmpProcess, this);
  } catch (const std::system_error&) {
    // Without the switching thread nobody would end the tip or free the buttons: do it here.
    if (m_hTipThread.joinable()) CloseTip(m_dlgConvertTips);
    for (int id : {IDC_MARK_CCD_BUTTON, IDCANCEL, IDC_CALLSM_HELP}) {
      GetDlgItem(id)->EnableWindow(TRUE);
    }
  }

  for (int i = 0; i < 4; ++i) {
    m_bmpStep[i].LoadBitmap(IDB_CCD_STEP0 + i);
    m_hBmpStep[i] = m_bmpStep[i].GetSafeHandle();
  }
  ShowStepTips(m_dlgCcdGalvo.m_nStep);
  SetTimer(kPictureTimer, 150);
  return TRUE;
}

// A stage outside 0 to 3 has no banner and leaves the present one standing.
void CDlgCCDCal::ShowStepTips(int nStep) {
  if (nStep < 0 || nStep > 3) return;
  GetDlgItem(IDC_STEP_BANNER)
      ->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_hBmpStep[nStep]));
}

// Form 1 is the camera form, form 2 the galvo form, which is put at stage 1 before it appears.
// Another number changes nothing.
void CDlgCCDCal::ShowChildForm(int nForm) {
  if (nForm == 1) {
    m_dlgCamera.ShowWindow(SW_SHOW);
    m_dlgCcdGalvo.ShowWindow(SW_HIDE);
  } else if (nForm == 2) {
    m_dlgCamera.ShowWindow(SW_HIDE);
    m_dlgCcdGalvo.ShowStep(1);
    m_dlgCcdGalvo.ShowWindow(SW_SHOW);
  }
}

// The galvo form works on its own copy of the card, so the results are copied back before the
// dialog ends. IDCANCEL does not mean that the changes were dropped: the caller has to read the
// two members.
void CDlgCCDCal::ExitCalibrate() {
  m_bCalChanged = m_dlgCcdGalvo.m_bCalChanged;
  m_LmcPar = m_dlgCcdGalvo.m_LmcPar;
  EndDialog(IDCANCEL);
}

void CDlgCCDCal::OnBnClickedCancel() {
  EndDialog(IDCANCEL);
}

void CDlgCCDCal::OnClose() {
  CDialogEx::OnClose();
}

void CDlgCCDCal::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kPictureTimer) {
    DrawVisionPic();
  } else if (nIDEvent == kShowFormTimer) {
    // The form switch is a one-shot, so its timer is stopped before the form is changed. Unlike
    // ShowChildForm, this path leaves the stage alone.
    KillTimer(kShowFormTimer);
    if (m_nShowForm == 1) {
      m_dlgCamera.ShowWindow(SW_SHOW);
      m_dlgCcdGalvo.ShowWindow(SW_HIDE);
    } else if (m_nShowForm == 2) {
      m_dlgCamera.ShowWindow(SW_HIDE);
      m_dlgCcdGalvo.ShowWindow(SW_SHOW);
    }
  }
  CDialogEx::OnTimer(nIDEvent);
}

void CDlgCCDCal::DrawVisionPic() {
  CWnd* picture = GetDlgItem(IDC_VISION_PIC);
  if (picture == nullptr) return;
  CDC* dc = picture->GetDC();
  CRect rect;
  picture->GetClientRect(&rect);
  bool del = false;
  // The service reports through del who owns the frame: when it is true, the frame must be deleted
  // here after drawing. Without a frame the last picture stays, and the DC is released in both
  // cases.
  VisionBitmap* frame = RADUvevez::GetInstance()->GetWorkerBmp(del);
  if (frame != nullptr) {
    dc->DrawImage(*frame, CRect(0, 0, rect.Width(), rect.Height()));
    if (del) delete frame;
  }
  picture->ReleaseDC(dc);
}

// While a run or its camera follow-up is pending the stage buttons do nothing: a second run would
// be measured as the first one's, or clear the correction file under it.
void CDlgCCDCal::OnBnClickedMarkCcdButton() {
  if (m_dlgCcdGalvo.IsRunPending()) return;
  const int step = m_dlgCcdGalvo.m_nStep;
  if (step == 0) {
    if (m_dlgCamera.CalibrateCamera()) {
      m_dlgCcdGalvo.m_nStep = 1;
      ShowStepTips(1);
    }
    return;
  }
  if (step < 1 || step > 3) return;
  const int compared = RADUvevez::GetInstance()->CompareLibrate();
  if (compared == -1 || compared == -2) {
    const CString cause = orvcali::LastCameraFailure();
    MessageBox(CString(orv::ui::LocalText(L"LIT_BOARD_NOT_CALIBRATED", L"标定板没有校准").c_str()) +
                   L"\n" +
                   (cause.IsEmpty() ? CLang::Instance()->GetString(L"IDS_VISION_NOT_CALIBRATED") : cause),
               nullptr, MB_OK);
    return;
  }
  if (compared == -3) {
    MessageBox(orv::ui::LocalText(L"LIT_REMOVE_BOARD", L"请拿走标定板").c_str(), nullptr, MB_OK);
    return;
  }
  if (step == 1) {
    // The question says what each answer does: the file is cleared only with a backup beside
    // it, which comes back on any cancel or failure until the stage has stored its correction.
    CLang* lang = CLang::Instance();
    const CString question = CString(orv::ui::LocalText(L"LIT_CLEAR_COR_FILE", L"是否清除当前的校正文件?").c_str()) +
                             L"\n" + lang->GetString(L"IDS_WIZARD_CLEAR_YES") + L"\n" +
                             lang->GetString(L"IDS_WIZARD_CLEAR_NO");
    if (MessageBox(question, nullptr, MB_YESNO) != IDYES) return;
    if (m_dlgCcdGalvo.ClearCorrectionFile() < 0) {
      m_dlgCcdGalvo.RestoreCorrection();
      return;
    }
  }
  if (MessageBox(orv::ui::LocalText(L"LIT_PAPER_PLACED", L"请确认振镜下面平放了标刻纸?").c_str(), nullptr, MB_YESNO) == IDYES) {
    m_dlgCcdGalvo.MarkCurrentStep();
  }
  // Nothing marked (No, Escape, the interlock refused): the cleared file goes back as it was.
  if (!m_dlgCcdGalvo.IsRunPending()) m_dlgCcdGalvo.RestoreCorrection();
}

// Moves one stage forward without asking for a calibration or a marking run. Leaving stage 0 also
// swaps the camera form for the galvo form; stage 3 is the last and stays.
void CDlgCCDCal::OnBnClickedNextButton() {
  if (m_dlgCcdGalvo.IsRunPending()) return;
  switch (m_dlgCcdGalvo.m_nStep) {
    case 0:
      m_dlgCamera.ShowWindow(SW_HIDE);
      m_dlgCcdGalvo.ShowStep(1);
      m_dlgCcdGalvo.ShowWindow(SW_SHOW);
      m_dlgCcdGalvo.ShowStep(1);
      break;
    case 1:
      m_dlgCcdGalvo.ShowStep(2);
      break;
    case 2:
      m_dlgCcdGalvo.ShowStep(3);
      break;
    default:
      break;
  }
}

// Goes back one stage at a time. From stage 1 the camera form returns, and at stage 0 nothing
// happens.
void CDlgCCDCal::OnBnClickedPreviousButton() {
  if (m_dlgCcdGalvo.IsRunPending()) return;
  switch (m_dlgCcdGalvo.m_nStep) {
    case 3:
      m_dlgCcdGalvo.ShowStep(2);
      break;
    case 2:
      m_dlgCcdGalvo.ShowStep(1);
      break;
    case 1:
      m_dlgCamera.ShowWindow(SW_SHOW);
      m_dlgCcdGalvo.ShowWindow(SW_HIDE);
      m_dlgCcdGalvo.ShowStep(0);
      break;
    default:
      break;
  }
}

void CDlgCCDCal::OnBnClickedBtnCcdcailbCancle() {
  m_dlgCcdGalvo.OnBnClickedBtnCcdcailbCancle();
}

void CDlgCCDCal::OnBnClickedCallsmHelp() {
  m_dlgCcdGalvo.OnBnClickedHelp();
}

// The modal loop runs on this thread, so the wizard's own thread is free while the tip is up. It
// returns when CloseTip's message ends the dialog.
unsigned CDlgCCDCal::ThreadTipProcess(void* pWizard) {
  static_cast<CDlgCCDCal*>(pWizard)->m_dlgConvertTips.DoModal();
  return 1;
}

unsigned CDlgCCDCal::ThreadInitJpgToBmpProcess(void* pWizard) {
  CDlgCCDCal* wizard = static_cast<CDlgCCDCal*>(pWizard);
  RADUvevez* vision = RADUvevez::GetInstance();
  SettleAfterLastSwitch(vision);
  vision->m_nPicMode = 1;
  if (vision->GetEnableCCD()) {
    vision->UnInitJPG();
    vision->InitBMP(nullptr);
  }
  SettleAfterThisSwitch(vision);
  CloseTip(wizard->m_dlgConvertTips);
  for (int id : {IDC_MARK_CCD_BUTTON, IDCANCEL, IDC_CALLSM_HELP}) {
    CWnd* button = wizard->GetDlgItem(id);
    if (button != nullptr) button->EnableWindow(TRUE);
  }
  DebugTrace("CCD wizard: the camera is switched, the buttons are free\n");
  return 0;
}

// Started by the destructor, so unlike the opening switch it touches no wizard button, only the
// tip. The mode goes back to 0 after the format has changed, not before.
unsigned CDlgCCDCal::ThreadInitBmpToJpgProcess(void* pWizard) {
  CDlgCCDCal* wizard = static_cast<CDlgCCDCal*>(pWizard);
  RADUvevez* vision = RADUvevez::GetInstance();
  SettleAfterLastSwitch(vision);
  if (vision->GetEnableCCD()) {
    vision->UnInitBMP();
    vision->InitJPG(nullptr);
  }
  vision->m_nPicMode = 0;
  SettleAfterThisSwitch(vision);
  CloseTip(wizard->m_dlgConvertTips);
  return 0;
}
