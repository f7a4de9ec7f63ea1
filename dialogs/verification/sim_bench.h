// The simulated operator's bench for the verification dialog: reading the correction-point marks
// of a run off the work surface with the simulated measuring device into a measured-value file,
// and the landing error of the verification figure's square corners. Used by the dialog's
// end-to-end test and by the host's screenshot run. Plain functions; one thread per device.
#pragma once

#include <string>
#include <vector>

#include "sim/measuring.h"
#include "simhost/work_surface.h"

namespace orvcali {

// Where the n x n correction points of a run landed: the crossing of each point's two burnt
// lines (the run's lines as CorrectionPoints made them: two ticks, the star, two lines a point),
// rows from the top. Empty when the run holds fewer lines than that.
std::vector<orv::host::PointMm> LandedCorrectionPoints(
    const std::vector<orv::host::BurntLine>& lines, int n);

// Where the count camera marks of a run landed (CameraCorrectionPoints or CameraNinePoints):
// the crossing of each mark's middle horizontal and vertical lines, in the figure's order.
// Empty when the run holds fewer lines.
std::vector<orv::host::PointMm> LandedCameraMarks(const std::vector<orv::host::BurntLine>& lines,
                                                  int count, bool camera_on);

// The measured-value file (FormatMeasuredText, three decimals) of the device's
// readings of the landed points.
std::string MeasuredValueFile(const std::vector<orv::host::PointMm>& landed,
                              orv::sim::MeasuringDevice& device);

struct FigureError {
  double rms_um = 0.0;
  double max_um = 0.0;
  int points = 0;
};

// The landing error of the verification figure's square corners inside the area (|x|, |y| at
// most area / 2): each corner's burnt position (where its two burnt edges meet) against its
// nominal one. lines: the run's lines as
// VerificationFigure(field, step) made them.
FigureError VerificationCornerError(const std::vector<orv::host::BurntLine>& lines, double field,
                                    float step, double area);

}  // namespace orvcali
