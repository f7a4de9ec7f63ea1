// libOrvVideo: OpenCV's video input behind the entries of video_backend.h.
#include "vision/video_backend.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <opencv2/videoio.hpp>

#include "platform/files.h"
#include "platform/text_codec.h"
#if defined(_WIN32)
#include <objbase.h>

#include "vision/media_foundation_cameras.h"
#endif

namespace {

#if defined(_WIN32)
// Windows: cameras and video files through Media Foundation.
constexpr int kCameraApi = cv::CAP_MSMF;
constexpr int kVideoApis[] = {cv::CAP_MSMF, cv::CAP_OPENCV_MJPEG};

// COM on the thread that opens and reads a capture, for as long as the thread lives: Media
// Foundation's objects need it, and OpenCV starts it only on the first thread that opens one
// (a camera behind TimedFrameSource lives on a thread of its own, a new one for each source).
void ComOnThisThread() {
  thread_local const struct Com {
    Com() : ok(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~Com() {
      if (ok) CoUninitialize();
    }
    bool ok;
  } com;
  (void)com;
}

// A camera by its index, when Media Foundation lists that many.
bool OpenCamera(cv::VideoCapture* capture, int index, std::string* why) {
  std::string error;
  const int count = orv::vision::CountMediaFoundationCameras(&error);
  if (count <= 0) {
    *why = count == 0 ? "no camera found" : "no camera found (" + error + ")";
    return false;
  }
  if (index >= count) {
    *why = "no camera " + std::to_string(index) + " (" + std::to_string(count) +
           (count == 1 ? " camera" : " cameras") + " found, from 0)";
    return false;
  }
  return capture->open(index, kCameraApi);
}
#else
// Linux: cameras through the kernel's video devices, video files through ffmpeg.
constexpr int kCameraApi = cv::CAP_V4L2;
constexpr int kVideoApis[] = {cv::CAP_FFMPEG, cv::CAP_OPENCV_MJPEG};

void ComOnThisThread() {}

bool OpenCamera(cv::VideoCapture* capture, int index, std::string* /*why*/) {
  return capture->open(index, kCameraApi);
}
#endif

// Opens capture on name with the back ends that fit it, and only those: a number as a camera,
// a /dev/ path (Linux) through the kernel's video devices, a name with a '%' as a picture
// pattern, anything else as a video file. (Letting the capture try every back end would wake
// plug-in systems that have nothing to do with the source.)
bool Open(cv::VideoCapture* capture, const std::string& name, std::string* why) {
  if (orv::vision::IsCameraNumber(name)) return OpenCamera(capture, std::stoi(name), why);
  // Only what can give pictures without blocking the caller: a video device, or a regular file
  // (a FIFO would block the open until someone writes to it).
  const orv::PathType type = orv::Fs().Inspect(orv::DecodePath(name)).type;
#if !defined(_WIN32)
  if (name.rfind("/dev/", 0) == 0) {
    return type == orv::PathType::kCharDevice && capture->open(name, kCameraApi);
  }
#endif
  if (name.find('%') != std::string::npos && type == orv::PathType::kNone)
    return capture->open(name, cv::CAP_IMAGES);
  if (type != orv::PathType::kRegular) return false;
  for (int api : kVideoApis) {
    if (capture->open(name, api)) return true;
  }
  return false;
}

void Tell(const std::string& text, char* why, int why_size) {
  if (why == nullptr || why_size <= 0) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(why_size) - 1);
  std::memcpy(why, text.data(), n);
  why[n] = '\0';
}

}  // namespace

extern "C" ORVVIDEO_ENTRY void* OrvVideoOpen(const char* name, char* why, int why_size) {
  ComOnThisThread();
  auto* capture = new cv::VideoCapture;
  std::string reason;
  try {
    if (Open(capture, name, &reason)) return capture;
  } catch (const std::exception&) {
  }
  delete capture;
  Tell(reason, why, why_size);
  return nullptr;
}

extern "C" ORVVIDEO_ENTRY int OrvVideoRead(void* capture, cv::Mat* frame) {
  ComOnThisThread();
  try {
    return static_cast<cv::VideoCapture*>(capture)->read(*frame) && !frame->empty() ? 1 : 0;
  } catch (const std::exception&) {
    return -1;
  }
}

extern "C" ORVVIDEO_ENTRY void OrvVideoClose(void* capture) {
  delete static_cast<cv::VideoCapture*>(capture);
}
