// CDlgCCDCal: the CCD calibration wizard "CCD 校准" (template 18004). It leads the operator
// through a galvo field calibration with the host's camera: stage 0 calibrates the camera on a
// board (CXiangJiCal), stages 1 and 2 mark, measure and correct 3 x 3 and 9 x 9 points, stage 3
// makes the camera-to-field N-point calibration (CCcdGalCal, which holds the stage m_nStep).
//
// The host fills m_LmcPar (and may preset m_bCalChanged), runs DoModal and reads both back.
// Opening switches the vision service into bitmap mode on a worker thread behind the tip dialog
// (the action, close and help buttons stay disabled until it is done); the destructor switches
// back behind the tip. Each switch waits 8 s on the process clock after the previous one and
// settles 8 s after itself. The wizard joins its threads before its members go.
#pragma once

#include <thread>

#include "dialogs/ccd/ccd_gal_cal.h"
#include "dialogs/ccd/picture_convert_tips.h"
#include "dialogs/ccd/xiangji_cal.h"
#include "dialogs/common/orvcali_api.h"
#include "framework/afx.h"

class ORVCALI_API CDlgCCDCal : public CDialogEx {
  DECLARE_DYNAMIC(CDlgCCDCal)

 public:
  enum { IDD = 18004 };
  // The live picture's timer and the form switch's.
  static constexpr UINT_PTR kPictureTimer = 1;
  static constexpr UINT_PTR kShowFormTimer = 2;

  explicit CDlgCCDCal(CWnd* pParent = nullptr);
  ~CDlgCCDCal() override;

  BOOL OnInitDialog() override;
  void ShowStepTips(int nStep);
  void ShowChildForm(int nForm);
  void ExitCalibrate();

  void OnBnClickedCancel();
  void OnTimer(UINT_PTR nIDEvent);
  void OnClose();
  void OnBnClickedMarkCcdButton();
  void OnBnClickedNextButton();
  void OnBnClickedPreviousButton();
  void OnBnClickedBtnCcdcailbCancle();
  void OnBnClickedCallsmHelp();

  int m_nShowForm = 0;
  CBitmap m_bmpStep[4];
  HBITMAP m_hBmpStep[4] = {};
  CXiangJiCal m_dlgCamera;
  CCcdGalCal m_dlgCcdGalvo;
  std::thread m_hConvertThread;
  std::thread m_hTipThread;
  CPictureConvertTips m_dlgConvertTips;
  tagLmcPar m_LmcPar;
  bool m_bCalChanged = false;

  DECLARE_MESSAGE_MAP()

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  void DrawVisionPic();
  static unsigned ThreadTipProcess(void* pWizard);
  static unsigned ThreadInitJpgToBmpProcess(void* pWizard);
  static unsigned ThreadInitBmpToJpgProcess(void* pWizard);
};
