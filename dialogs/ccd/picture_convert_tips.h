// CPictureConvertTips: the tip "视频正在初始化，请稍等......" (template 18033) that the CCD wizard
// shows while the camera switches its picture format. It runs modally on whichever thread shows
// it (the wizard's tip thread while opening, the destroying thread while closing) and ends when
// the switching thread sends it WM_CONVERT_DONE.
//
// WaitUntilShown may be called from any thread: the switching thread waits with it so that its
// done message never comes before the tip's window exists.
#pragma once

#include <condition_variable>
#include <mutex>

#include "dialogs/common/orvcali_api.h"
#include "framework/afx.h"

// The switching thread's "done" message: WM_USER + 251.
inline constexpr UINT WM_CONVERT_DONE = WM_USER + 251;

class ORVCALI_API CPictureConvertTips : public CDialogEx {
 public:
  enum { IDD = 18033 };

  explicit CPictureConvertTips(CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  // Ends the dialog as cancelled; returns 0.
  LRESULT OnConvertDone(WPARAM wParam, LPARAM lParam);

  // Waits (real time, at most timeout_ms) until the tip's window has been created since the
  // last Arm; true when it has.
  bool WaitUntilShown(int timeout_ms);
  // Forgets an earlier showing, before the tip is shown again; detail is its second line (which
  // way the camera switches, how long it takes).
  void Arm(const CString& detail = CString());

  DECLARE_MESSAGE_MAP()

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool shown_ = false;
  CString detail_;  // guarded by mu_
};
