// CCcdGalCal: the CCD galvo calibration form (template 18008), the CCD wizard's child at stages 1
// to 3. A reduced twin of the verification dialog: it shows one point stack in a list, marks the
// camera figures, lets the vision service measure the marks (timer 2 after each run), stores the
// correction file and advances the wizard's stage (m_nStep, ShowStep), and at stage 3 makes the
// camera-to-field N-point calibration and hands the card record back to the wizard.
//
// The wizard owns the form, copies its card record in before creating it and sets m_pWizard.
// Everything runs on the wizard's thread except the marking worker (ThreadMarkPaths), which marks
// a snapshot of the run, re-enables the marking buttons and sets timer 2. From the hand-off of a
// run until timer 2 has handled it (or the run ended without one) the run is pending: the
// wizard's stage buttons do nothing meanwhile. The wizard stops a run before it switches the
// camera back; the form's destructor stops and waits for a worker still there.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/common/mark_run.h"
#include "dialogs/common/orvcali_api.h"
#include "framework/afx.h"
#include "hostapi/mark_mgr.h"

class CBaseFrame;
class CDlgCCDCal;
namespace orvcali {
class CorrectionBackup;
}

class ORVCALI_API CCcdGalCal : public CDialogEx {
 public:
  enum { IDD = 18008 };
  // The timer that hands a finished run over to the camera measurement.
  static constexpr UINT_PTR kMeasureTimer = 2;

  explicit CCcdGalCal(CWnd* pParent = nullptr);
  ~CCcdGalCal() override;

  // Frame, list and camera flow (ccd_gal_cal_frame.cpp).
  BOOL OnInitDialog() override;
  void InitUI();
  void SetGridHeader();
  void SetGridData(const tagStack& stk);
  void ShowStackData(int nStack);
  int ResetGridData(int nStack);
  void ShowStep(int nStep);
  bool CcdMeasure();
  bool MarkCurrentStep();
  void OnBnClickedReset();
  void OnCbnSelchangeCmbPntcount();
  void OnEnKillfocusCalibSize();
  void OnBnClickedBtnCcd();
  void OnBnClickedBtnCcdcailb();
  void OnBnClickedBtnCcdcailbCancle();
  void OnBnClickedCancel();
  void OnBnClickedNextButton();
  void OnBnClickedPreviousButton();
  void OnBnClickedMarkCcdButton() { MarkCurrentStep(); }
  void OnBnClickedHelp();
  void OnTimer(UINT_PTR nIDEvent);
  void OnDestroy();

  // Marking (ccd_gal_cal_mark.cpp).
  void OnBnClickedMarkMax();
  void OnBnClickedMarkRegress();
  void OnBnClickedButtonStopmark();
  void OnBnClickedMarkMcal();
  void OnBnClickedMarkNinePoint();
  void EnableMarkButtons(bool bEnable);
  void StartMarkPaths();
  static unsigned ThreadMarkPaths(void* pForm);
  // True while a marking worker is between its start and its return.
  bool IsMarking() const { return m_hMarkThread.Running(); }
  // True from the hand-off of a run until timer 2 has handled it, or until the worker ended a run
  // that has no follow-up.
  bool IsRunPending() const { return m_bRunPending; }
  // Stops a run still marking and waits for the worker, which sets no timer any more.
  void StopRunForClosing();

  // Correction files (ccd_gal_cal_save.cpp).
  bool GetFilePathDialog(CString& path);
  void OnBnClickedLoadNewfile();
  void SetData(CString path);
  void SetClearedData(CString path);
  void GetData(int nStack);
  bool SaveCOEF(CString path, int nStack);
  void OnBnClickedSave();
  int SaveCalibration(int nStack);
  int ClearCorrectionFile();
  // Stage 1 clears the correction file with a backup beside it; until the stage has stored its
  // correction, any cancel or failure puts the old file (and the configuration) back, and the
  // form and the host's card read it again. True when a backup was put back.
  bool RestoreCorrection();

  // For a host without a frame (and tests).
  void SetMarkMgr(CBaseMarkMgr* pMgr) { m_pMarkMgr = pMgr; }

  CBaseMarkMgr* m_pMarkMgr = nullptr;
  CBaseFrame* m_pFrame = nullptr;
  double m_dFieldSize = 120.0;
  tagMarkCtlData m_MarkCtl;
  bool m_bUpdateCtl = true;
  // The marking worker: its thread, the snapshot of the run it marks and the run's stop.
  orvcali::MarkWorker m_hMarkThread;
  CListCtrl m_listPoints;
  std::vector<tagPathData> m_vPaths;
  // Read and cleared by the marking worker, set on the form's thread before a run.
  std::atomic<bool> m_bNoFollowUp{false};
  int m_nStep = 0;
  CString m_strDevNo;
  tagLmcPar m_LmcPar;
  CComboBox m_cmbPointCount;
  int m_nScaleLines = 21;
  bool m_bCalChanged = false;
  // mm: the vision service's measuring noise for the values the camera put into the table
  // (0: none, or values typed); the camera's save fits with it, the typed save without.
  double m_dCameraNoise = 0.0;
  float m_fCrossSize = 4.0f;
  int m_bGridMethod = 0;
  float m_fSquareStep = 5.0f;
  CString m_strCalFile;
  CString m_strWriteFailure;  // the last SaveCOEF's WriteFailureLine, for the failure message
  bool m_bLastSaveOk = false;  // the last SaveCalibration stored its correction
  CDlgCCDCal* m_pWizard = nullptr;

  DECLARE_MESSAGE_MAP()

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  GalvoCalRecord& Rec() { return m_LmcPar.CalPar; }
  orvcali::RunMembers Run() { return {m_vPaths, m_MarkCtl, m_LmcPar, m_strCalFile}; }
  int CurrentIndex() const;  // the combo box's entry, -1 without a selection
  // Marking request step 1: the frame's interlock; false (with the message shown) refuses.
  bool PassInterlock();
  // Control code 16, the card's file and field size, buttons off, then the worker.
  void HandOffCameraRun();
  // Rows of the list from points, in format; rows: how many rows (points beyond stay empty).
  void FillList(const std::vector<tagCalPoint>& points, int rows, const wchar_t* format);
  // Timer 2: the camera measures the finished run, and the stage moves on (stages 1 and 2), or
  // the N-point calibration (any other stage).
  void MeasureFinishedRun();
  // Copies the form's flag and record into the wizard and ends it as cancelled.
  void HandBackToWizard();

  // The run is pending (IsRunPending): the worker's and the form's thread write it.
  void SetRunPending(bool pending);
  std::atomic<bool> m_bRunPending{false};
  // The correction file stage 1 cleared, until the stage succeeded (RestoreCorrection), and
  // m_bCalChanged as it was before the clear.
  std::unique_ptr<orvcali::CorrectionBackup> m_backup;
  bool m_bCalChangedBeforeClear = false;
  // The camera's measurement of the list's marks failed, or stored nothing: the message with
  // its cause on a second line, and the restored backup on a third.
  void SayMeasureFailed();
};

// Marks the camera measures at a combo entry: n x n for the slot's grid of kOrders (9, 25, 81,
// 289, 1089, 4225); 0 for the 25 x 25 slot and any other entry.
int CameraMarksOfIndex(int index);
