// CXiangJiCal: the camera calibration on the board and the display of the stored board picture.
#include "dialogs/ccd/xiangji_cal.h"

#include <memory>

#include "dialogs/ccd/camera_service.h"
#include "dialogs/ccd/dlg_ccd_cal.h"
#include "hostapi/vision.h"
#include "platform/numconv.h"
#include "resources/resource_ids.h"

BEGIN_MESSAGE_MAP(CXiangJiCal, CDialogEx)
ON_BN_CLICKED(IDC_CAM_CALIBRATE, &CXiangJiCal::OnBnClickedCalibrate)
ON_BN_CLICKED(IDC_NEXT_BUTTON, &CXiangJiCal::OnBnClickedNext)
END_MESSAGE_MAP()

CXiangJiCal::CXiangJiCal(CWnd* pParent) : CDialogEx(IDD, pParent) {}

BOOL CXiangJiCal::OnInitDialog() {
  CDialogEx::OnInitDialog();
  RADUvevez* vision = RADUvevez::GetInstance();
  CString space;
  space.Format(L"%.3f", vision->GetCalibSpace());
  SetDlgItemText(IDC_CAM_CALIB_SPACE, space);
  vision->m_nPicMode = 1;
  CFont font;
  font.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
  for (int id : {IDC_STEP_TIP1, IDC_STEP_TIP2, IDC_CAM_CALIBRATE, IDC_NEXT_BUTTON}) {
    GetDlgItem(id)->SetFont(&font, TRUE);
  }
  font.DeleteObject();
  return TRUE;
}

namespace {

// A second line after the success: which lens the board stage measured through, what a lens
// fitted from the board's one view costs and how to give a better one.
std::wstring LensTip(RADUvevez* vision) {
  // A count of 0 passes both branches and adds nothing to the success message.
  const int views = vision->GetLensViews();
  if (views == 1) {
    return L"\n" + orv::ui::LocalText(
                       L"LIT_LENS_ONE_VIEW",
                       L"镜头由这一张标定板图片拟合（假定像素为正方形、主点在图片中心），在许多相机上会带来约 "
                       L"2 um 的误差。用 10 张以上不同角度的标定板图片标定镜头（orvcali camera calibrate "
                       L"--calibration 视觉文件夹）可得到更好的镜头，此后的相机校准会沿用它。");
  }
  if (views > 1) {
    std::wstring text = orv::ui::LocalText(
        L"LIT_LENS_KEPT", L"沿用 %1 张图片的多视图镜头标定；只拟合了标定板平面。");
    const size_t at = text.find(L"%1");
    // With 12 views the %1 becomes 12; a translation without %1 is shown as it stands, since find
    // then returns npos.
    if (at != std::wstring::npos) text.replace(at, 2, std::to_wstring(views));
    return L"\n" + text;
  }
  return L"";
}

}  // namespace

// Stores the picture, draws it, hands over the spacing, saves and calibrates, in that order and on
// one picture index. The index goes up after a success and after a failure alike, so the next
// attempt stores its picture under a new number; the early return without a camera leaves it
// alone.
bool CXiangJiCal::CalibrateCamera() {
  RADUvevez* vision = RADUvevez::GetInstance();
#if !ORV_CAMERA_IN_BUILD
  // This build's host libraries have no camera (theirs is on OpenCV): unless the host installed
  // a service of its own, there is no board picture to calibrate on.
  if (!vision->GetEnableCCD()) {
    MessageBox(orv::ui::LocalText(L"LIT_NO_CAMERA", L"此版本没有相机（不含 OpenCV）").c_str(), nullptr,
               MB_OK);
    return false;
  }
#endif
  const int index = vision->m_nCalibPicIndex;
  vision->SaveCailCCDBmp(index);
  DrawCalibPicture(index);
  CString space;
  GetDlgItemText(IDC_CAM_CALIB_SPACE, space);
  // The spacing is read from the box at each press, so an edit made since OnInitDialog counts, and
  // it reaches the service before CalibCCD runs.
  vision->SetCalibSpace(static_cast<float>(orv::wtof(space)));
  vision->SaveParam();
  if (vision->CalibCCD() != 0) {
    MessageBox((orv::ui::LocalText(L"LIT_BOARD_CAL_OK", L"标定板标定成功!") + LensTip(vision)).c_str(),
               nullptr, MB_OK);
    // A form without a wizard still returns true and counts the picture; it just has no next form
    // to show. ShowStep(1) comes before ShowWindow, so the stage is chosen before the galvo form
    // appears.
    if (m_pWizard != nullptr) {
      ShowWindow(SW_HIDE);
      m_pWizard->m_dlgCcdGalvo.ShowStep(1);
      m_pWizard->m_dlgCcdGalvo.ShowWindow(SW_SHOW);
    }
    ++vision->m_nCalibPicIndex;
    return true;
  }
  CString failed = orv::ui::LocalText(L"LIT_BOARD_CAL_FAILED", L"标定板标定失败!").c_str();
  // The cause is fetched before ReInitVision runs, and an empty one leaves the message at its
  // first line.
  const CString cause = orvcali::LastCameraFailure();
  if (!cause.IsEmpty()) failed += L"\n" + cause;
  MessageBox(failed, nullptr, MB_OK);
  ++vision->m_nCalibPicIndex;
  vision->ReInitVision();
  return false;
}

void CXiangJiCal::DrawCalibPicture(int nIndex) {
  CWnd* frame = GetDlgItem(IDC_CALIB_PIC);
  if (frame == nullptr) return;
  CDC* dc = frame->GetDC();
  CRect rect;
  frame->GetClientRect(&rect);
  RADUvevez* vision = RADUvevez::GetInstance();
  // The returned picture belongs to this function, and the unique_ptr deletes it on leaving.
  std::unique_ptr<VisionBitmap> picture(vision->GetCailCCDBmp(nIndex));
  if (picture != nullptr) {
    float width = 0, height = 0;
    vision->GetBmpWH(width, height);
    dc->SetStretchBltMode(HALFTONE);
    dc->DrawImage(*picture, rect);
  } else {
    dc->FillSolidRect(rect, RGB(0, 0, 0));
    Invalidate(TRUE);
  }
  frame->ReleaseDC(dc);
}

// Moves to stage 1 as a successful calibration does, but stores no picture and leaves the picture
// index as it is.
void CXiangJiCal::OnBnClickedNext() {
  if (m_pWizard == nullptr) return;
  ShowWindow(SW_HIDE);
  m_pWizard->m_dlgCcdGalvo.ShowStep(1);
  m_pWizard->m_dlgCcdGalvo.ShowWindow(SW_SHOW);
}
