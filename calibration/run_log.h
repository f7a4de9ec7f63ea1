// RunLog: the module's daily run log, DataFolder()/Log/YYYYMMDD/run.log. Messages carry a level;
// those above the configured "ILOGLEVEL" are dropped, and a retention pass, at most once a day,
// removes the oldest day folders beyond what "ILOGLEAVEDAY" keeps. Settings are read once, at
// creation, from config/KmtCAD.cfg section "SYSPAR".
//
// One instance per process (Instance()); any thread may write, whole writes are serialised by the
// object's lock. A write that cannot take the lock within 10 s, or cannot open its file, is lost.
#pragma once

#include <cstdint>

#include "calibration/calibration_api.h"
#include "platform/cstring.h"
#include "platform/event.h"

class ORV_CALIBRATION_API RunLog {
 public:
  // Created on first use; lives until the process ends.
  static RunLog& Instance();

  // Reads the settings now. Instance() is the process's log; tests build their own.
  RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // printf-style wide format. Lower levels are more important; the module writes level 3.
  void Write(int level, const wchar_t* format, ...);

  int Level() const { return m_nLevel; }
  int KeepDays() const { return m_nKeepDays; }

 private:
  void CleanOldDays(int64_t now);

  orv::Event m_hLock{false, true};  // auto-reset, created signalled
  CString m_strRoot;                // the data folder followed by "Log/"
  int32_t m_nLevel = 2;
  int32_t m_nKeepDays = 99999;
  bool m_bCleaned = false;
  int64_t m_tLastClean = 0;
};

// Day folders kept for an "ILOGLEAVEDAY" code: 0 keeps 1, 1 keeps 7, 2 and 3 keep 30, 4 keeps
// 99999 (all); an unknown code keeps all, as the default does.
namespace orv {
ORV_CALIBRATION_API int32_t KeepDaysOfCode(int code);
}  // namespace orv
