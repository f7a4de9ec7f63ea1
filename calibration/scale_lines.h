// The save path's rule for stack 0's scale lines: each of the six arrays shorter than the line
// count is extended to it (XT and YT with 0.0, XA and YA with the XT/YT entry at the same
// position, XR and YR with 1.0); existing entries stay, nothing is shortened. Shared by the
// verification dialog's save and the command-line fit. Plain function; any thread.
#pragma once

#include "calibration/calibration_api.h"
#include "record/galvo_cal_record.h"

namespace orv {

ORV_CALIBRATION_API void ExtendScaleLines(tagStack& stack, int lines);

}  // namespace orv
