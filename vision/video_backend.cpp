// libOrvVideo: OpenCV's video input behind the entries of video_backend.h.
#include "vision/video_backend.h"

#include <opencv2/videoio.hpp>

#include "platform/files.h"
#include "platform/text_codec.h"

namespace {

// Opens capture on name with the back ends that fit it, and only those: a number or a /dev/
// path through the kernel's video devices, a name with a '%' as a picture pattern, anything else
// as a video file. (Letting the capture try every back end would wake plug-in systems that have
// nothing to do with the source.)
bool Open(cv::VideoCapture* capture, const std::string& name) {
  if (orv::vision::IsCameraNumber(name)) return capture->open(std::stoi(name), cv::CAP_V4L2);
  // Only what can give pictures without blocking the caller: a video device, or a regular file
  // (a FIFO would block the open until someone writes to it).
  const orv::PathType type = orv::Fs().Inspect(orv::DecodePath(name)).type;
  if (name.rfind("/dev/", 0) == 0) {
    return type == orv::PathType::kCharDevice && capture->open(name, cv::CAP_V4L2);
  }
  if (name.find('%') != std::string::npos && type == orv::PathType::kNone)
    return capture->open(name, cv::CAP_IMAGES);
  if (type != orv::PathType::kRegular) return false;
  for (int api : {cv::CAP_FFMPEG, cv::CAP_OPENCV_MJPEG}) {
    if (capture->open(name, api)) return true;
  }
  return false;
}

}  // namespace

extern "C" ORVVIDEO_ENTRY void* OrvVideoOpen(const char* name) {
  auto* capture = new cv::VideoCapture;
  try {
    if (Open(capture, name)) return capture;
  } catch (const std::exception&) {
  }
  delete capture;
  return nullptr;
}

extern "C" ORVVIDEO_ENTRY int OrvVideoRead(void* capture, cv::Mat* frame) {
  try {
    return static_cast<cv::VideoCapture*>(capture)->read(*frame) && !frame->empty() ? 1 : 0;
  } catch (const std::exception&) {
    return -1;
  }
}

extern "C" ORVVIDEO_ENTRY void OrvVideoClose(void* capture) {
  delete static_cast<cv::VideoCapture*>(capture);
}
