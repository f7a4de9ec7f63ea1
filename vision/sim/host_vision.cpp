/*
 * Builds the host's vision service from environment settings, a work surface and a seed; a refused
 * effect list is reported and start-up goes on.
 */
#include "vision/sim/host_vision.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/paths.h"
#include "sim/realism.h"
#include "vision/sim/sim_frame_source.h"

namespace orv::vision {

std::unique_ptr<OpenCvVision> MakeHostVision(const orv::host::WorkSurface* surface, uint64_t seed) {
  unsigned effects = 0;
  if (const char* realism = std::getenv("ORVCALI_CAMERA_REALISM")) {
    std::string why;
    if (!orv::sim::ParseRealism(realism, &effects, &why)) {
      std::fprintf(stderr,
                   "ORVCALI_CAMERA_REALISM: %s; the simulated camera's pictures stay ideal\n",
                   why.c_str());
      // Clears whatever a refused list may have left behind, so the pictures are not half changed.
      effects = 0;
    }
  }
  return std::make_unique<OpenCvVision>(
      MakeFrameSource(std::getenv("ORVCALI_CAMERA"), surface, seed, effects),
      orv::JoinPath(orv::DataFolder(), L"vision"));
}

}  // namespace orv::vision
