// A marking manager without cards: it only hands out keyed text stores, one per file, as
// CCalAlg::saveCalData and the reader ask for them. For the command-line tool, benchmarks and
// tests that save correction files without a laser. Used from one thread.
#pragma once

#include "calibration/ini_registry.h"
#include "hostapi/mark_mgr.h"

namespace orv {

class StoreOnlyMarkMgr : public CBaseMarkMgr {
 public:
  CString GetFirstValidDevNoByDocId(wchar_t*) override { return L""; }
  bool StopMark(wchar_t*, int) override { return false; }
  bool MarkPathsSDK(wchar_t*, const std::vector<tagPathData>&, tagMarkCtlData*, tagLmcPar&,
                    wchar_t*) override {
    return false;
  }
  CIniFile& InstanceOfIni(CString path, int reload, int) override {
    return stores.Instance(path, reload == 1);
  }

  IniRegistry stores;
};

}  // namespace orv
