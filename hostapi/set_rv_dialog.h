// CDlgSetRV: the host's scale-line dialog (libOptPanel.so). For one axis of a card's record it
// shows the scale lines of stack 0, one row each: the theoretical position, the measured value
// and their ratio, and can mark the lines through the marking manager. On OK it hands back the
// three lists. Template IDD lives in the library's own resources (OptPanelResourceHandle), which
// the caller makes the preferred resources while the dialog runs.
//
// Runs on the dialog thread; its marking runs on a worker of its own, ended before the dialog
// closes.
#pragma once

#include <thread>
#include <vector>

#include "framework/dialog.h"
#include "framework/grid_ctrl.h"
#include "hostapi/mark_mgr.h"
#include "hostapi/optpanel_api.h"

class OPTPANEL_API CDlgSetRV : public CDialogEx {
 public:
  enum { IDD = 3200 };
  static constexpr int kGridId = 3202;
  static constexpr int kMarkId = 3204;

  // pLmcPar: the card record whose stack 0 holds the axis's lines (LineCount, XT/XA/XR or
  // YT/YA/YR); nAxis 0 for X, 1 for Y; nMode 2 spaces the theoretical positions equally over the
  // record's ValSize, any other mode keeps stored positions that match the line count.
  CDlgSetRV(tagLmcPar* pLmcPar, int nAxis, int nMode, CWnd* pParent = nullptr);
  ~CDlgSetRV() override;

  void SetMarkMgr(CBaseMarkMgr* pMgr) { m_pMarkMgr = pMgr; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // After OK: theoretical positions (mm), measured values (mm) and ratios (measured over
  // theoretical, 1 at the centre), one entry per line.
  std::vector<double> m_vTheory;
  std::vector<double> m_vMeasured;
  std::vector<double> m_vRatio;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnBnClickedMark();

  DECLARE_MESSAGE_MAP()

 private:
  // The grid's rows into the three lists; false (with a message) when a cell is no number.
  bool ReadGrid();
  void EndMarking();

  tagLmcPar* m_pLmcPar;
  int m_nAxis;
  int m_nMode;
  CBaseMarkMgr* m_pMarkMgr = nullptr;
  CGridCtrl m_Grid;
  std::thread m_MarkThread;
};

// The parameter-dialog library's resources, to be made preferred while one of its dialogs runs.
OPTPANEL_API orv::ui::HINSTANCE OptPanelResourceHandle();
