// The host's marking manager as the module sees it, and the host records it passes: the card
// parameters (tagLmcPar), a run's polylines (tagPathData), its control data (tagMarkCtlData) and
// the pen record (tagPenPar). The host implements CBaseMarkMgr; the module only calls it.
//
// The manager owns the keyed text stores it hands out and its list of card records. MarkPathsSDK
// runs on a dialog's marking worker while the dialog thread may call StopMark, so an
// implementation must accept those two calls concurrently; the other calls come from one thread.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/cstring.h"
#include "record/galvo_cal_record.h"

class CIniFile;

// One card's parameters, passed and copied whole. The module uses the name (first), the
// use-correction-file flag, the correction file's path and the calibration record.
struct tagLmcPar {
  CString strName;
  int32_t nUseCorFile = 0;     // non-zero: the card marks through its correction file
  CString strCorFile;          // full path of the correction file
  GalvoCalRecord CalPar;       // the card's calibration record
  double dFieldSize = 100.0;   // the card's field size in mm
  double dMarkSpeed = 2000.0;  // mm/s along a marked line
  double dJumpSpeed = 5000.0;  // mm/s between lines, laser off
};

// A run's polyline record: the module sets the two integers to 0 and 1 and puts one polyline in
// each record. Polylines are in field mm, centre (0, 0), Y upwards.
struct tagPathData {
  int32_t nType = 0;
  int32_t nCount = 0;
  std::vector<std::vector<tagPOINTF>> vLines;
};

// The record of one polyline as the module fills it: integers 0 and 1, the polyline alone.
inline tagPathData Polyline(std::vector<tagPOINTF> points) {
  tagPathData path;
  path.nType = 0;
  path.nCount = 1;
  path.vLines.push_back(std::move(points));
  return path;
}

// A run's control data; the module sets only the leading integer: 10 for the maximum figure and
// the nine-point rectangle, 16 for every other run.
struct tagMarkCtlData {
  int32_t nMarkMode = 0;
  int32_t nRepeat = 1;
  double dSpeed = 1000.0;  // mm/s
};

// The pen a dialog was opened with; the module carries it and reads nothing of it.
struct tagPenPar {
  int32_t nPen = 0;
  double dPower = 0.0;
  double dSpeed = 0.0;
};

class CBaseMarkMgr {
 public:
  virtual ~CBaseMarkMgr() = default;

  // The device number of the document's first usable card; empty when there is none.
  virtual CString GetFirstValidDevNoByDocId(wchar_t* docId) = 0;
  // Ends the run on device (every device for an empty string); a pending MarkPathsSDK returns.
  virtual bool StopMark(wchar_t* device, int mode) = 0;
  // Marks the polylines in list order through card's loaded correction; returns when the run has
  // finished or was stopped.
  virtual bool MarkPathsSDK(wchar_t* device, const std::vector<tagPathData>& paths,
                            tagMarkCtlData* ctl, tagLmcPar& card, wchar_t* reserved) = 0;
  // A keyed text store bound to path, kept alive by the manager; the caller never frees it.
  // reload 1: the store re-reads the file first, so it shows what is on disk now.
  virtual CIniFile& InstanceOfIni(CString path, int reload, int flags) = 0;

  // The host's card records; null when the host has none.
  std::vector<tagLmcPar>* m_pLmcPars = nullptr;
};

// The card record named name (ignoring case), else the first one; null when there is none.
inline tagLmcPar* FindCardByName(CBaseMarkMgr* mgr, const CString& name) {
  if (mgr == nullptr || mgr->m_pLmcPars == nullptr || mgr->m_pLmcPars->empty()) return nullptr;
  for (tagLmcPar& card : *mgr->m_pLmcPars) {
    if (card.strName.CompareNoCase(name) == 0) return &card;
  }
  return &mgr->m_pLmcPars->front();
}
