/*
 * Shows a modal tip and lets another thread wait for its window: Arm clears the flag, OnInitDialog
 * raises it under the same lock, and WaitUntilShown sleeps until then.
 */
#include "dialogs/ccd/picture_convert_tips.h"

#include <chrono>

#include "resources/resource_ids.h"

BEGIN_MESSAGE_MAP(CPictureConvertTips, CDialogEx)
ON_MESSAGE(WM_CONVERT_DONE, &CPictureConvertTips::OnConvertDone)
END_MESSAGE_MAP()

CPictureConvertTips::CPictureConvertTips(CWnd* pParent) : CDialogEx(IDD, pParent) {}

BOOL CPictureConvertTips::OnInitDialog() {
  CDialogEx::OnInitDialog();
  {
    std::lock_guard<std::mutex> lock(mu_);
    SetDlgItemText(IDC_CONVERT_DETAIL, detail_);
    shown_ = true;
  }
  cv_.notify_all();
  return TRUE;
}

LRESULT CPictureConvertTips::OnConvertDone(WPARAM, LPARAM) {
  EndDialog(IDCANCEL);
  return 0;
}

bool CPictureConvertTips::WaitUntilShown(int timeout_ms) {
  std::unique_lock<std::mutex> lock(mu_);
  // The predicate is tested before sleeping, so a tip shown before this call is not missed; a
  // timeout with the flag still down returns false.
  return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return shown_; });
}

void CPictureConvertTips::Arm(const CString& detail) {
  std::lock_guard<std::mutex> lock(mu_);
  shown_ = false;
  detail_ = detail;
}
