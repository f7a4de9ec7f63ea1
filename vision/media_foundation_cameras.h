// Windows only: the video capture devices Media Foundation knows (the cameras that
// cv::CAP_MSMF opens by index), counted before a camera is opened so that a machine without
// one says so instead of failing to open. Part of libOrvVideo; any thread.
#pragma once

#include <string>

namespace orv::vision {

// The number of cameras, or -1 with *error saying why Media Foundation could not list them.
int CountMediaFoundationCameras(std::string* error);

}  // namespace orv::vision
