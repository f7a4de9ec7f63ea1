// CDlgCalLsm: the galvo verification dialog (template 102). The operator chooses a correction
// file and a point count, marks test figures, types or imports the measured positions of the
// marks into the point table and saves: the engine fits the correction, the file is written and
// the host's live card record reloads it.
//
// The host owns the dialog, fills m_LmcPar before DoModal and provides a marking manager (its
// frame's, or SetMarkMgr). Everything runs on the dialog's thread except the marking worker
// (ThreadMarkPaths), which reads the run's members while the marking buttons are disabled and
// calls back only SetCtlStatus; the close button clears m_bUpdateCtl before it waits for it.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/common/cal_form.h"
#include "dialogs/common/mark_run.h"
#include "dialogs/common/orvcali_api.h"
#include "framework/afx.h"
#include "hostapi/mark_mgr.h"

class CBaseFrame;
namespace orv::pictures {
struct FieldPicture;
}

class ORVCALI_API CDlgCalLsm : public CDialogEx {
 public:
  enum { IDD = 102 };

  explicit CDlgCalLsm(CWnd* pParent = nullptr);
  ~CDlgCalLsm() override;

  // Frame (dialog set-up, texts, control states).
  BOOL OnInitDialog() override;
  void InitUI();
  void SetCtlStatus(BOOL bEnable);
  // The marking manager for a host without a frame (the frame's, when there is one, replaces it
  // at initialisation).
  void SetMarkMgr(CBaseMarkMgr* pMgr);
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnPaint() override;

  // Point table and stacks.
  void SetGridData(const tagStack& stk);
  void SetData(CString path);
  void SetCalOrder(int n);
  void OnCbnSelchangeCmbPntcount();
  void OnBnClickedReset();
  void OnEnKillfocusCalibSize();

  // Measured data, saving and correction files.
  void GetData();
  void OnBnClickedSave();
  void OnBnClickedSaveAs();
  void OnBnClickedLoadCalFile();
  void OnBnClickedLoadNewfile();
  void OnBnClickedSetScalex();
  void OnBnClickedSetScaley();
  void OnBnClickedGridMethod();

  // Marking.
  void OnBnClickedMarkMax();
  void OnBnClickedMarkCal();
  void OnBnClickedMarkRegress();
  void OnBnClickedMarkMcal();
  void StartMarkPaths();
  static unsigned ThreadMarkPaths(void* pDialog);
  void OnBnClickedButtonStopmark();
  void OnBnClickedCancel();
  void OnBnClickedHelp();

  // Measured-value import.
  void OnBnClickedButtonLoadData();

  // A click on the residual line: the last fit's picture in its own window (CDlgFitPicture).
  void OnStnClickedFitResult();

  // What the engine said of the last save: one entry per table row (empty before a save or when
  // the engine gives no report).
  struct PointFit {
    double residual_mm = 0.0;  // measured value's distance from where the fit puts it
    bool outlier = false;      // far off its neighbours: most likely a typing error
  };
  const std::vector<PointFit>& LastFit() const { return m_vFit; }
  const CString& LastFitLine() const { return m_strFitLine; }
  // The picture of the last save's fit (the correction's size, the residuals); nullptr before a
  // save or when the fit gave none.
  const orv::pictures::FieldPicture* LastFitPicture() const { return m_pFitPicture.get(); }
  // True while a marking worker is between its start and its return.
  bool IsMarking() const { return m_hMarkThread.Running(); }

  CGridCtrl m_Grid;
  // The marking worker: its thread, the snapshot of the run it marks and the run's stop.
  orvcali::MarkWorker m_hMarkThread;
  CBaseMarkMgr* m_pMarkMgr = nullptr;
  CBaseFrame* m_pFrame = nullptr;
  double m_dFieldSize = 120.0;
  double m_dMarkSize = 4.0;
  CString m_strCalFile;
  std::vector<tagPathData> m_vPaths;
  tagMarkCtlData m_MarkCtl;
  // Read by the marking worker, cleared by the close button on the dialog's thread.
  std::atomic<bool> m_bUpdateCtl{true};
  CString m_strDevNo;
  tagLmcPar m_LmcPar;
  float m_fSquareStep = 5.0f;
  CComboBox m_cmbPointCount;
  int m_nScaleLines = 21;
  int m_bGridMethod = 0;

  DECLARE_MESSAGE_MAP()

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void SetGridCtlState(BOOL bShow);
  void OnEditSelectall();
  void SetGridHeader();
  void setCurrentStackData(tagStack stk);
  bool SaveCOEF(CString path);
  bool GetFilePathDialog(CString& path);

 private:
  GalvoCalRecord& Rec() { return m_LmcPar.CalPar; }
  orvcali::RunMembers Run() { return {m_vPaths, m_MarkCtl, m_LmcPar, m_strCalFile}; }
  int CurrentIndex() const;  // the combo box's index, -1 without a selection
  // Marking request step 1: the frame's interlock; false (with the message shown) refuses.
  bool PassInterlock();
  // Marking request steps 4 and 5 for the figure already in m_vPaths.
  void HandOffRun();
  // The buttons the scale-line dialog changes, for one axis.
  void SetScaleLines(int axis);
  // Shows m_vFit in the table and in the result line.
  void ShowFit();
  void ClearFit();
  // The point table's edit check: a coordinate is a number or nothing; anything else is refused
  // with a message naming the row and the column (a decimal comma by name).
  bool CheckCellText(int row, int column, const CString& text);
  // One numbered table row per point slot (1..rows), with the stack's points in format.
  void FillGridRows(const tagStack& stk, int rows, const wchar_t* format);
  // The first cell of the table's coordinates (columns 1 to 4) that is empty; false for none.
  bool FirstEmptyCell(int* row, int* column) const;
  // A marking handler's first check: a run handed over and not ended yet (a button pressed again
  // while its run is being prepared or marked) makes the press do nothing.
  bool RunUnderWay() const { return m_hMarkThread.Running(); }

  std::vector<PointFit> m_vFit;
  CString m_strFitLine;  // the fit's summary, shown in IDC_FIT_RESULT
  // The cause the save failure message gives on its second line: the last SaveCOEF's
  // WriteFailureLine, or the empty cell that refused the save.
  CString m_strWriteFailure;
  // The table holds values typed or imported since it last showed a stack or was saved.
  bool m_bTableEdited = false;
  int m_nShownIndex = -1;  // the combo entry whose stack the table shows
  CString m_strImportFile;  // the last measured-value file imported
  std::unique_ptr<orv::pictures::FieldPicture> m_pFitPicture;
};
