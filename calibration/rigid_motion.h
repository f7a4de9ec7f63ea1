// The rotation and offset that carry one set of points best onto another (least squares): how
// far a frame lies from another, as the same marks seen in both show it. The camera road's
// correction lies in the calibration board's frame; this says where the board lay against the
// galvo's axes (the wizard's message, `orvcali sim verify --frame board`). Plain functions, any
// thread.
#pragma once

#include <vector>

#include "calibration/calibration_api.h"

namespace orv {

struct PlanePoint {
  double x = 0, y = 0;  // mm
};

// to ≈ turn(from) + (dx, dy): the motion that carries from onto to.
struct RigidMotion {
  double dx_mm = 0, dy_mm = 0;  // where from's origin lies in to's frame
  double turn_rad = 0;          // how far from's X axis is turned from to's
  // The point of to's frame back in from's (the motion undone).
  ORV_CALIBRATION_API PlanePoint Undo(PlanePoint p) const;
};

// The least-squares motion from the pairs from[i] -> to[i]; with fewer than two pairs, none.
ORV_CALIBRATION_API RigidMotion FitRigidMotion(const std::vector<PlanePoint>& from,
                                               const std::vector<PlanePoint>& to);

}  // namespace orv
