// The command-line tool's marking manager: it has no cards to mark with and only hands out keyed
// text stores, one per file, as CCalAlg::saveCalData asks for them. Used from one thread.
#pragma once

#include "calibration/ini_registry.h"
#include "module/mark_mgr.h"

namespace orvcali {

class ToolMarkMgr : public CBaseMarkMgr {
 public:
  CString GetFirstValidDevNoByDocId(wchar_t*) override { return L""; }
  bool StopMark(wchar_t*, int) override { return false; }
  bool MarkPathsSDK(wchar_t*, const std::vector<tagPathData>&, tagMarkCtlData*, tagLmcPar&,
                    wchar_t*) override {
    return false;
  }
  CIniFile& InstanceOfIni(CString path, int reload, int) override {
    return stores_.Instance(path, reload == 1);
  }

 private:
  IniRegistry stores_;
};

}  // namespace orvcali
