// HostCamera: the host's camera as its windows see it: the vision service it installs for the
// module, what the camera is, where a click on its picture marks, and the simulated camera's
// calibration board. It lives in the host's camera library (libOrvHostCamera, made of
// host_camera_library.cpp: the vision library on OpenCV and the simulated camera), which
// LoadHostCamera loads when the window is built, so that --help and --version never load OpenCV.
// Any thread, as the vision service; the window owns it.
#pragma once

#include <memory>
#include <string>

#include "hostapi/vision.h"

namespace orv::host {
class WorkSurface;
}

class HostCamera {
 public:
  virtual ~HostCamera() = default;

  // The vision service over the camera ORVCALI_CAMERA names (the simulation of surface by
  // default): installed as RADUvevez's instance while the window lives.
  virtual RADUvevez* Service() = 0;
  // What the camera is ("simulated camera", a device, a file).
  virtual std::string Describe() = 0;
  // The field position to mark at so that the mark lands where the point of the camera's
  // picture at (fx, fy) looks, fx and fy as fractions of the picture's width and height from its
  // top left corner; false without a board calibration.
  virtual bool PointToCommand(double fx, double fy, double* x, double* y) = 0;
  // Whether the nine-point camera-to-field calibration is made.
  virtual bool HasNpoints() = 0;

  // The simulated camera's calibration board; a real camera has none (Simulated false, the
  // others do nothing).
  virtual bool Simulated() = 0;
  virtual void PlaceBoard() = 0;
  virtual void RemoveBoard() = 0;
  virtual bool BoardPlaced() = 0;
};

// The camera library's entry: OrvHostCameraMake(surface) makes the camera over surface.
#ifdef _WIN32
#define ORV_HOST_CAMERA_ENTRY __declspec(dllexport)
#else
#define ORV_HOST_CAMERA_ENTRY __attribute__((visibility("default")))
#endif
using HostCameraMakeEntry = HostCamera* (*)(const orv::host::WorkSurface* surface);

// Loads the camera library beside our other libraries and makes the camera over surface;
// nullptr when the library cannot be had (*why says why).
std::unique_ptr<HostCamera> LoadHostCamera(const orv::host::WorkSurface* surface, std::string* why);
