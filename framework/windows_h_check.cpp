// A host's source that includes the system's headers before the framework's. The framework's
// functions whose names the system's headers turn into their A or W forms keep their own names
// (once the system's macros are undone, each is found as declared), and the program links only
// when every one names the framework's own symbol. The Windows-style free functions are
// overloads of the system's, told apart by the handle's type. Windows build only; built with
// every build.
// The system's headers first, as a host may have them (commctrl.h and commdlg.h need windows.h).
#include <windows.h>
// clang-format off
#include <commctrl.h>
#include <commdlg.h>
// clang-format on

#include "framework/afx.h"
#include "platform/dynlib.h"
#include "platform/files.h"

// The system's renaming macros undone for the rest of this file: the names are the framework's.
#include "framework/system_names_off.h"
#undef DeleteFile
#undef LoadLibrary

namespace kept {

// Each address asks the linker for the framework's symbol of that name.
void (CWnd::*volatile set_item_text)(int, LPCWSTR) = &CWnd::SetDlgItemText;
int (CWnd::*volatile get_item_text)(int, CString&) const = &CWnd::GetDlgItemText;
void (CWnd::*volatile set_text)(LPCWSTR) = &CWnd::SetWindowText;
void (CWnd::*volatile get_text)(CString&) const = &CWnd::GetWindowText;
int (CWnd::*volatile text_length)() const = &CWnd::GetWindowTextLength;
LRESULT (CWnd::*volatile send)(UINT, WPARAM, LPARAM) = &CWnd::SendMessage;
BOOL (CWnd::*volatile post)(UINT, WPARAM, LPARAM) = &CWnd::PostMessage;
int (CWnd::*volatile box)(LPCWSTR, LPCWSTR, UINT) = &CWnd::MessageBox;
LRESULT (CWnd::*volatile def_proc)(UINT, WPARAM, LPARAM) = &CWnd::DefWindowProc;
BOOL (CDialog::*volatile dialog_message)(orv::ui::MSG*) = &CDialog::IsDialogMessage;
// clang-format off
BOOL (CFont::*volatile font)(int, int, int, int, int, BYTE, BYTE, BYTE, BYTE, BYTE, BYTE, BYTE,
                             BYTE, LPCWSTR) = &CFont::CreateFont;
// clang-format on
BOOL (CBitmap::*volatile bitmap)(UINT) = &CBitmap::LoadBitmap;
CString (CFileDialog::*volatile file_title)() const = &CFileDialog::GetFileTitle;
bool (orv::FileSystem::*volatile delete_file)(const std::wstring&) = &orv::FileSystem::DeleteFile;
orv::LibHandle (*volatile load_library)(const std::wstring&) = &orv::LoadLibrary;

// The free functions: ours for our handles, the system's for its own.
LRESULT (*volatile send_ours)(orv::ui::HWND, UINT, WPARAM, LPARAM) = &SendMessage;
BOOL (*volatile post_ours)(orv::ui::HWND, UINT, WPARAM, LPARAM) = &PostMessage;
LRESULT (*volatile dispatch_ours)(const orv::ui::MSG*) = &DispatchMessage;
int (*volatile box_ours)(orv::ui::HWND, LPCWSTR, LPCWSTR, UINT) = &MessageBox;
BOOL (*volatile is_ours)(orv::ui::HWND) = &IsWindow;
BOOL (*volatile enable_ours)(orv::ui::HWND, BOOL) = &EnableWindow;
BOOL (*volatile translate_ours)(const orv::ui::MSG*) = &TranslateMessage;
WINBOOL(WINAPI* volatile is_system)(::HWND) = &IsWindow;
WINBOOL(WINAPI* volatile enable_system)(::HWND, WINBOOL) = &EnableWindow;
WINBOOL(WINAPI* volatile translate_system)(const ::MSG*) = &TranslateMessage;

}  // namespace kept

int main() {
  return 0;
}
