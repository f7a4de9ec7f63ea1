// Export macro of the host's vision library (libOrvVision.so): the vision service on OpenCV, the
// simulated camera and its frame sources, the board calibration and the cross measurement.
// OpenCV is linked by this library alone, so that a program that does not use the camera (the
// tool's commands other than the camera ones) never loads it. Symbols are hidden by default;
// what carries this macro is the library's interface.
#pragma once

#define ORVVISION_API __attribute__((visibility("default")))
