// CorrectionBackup: the correction file that the camera road's stage 1 clears, kept until the
// stage has succeeded, so that a cancel or a failure never leaves the card without its old
// correction. Take copies the file beside itself (<file>.bak, by the write rule) and remembers it
// with the configuration's "COR_FILENAME"; Restore puts both back; Drop removes the copy once the
// stage's correction is stored. A crash between the two leaves the .bak beside the file.
// The CCD galvo form owns it; dialog's thread.
#pragma once

#include <string>

#include "framework/afx.h"
#include "hostapi/mark_mgr.h"

namespace orvcali {

class CorrectionBackup {
 public:
  // Copies the file at path (when it holds anything) to path + ".bak" and remembers the file and
  // the configuration's current correction file. False, with *why ("PATH: cause"), when the
  // file is there but cannot be read within a text file's cap, or the copy cannot be written:
  // the file must not be cleared then.
  bool Take(CBaseMarkMgr* mgr, const CString& path, std::string* why);
  bool Held() const { return held_; }
  // Writes the file back as it was (removes it when there was none) and the configuration key
  // as it was, then removes the copy. False, with *why, when the file cannot be written back:
  // the copy then stays beside it. Nothing without a backup held.
  bool Restore(CBaseMarkMgr* mgr, std::string* why);
  // The stage succeeded: the copy goes.
  void Drop();
  const CString& Path() const { return path_; }

 private:
  CString path_;
  CString configured_;  // "COR_FILENAME" when the backup was taken
  std::string bytes_;
  bool existed_ = false;
  bool held_ = false;
};

}  // namespace orvcali
