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
  return std::max<int64_t>(1, static_cast<int64_t>(std::llround(scaled)));
}

BoardPlacement PlacementOf(const std::vector<tagPOINTF>& nominal,
                           const std::vector<tagPOINTF>& measured) {
  const size_t n = std::min(nominal.size(), measured.size());
  if (n < 2) return {};
  double tx = 0, ty = 0, mx = 0, my = 0;
  for (size_t i = 0; i < n; ++i) {
    tx += nominal[i].x;
    ty += nominal[i].y;
    mx += measured[i].x;
    my += measured[i].y;
  }
  tx /= n, ty /= n, mx /= n, my /= n;
  // The rotation that best carries the centred nominal points onto the centred measured ones.
  double dot = 0, cross = 0;
  for (size_t i = 0; i < n; ++i) {
    const double ax = nominal[i].x - tx, ay = nominal[i].y - ty;
    const double bx = measured[i].x - mx, by = measured[i].y - my;
    dot += ax * bx + ay * by;
    cross += ax * by - ay * bx;
  }
  const double turn = std::atan2(cross, dot);
  BoardPlacement p;
  p.turn_mrad = turn * 1000.0;
  p.dx_mm = mx - (std::cos(turn) * tx - std::sin(turn) * ty);
  p.dy_mm = my - (std::sin(turn) * tx + std::cos(turn) * ty);
  return p;
}

}  // namespace orvcali
