/*
 * Words a camera failure from the language table, filling its numbered placeholders, and scales
 * wait times by the camera service's factor.
 */
#include "dialogs/ccd/camera_service.h"

#include <algorithm>
#include <cmath>

#include "hostapi/lang.h"

namespace orvcali {

CString CameraFailureText(const VisionFailure& failure) {
  if (failure.key.empty()) return CString();
  CLang* lang = CLang::Instance();
  CString text = lang->GetString(failure.key.c_str());
  for (size_t i = failure.args.size(); i > 0; --i) {  // %10 before %1
    const std::wstring& arg = failure.args[i - 1];
    // An argument starting with IDS_ is itself a table key, so its text goes in, not the key.
    const CString worded = arg.rfind(L"IDS_", 0) == 0 ? lang->GetString(arg.c_str()) : CString(arg.c_str());
    text.Replace((L"%" + std::to_wstring(i)).c_str(), worded);
  }
  return text;
}

CString LastCameraFailure() {
  return CameraFailureText(RADUvevez::GetInstance()->GetLastFailure());
}

int64_t CameraWaitMs(int64_t ms) {
  if (ms <= 0) return 0;
  const double scaled = static_cast<double>(ms) * RADUvevez::GetInstance()->GetWaitScale();
  // 10 ms at a scale of 0.01 is 0.1, which rounds to 0 and is raised to 1.
  return std::max<int64_t>(1, static_cast<int64_t>(std::llround(scaled)));
}

}  // namespace orvcali
