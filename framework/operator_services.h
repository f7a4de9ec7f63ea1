// Operator services: message boxes and the open/save file dialogs, answered by the front end
// (a scripted operator when headless, the real boxes in Qt). Callable from any thread; the caller
// blocks until the operator answers.
#pragma once

#include "framework/framework_api.h"
#include "framework/front_end.h"
#include "framework/wnd.h"

// Last: the declarations below keep SendMessage and the like as named (system_names_off.h).
#include "framework/system_names_off.h"

// Owner: the innermost modal dialog of the calling thread (or none); caption: the application's
// name.
ORV_FRAMEWORK_API int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT help_id = 0);
// caption nullptr: the application's name.
ORV_FRAMEWORK_API int MessageBox(orv::ui::HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

namespace orv::ui {
// What the dialog code sets in CFileDialog::m_ofn.
struct OPENFILENAME {
  DWORD Flags = 0;
  LPCTSTR lpstrTitle = nullptr;
  LPCTSTR lpstrInitialDir = nullptr;
};
}  // namespace orv::ui

class ORV_FRAMEWORK_API CFileDialog {
 public:
  // filter: "Cal FILE(*.cor)|*.cor||"; flags: OFN_...
  CFileDialog(BOOL open, LPCWSTR default_ext = nullptr, LPCWSTR file_name = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr,
              CWnd* parent = nullptr, DWORD size = 0, BOOL vista_style = TRUE);
  virtual ~CFileDialog() = default;

  // IDOK with a path, IDCANCEL.
  virtual INT_PTR DoModal();
  CString GetPathName() const { return path_; }
  CString GetFileName() const;   // name with extension
  CString GetFileExt() const;    // extension without the dot
  CString GetFileTitle() const;  // name without extension
  CString GetFolderPath() const;

  orv::ui::OPENFILENAME m_ofn;

 private:
  bool open_;
  CString default_ext_;
  CString file_name_;
  CString filter_;
  CWnd* parent_;
  CString path_;
};

#include "framework/system_names_on.h"
