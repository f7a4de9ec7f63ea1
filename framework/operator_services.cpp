// Message boxes and file dialogs through the front end.
#include "framework/operator_services.h"

#include "framework/internal.h"
#include "framework/message_queue.h"
#include "framework/win_names.h"
#include "framework/window_state.h"
#include "platform/debug_sink.h"
#include "platform/text_codec.h"

namespace {

// Counted per thread, so a box raised on one thread leaves another thread's count unchanged and no
// lock is needed.
thread_local uint64_t t_boxes_shown = 0;

// Gives 0 without an owner, without an owning dialog, or for a dialog that was not built from a
// template.
int OwnerDialogId(HWND owner) {
  if (!owner) return 0;
  orv::ui::WindowState* d = owner->OwningDialog();
  return d && d->dialog_template ? d->dialog_template->id : 0;
}

}  // namespace

int MessageBox(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type) {
  orv::ui::MessageBoxRequest request;
  request.text = text ? text : L"";
  request.caption = caption ? caption : AfxGetAppName();
  request.type = type;
  request.owner = owner;
  request.owner_dialog = OwnerDialogId(owner);
  // Counted before the front end is asked, so code that runs while the box is up already sees it
  // in the count.
  ++t_boxes_shown;
  // Every box on the debugger output, on one line and before it shows: a script that drives the
  // real windows from outside (apps/host/real_window_test.sh) answers a box by its text.
  std::string line = orv::ToUtf8(request.text);
  // Replacing single bytes is sound in UTF-8, where a newline byte is not part of a longer
  // character: "a\nb" is traced as "a|b".
  for (char& c : line) {
    if (c == '\n') c = '|';
  }
  DebugTrace("message box: %s\n", line.c_str());
  const int answer = orv::ui::CurrentFrontEnd().ShowMessageBox(request);
  DebugTrace("message box answered: %d\n", answer);
  return answer;
}

uint64_t orv::ui::MessageBoxesShownOnThisThread() {
  return t_boxes_shown;
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT help_id) {
  (void)help_id;
  // Without a modal dialog the owner is nullptr and the request carries dialog id 0; the nullptr
  // caption becomes the application's name.
  return MessageBox(orv::ui::ThreadQueue::Current()->ActiveModal(), text, nullptr, type);
}

CFileDialog::CFileDialog(BOOL open, LPCTSTR default_ext, LPCTSTR file_name, DWORD flags,
                         LPCTSTR filter, CWnd* parent, DWORD size, BOOL vista_style)
    : open_(open != FALSE),
      default_ext_(default_ext ? default_ext : L""),
      file_name_(file_name ? file_name : L""),
      filter_(filter ? filter : L""),
      parent_(parent) {
  (void)size, (void)vista_style;
  m_ofn.Flags = flags;
}

INT_PTR CFileDialog::DoModal() {
  orv::ui::FileDialogRequest request;
  request.open = open_;
  request.title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : L"";
  request.initial_name = file_name_.str();
  request.initial_folder = m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : L"";
  request.default_ext = default_ext_.str();
  // DoModal adds its own dot when it completes a name, so ".cor" is reduced to "cor" here.
  if (!request.default_ext.empty() && request.default_ext[0] == L'.') {
    request.default_ext.erase(0, 1);
  }
  request.filters = orv::ui::ParseFileFilter(filter_.str());
  request.flags = m_ofn.Flags;
  request.owner = parent_ ? parent_->m_hWnd : nullptr;
  std::wstring path;
  if (!orv::ui::CurrentFrontEnd().ShowFileDialog(request, &path) || path.empty()) {
    // An empty path counts as a cancel too, and path_ keeps its earlier value.
    return IDCANCEL;
  }
  // Must come before the extension test, because GetFileExt reads path_.
  path_ = path;
  // A name typed without an extension gets the default one, as the system dialog does.
  if (!request.default_ext.empty() && GetFileExt().IsEmpty()) {
    path_ += L".";
    path_ += request.default_ext.c_str();
  }
  return IDOK;
}

CString CFileDialog::GetFileName() const {
  // ReverseFind gives -1 for a missing separator, so a bare name starts at -1 + 1 = 0 and is
  // returned whole.
  int slash = std::max(path_.ReverseFind(L'/'), path_.ReverseFind(L'\\'));
  return path_.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const {
  CString name = GetFileName();
  // The last dot decides: "a.b.cor" has the extension "cor" and the title "a.b".
  int dot = name.ReverseFind(L'.');
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind(L'.');
  return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const {
  int slash = std::max(path_.ReverseFind(L'/'), path_.ReverseFind(L'\\'));
  return slash < 0 ? CString() : path_.Left(slash);
}
