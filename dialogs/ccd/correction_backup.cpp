#include "dialogs/ccd/correction_backup.h"

#include "calibration/cor_verdict.h"
#include "calibration/ini_file.h"
#include "dialogs/common/cor_save.h"
#include "platform/files.h"
#include "platform/write_rule.h"

namespace orvcali {

namespace {

std::wstring BackupPath(const CString& path) {
  return path.str() + L".bak";
}

CString Configured(CBaseMarkMgr* mgr) {
  if (mgr == nullptr) return CString();
  return mgr->InstanceOfIni(L"config/KmtCAD.cfg", 0, 0).GetString(L"default", L"COR_FILENAME", L"");
}

}  // namespace

bool CorrectionBackup::Take(CBaseMarkMgr* mgr, const CString& path, std::string* why) {
  held_ = false;
  path_ = path;
  configured_ = Configured(mgr);
  bytes_.clear();
  existed_ = orv::Fs().FileExists(path.str()) && orv::Fs().ReadFile(path.str(), &bytes_);
  if (existed_ && !bytes_.empty() &&
      !orv::WriteOwnFile(BackupPath(path), bytes_, orv::CorrectionFileKind(), why)) {
    return false;
  }
  held_ = true;
  return true;
}

bool CorrectionBackup::Restore(CBaseMarkMgr* mgr, std::string* why) {
  if (!held_) return true;
  if (existed_) {
    if (!orv::WriteOwnFile(path_.str(), bytes_, orv::CorrectionFileKind(), why)) return false;
  } else {
    orv::Fs().DeleteFile(path_.str());  // the stage made it
  }
  CString unrecorded;
  if (Configured(mgr) != configured_) RecordCorFileName(mgr, configured_, &unrecorded);
  Drop();
  return true;
}

void CorrectionBackup::Drop() {
  if (held_ && !bytes_.empty()) orv::Fs().DeleteFile(BackupPath(path_));
  held_ = false;
  bytes_.clear();
}

}  // namespace orvcali
