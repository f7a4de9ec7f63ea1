// CXiangJiCal: the camera calibration form (template 18006), the CCD wizard's child at stage 0.
// It stores the camera's picture of the calibration board, shows it, hands the board's spacing
// to the vision service and lets the service calibrate the camera; on success it swaps the
// wizard over to the CCD galvo form at stage 1. The wizard owns the form and sets m_pWizard;
// everything runs on the wizard's thread.
#pragma once

#include "dialogs/common/orvcali_api.h"
#include "framework/afx.h"

class CDlgCCDCal;

class ORVCALI_API CXiangJiCal : public CDialogEx {
 public:
  enum { IDD = 18006 };

  explicit CXiangJiCal(CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  // One camera calibration; true when the service reported success.
  bool CalibrateCamera();
  // Draws the board picture stored under nIndex into the picture frame (black without one).
  void DrawCalibPicture(int nIndex);
  void OnBnClickedCalibrate() { CalibrateCamera(); }
  void OnBnClickedNext();

  CDlgCCDCal* m_pWizard = nullptr;

  DECLARE_MESSAGE_MAP()
};
