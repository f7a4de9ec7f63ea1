// What the CCD dialogs ask of the host's camera service besides the calls the wizard's stages
// make: the operator's words for its last failure, its waits (a simulated camera waits as fast
// as its world runs). Plain functions; any thread.
#pragma once

#include <cstdint>

#include "framework/afx.h"
#include "hostapi/vision.h"

namespace orvcali {

// The service's last failure worded from the language table, or empty when it cannot say.
CString CameraFailureText(const VisionFailure& failure);
CString LastCameraFailure();

// ms of the module's camera waits on this camera: ms times the service's GetWaitScale, rounded,
// at least 1 when ms is (a loop that sleeps it never spins).
int64_t CameraWaitMs(int64_t ms);

}  // namespace orvcali
