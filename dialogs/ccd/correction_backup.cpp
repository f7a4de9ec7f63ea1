#include "dialogs/ccd/correction_backup.h"

#include "calibration/cor_verdict.h"
#include "calibration/ini_file.h"
#include "dialogs/common/cor_save.h"
#include "dialogs/common/lang_texts.h"
#include "platform/files.h"
#include "platform/text_codec.h"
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
  // Read within a text file's cap; a file that is there but cannot be read (larger than any
  // correction file, not a regular file) could not be put back, so it is not cleared.
  orv::Fault unread;
  existed_ = orv::Fs().ReadRegularFile(path.str(), orv::kMaxTextFileBytes, &bytes_, &unread);
  if (!existed_ && !orv::IsNoSuchFile(unread)) {
    *why = orv::ToUtf8(path.str()) + ": " + orv::FaultText(unread);
    return false;
  }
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
