// What the CCD dialogs ask of the host's camera service besides the calls the wizard's stages
// make: the operator's words for its last failure, its waits (a simulated camera waits as fast
// as its world runs), and how far the calibration board lies from the galvo's axes, as the
// measured marks show it. Plain functions; any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/afx.h"
#include "hostapi/vision.h"

namespace orvcali {

// The service's last failure worded from the language table, or empty when it cannot say.
CString CameraFailureText(const VisionFailure& failure);
CString LastCameraFailure();

// ms of the module's camera waits on this camera: ms times the service's GetWaitScale, rounded,
// at least 1 when ms is (a loop that sleeps it never spins).
int64_t CameraWaitMs(int64_t ms);

// The galvo's axes in the board's frame, from marks commanded at nominal (mm) and measured at
// measured (mm, the board's frame): the least-squares rotation and offset that carry the one
// onto the other. With fewer than two points, all zero.
struct BoardPlacement {
  double dx_mm = 0, dy_mm = 0;  // where the galvo's centre lies in the board's frame
  double turn_mrad = 0;         // how far the galvo's X axis is turned from the board's
};
BoardPlacement PlacementOf(const std::vector<tagPOINTF>& nominal,
                           const std::vector<tagPOINTF>& measured);

}  // namespace orvcali
