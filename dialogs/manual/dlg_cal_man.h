// CDlgCalMan: the manual correction dialog (template 108, "手工校正"). On opening it reads the
// correction file "smc.cor" beside the host executable into its own copy of the card record; its
// edits and check boxes only hold the values they are given, and most of its buttons do nothing.
// LoadCaliFile and OnBnClickedLoad read another file into the record, OnBnClickedSave writes the
// record back to m_strCalFile; neither OK nor Cancel writes a file, and the record is never
// shown in a control.
//
// The host constructs it with copies of a card and a pen record and its marking manager, which
// it keeps owning; the host may read the members after DoModal. One thread: the dialog's.
#pragma once

#include "dialogs/common/orvcali_api.h"
#include "framework/afx.h"
#include "hostapi/mark_mgr.h"

class ORVCALI_API CDlgCalMan : public CDialogEx {
  DECLARE_DYNAMIC(CDlgCalMan)

 public:
  enum { IDD = 108 };

  CDlgCalMan(tagLmcPar lmc, CBaseMarkMgr* pMgr, tagPenPar pen, CWnd* pParent = nullptr);
  ~CDlgCalMan() override;

  BOOL OnInitDialog() override;
  // Reads the correction file at path into m_LmcPar's record, then moves the members into the
  // controls; m_strCalFile keeps its value.
  void LoadCaliFile(CString path);
  // Not bound to a control: an open-file dialog, then LoadCaliFile with the chosen file.
  void OnBnClickedLoad();
  // Not bound to a control: writes m_LmcPar's record into m_strCalFile through the host frame's
  // manager; without a host frame as main window nothing is written.
  void OnBnClickedSave();

  // Each only moves the controls' contents into the members.
  void GetData();
  void OnBnClickedBtnMarkEdx();
  void OnBnClickedBtnMarkEdy();
  void OnBnClickedBtnMarkRx();
  void OnBnClickedBtnParRx();
  void OnBnClickedBtnParRy();
  // These do nothing.
  void OnBnClickedBtnMarkGrid();
  void OnBnClickedBtnMarkRect();
  void OnBnClickedBtnMarkRy();
  void OnBnClickedBtnScale1();
  void OnBnClickedBtnScale2();
  void OnBnClickedSaveAs();

  CBaseMarkMgr* m_pMarkMgr;
  tagLmcPar m_LmcPar;
  tagPenPar m_PenPar;  // kept; nothing here reads it
  float m_fFieldSize = 120.0f;
  float m_fCalibArea = 100.0f;
  int32_t m_bSwapXY = 0;
  int32_t m_bInvertX = 0;
  int32_t m_bInvertY = 0;
  float m_fXShape2 = 1.0f;
  float m_fYShape2 = 1.0f;
  float m_fXShape3 = 1.0f;
  float m_fYShape3 = 1.0f;
  CString m_strCalFile;  // the host executable's folder and "smc.cor"
  CString m_strXRatio;
  CString m_strYRatio;
  CString m_strXShape1;
  CString m_strYShape1;

  DECLARE_MESSAGE_MAP()

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  // Reads path into m_LmcPar's record through the manager's store (nothing without a manager),
  // then shows the members.
  void ReadRecord(const CString& path);
};
