// CDlgCalMan: construction, data exchange, opening, loading and saving the record, and the
// buttons that only exchange data or do nothing.
#include "dialogs/manual/dlg_cal_man.h"

#include <utility>

#include "calibration/cor_file.h"
#include "calibration/ini_file.h"
#include "hostapi/base_frame.h"
#include "hostapi/lang.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "resources/resource_ids.h"

namespace {

constexpr wchar_t kCorFilter[] = L"Cal FILE(*.cor)|*.cor||";

}  // namespace

IMPLEMENT_DYNAMIC(CDlgCalMan, CDialogEx)

// The file beside the host executable. The executable's path is taken whole (it is not cut to a
// fixed length first), so a long installation path still names the right folder.
CDlgCalMan::CDlgCalMan(tagLmcPar lmc, CBaseMarkMgr* pMgr, tagPenPar pen, CWnd* pParent)
    : CDialogEx(IDD, pParent),
      m_pMarkMgr(pMgr),
      m_LmcPar(std::move(lmc)),
      m_PenPar(pen),
      m_strCalFile((orv::ExeFolder() + L"smc.cor").c_str()) {}

CDlgCalMan::~CDlgCalMan() = default;

void CDlgCalMan::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_MAN_FIELD_SIZE, m_fFieldSize);
  DDX_Text(pDX, IDC_MAN_CALIB_AREA, m_fCalibArea);
  DDX_Check(pDX, IDC_SWAP_XY, m_bSwapXY);
  DDX_Check(pDX, IDC_INVERT_X, m_bInvertX);
  DDX_Check(pDX, IDC_INVERT_Y, m_bInvertY);
  DDX_Text(pDX, IDC_X_SHAPE2, m_fXShape2);
  DDX_Text(pDX, IDC_Y_SHAPE2, m_fYShape2);
  DDX_Text(pDX, IDC_X_SHAPE3, m_fXShape3);
  DDX_Text(pDX, IDC_Y_SHAPE3, m_fYShape3);
  DDX_Text(pDX, IDC_X_RATIO, m_strXRatio);
  DDX_Text(pDX, IDC_Y_RATIO, m_strYRatio);
  DDX_Text(pDX, IDC_X_SHAPE1, m_strXShape1);
  DDX_Text(pDX, IDC_Y_SHAPE1, m_strYShape1);
}

BOOL CDlgCalMan::OnInitDialog() {
  CDialogEx::OnInitDialog();
  ReadRecord(m_strCalFile);
  // The dialog's buttons mark nothing and change nothing but its own fields, and its sizes are
  // its own defaults, not the card's: the controls say so where the pointer rests.
  CLang* lang = CLang::Instance();
  const CString inert = lang->GetString(L"IDS_MANUAL_INERT_TIP");
  for (int id : {IDC_BTN_MARK_RX, IDC_BTN_MARK_RY, IDC_BTN_PAR_RX, IDC_BTN_PAR_RY, IDC_BTN_SCALE1,
                 IDC_BTN_SCALE2, IDC_MARK_CAL, IDC_MARK_REGRESS, IDC_GRID_METHOD}) {
    if (CWnd* button = GetDlgItem(id)) button->SetToolTipText(inert);
  }
  const CString sizes = lang->GetString(L"IDS_MANUAL_SIZES_TIP");
  for (int id : {IDC_MAN_FIELD_SIZE, IDC_MAN_CALIB_AREA}) {
    if (CWnd* edit = GetDlgItem(id)) edit->SetToolTipText(sizes);
  }
  return TRUE;
}

void CDlgCalMan::ReadRecord(const CString& path) {
  // A dialog constructed without a manager has no store to read: the record stays as given.
  if (m_pMarkMgr != nullptr) orv::ReadCorFile(m_pMarkMgr->InstanceOfIni(path, 1, 0), m_LmcPar.CalPar);
  UpdateData(FALSE);
}

void CDlgCalMan::LoadCaliFile(CString path) {
  ReadRecord(path);
}

void CDlgCalMan::OnBnClickedLoad() {
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_READONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                  kCorFilter, nullptr, 0, TRUE);
  if (dlg.DoModal() != IDOK) return;
  LoadCaliFile(dlg.GetPathName());
}

void CDlgCalMan::OnBnClickedSave() {
  UpdateData(TRUE);
  if (m_strCalFile.IsEmpty()) return;
  CBaseFrame* frame = CBaseFrame::OfWindow(AfxGetMainWnd());
  CBaseMarkMgr* mgr = frame != nullptr ? frame->GetMarkMgr() : nullptr;
  if (mgr == nullptr) return;
  // The writer leaves the old file whole when the new one cannot be written; the operator is
  // told, as the other dialogs tell a failed save, with the file and the system's words for why.
  orv::SetLastFileError("");
  if (!orv::WriteCorFile(mgr->InstanceOfIni(m_strCalFile, 0, 0), m_LmcPar.CalPar)) {
    const std::string why = orv::LastFileError();
    AfxMessageBox(CLang::Instance()->GetString(L"ID_MSG_SAVE_CAL_PARAM_FAILURE") + L"\n" +
                  m_strCalFile + L": " + (why.empty() ? L"cannot be written" : orv::FromUtf8(why)));
  }
}

void CDlgCalMan::GetData() {
  UpdateData(TRUE);
}

void CDlgCalMan::OnBnClickedBtnMarkEdx() {
  UpdateData(TRUE);
}

void CDlgCalMan::OnBnClickedBtnMarkEdy() {
  UpdateData(TRUE);
}

void CDlgCalMan::OnBnClickedBtnMarkRx() {
  UpdateData(TRUE);
}

void CDlgCalMan::OnBnClickedBtnParRx() {
  UpdateData(TRUE);
}

void CDlgCalMan::OnBnClickedBtnParRy() {
  UpdateData(TRUE);
}

void CDlgCalMan::OnBnClickedBtnMarkGrid() {}
void CDlgCalMan::OnBnClickedBtnMarkRect() {}
void CDlgCalMan::OnBnClickedBtnMarkRy() {}
void CDlgCalMan::OnBnClickedBtnScale1() {}
void CDlgCalMan::OnBnClickedBtnScale2() {}
void CDlgCalMan::OnBnClickedSaveAs() {}

// 1003 and 1004 have no control in the template; their commands reach handlers that do nothing.
BEGIN_MESSAGE_MAP(CDlgCalMan, CDialogEx)
ON_BN_CLICKED(IDC_BTN_MARK_RX, &CDlgCalMan::OnBnClickedBtnMarkRx)
ON_BN_CLICKED(IDC_BTN_MARK_RY, &CDlgCalMan::OnBnClickedBtnMarkRy)
ON_BN_CLICKED(IDC_BTN_PAR_RX, &CDlgCalMan::OnBnClickedBtnParRx)
ON_BN_CLICKED(IDC_BTN_PAR_RY, &CDlgCalMan::OnBnClickedBtnParRy)
ON_BN_CLICKED(IDC_BTN_SCALE1, &CDlgCalMan::OnBnClickedBtnScale1)
ON_BN_CLICKED(IDC_BTN_SCALE2, &CDlgCalMan::OnBnClickedBtnScale2)
ON_BN_CLICKED(IDC_MARK_CAL, &CDlgCalMan::OnBnClickedBtnMarkGrid)
ON_BN_CLICKED(IDC_MARK_REGRESS, &CDlgCalMan::OnBnClickedBtnMarkRect)
ON_BN_CLICKED(IDC_MAN_IDLE1, &CDlgCalMan::OnBnClickedSaveAs)
ON_BN_CLICKED(IDC_MAN_IDLE2, &CDlgCalMan::OnBnClickedBtnMarkGrid)
END_MESSAGE_MAP()
