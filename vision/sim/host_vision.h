// The simulated host's vision service: OpenCvVision over the source ORVCALI_CAMERA names, the
// simulated camera by default.
#pragma once

#include <cstdint>
#include <memory>

#include "simhost/work_surface.h"
#include "vision/opencv_vision.h"

namespace orv::vision {

// The host's service: the source ORVCALI_CAMERA names (the simulation over surface by default,
// with the realistic effects ORVCALI_CAMERA_REALISM names, sim/realism.h; a value that names no
// effect is reported on standard error and the pictures stay ideal), stored in the data
// folder's "vision" folder.
std::unique_ptr<OpenCvVision> MakeHostVision(const orv::host::WorkSurface* surface,
                                              uint64_t seed = 1);

}  // namespace orv::vision
