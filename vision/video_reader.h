// The frames of a camera or a video file (vision/video_backend.h: the back ends live in
// libOrvVideo, loaded on the first Open). Owns its capture; one thread at a time.
#pragma once

#include <string>

#include "vision/vision_api.h"

namespace cv {
class Mat;
}

namespace orv::vision {

class ORVVISION_API VideoReader {
 public:
  enum class Read { kFrame, kEnd, kFailed };

  VideoReader() = default;
  ~VideoReader();
  VideoReader(const VideoReader&) = delete;
  VideoReader& operator=(const VideoReader&) = delete;

  // Opens name with the back ends that fit it (a camera number or /dev/ path, a picture
  // pattern with '%', a video file), closing what was open. False when it does not open, or
  // when the video library cannot be loaded (*why, when given, says why when it can tell: the
  // library that cannot be loaded, "no camera found"; else it is emptied).
  bool Open(const std::string& name, std::string* why = nullptr);
  bool IsOpened() const { return capture_ != nullptr; }
  // The next frame as the back end gives it (any channel count): kEnd at the end or when
  // nothing is open, kFailed when the back end failed on it (a damaged video).
  Read Next(cv::Mat* frame);
  void Close();

 private:
  void* capture_ = nullptr;
};

}  // namespace orv::vision
