/*
 * Delivers pictures as 8-bit grey from a camera, a video file or a picture pattern. A capture
 * source opens its reader when it is built and turns the frames it reads to grey in Grab; the base
 * class makes previews by shrinking what Grab gives. The constructor does not report a failed
 * open, so a caller asks Opened or WhyNoPicture, and may call Reopen to try again. Cameras are
 * wrapped in a timed source, while files are read directly.
 */
#include "vision/frame_source.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/files.h"
#include "platform/text_codec.h"
#include "vision/picture_input.h"
#include "vision/timed_frame_source.h"
#include "vision/video_backend.h"
#include "vision/video_reader.h"

namespace orv::vision {

namespace {

// A camera number ("0"), or on Linux a device path: a camera, which may block.
bool IsCameraDevice(const std::string& name) {
#if defined(_WIN32)
  return IsCameraNumber(name);
#else
  return IsCameraNumber(name) || name.rfind("/dev/", 0) == 0;
#endif
}

}  // namespace

FrameSource::~FrameSource() = default;

bool FrameSource::GrabPreview(cv::Mat* gray, int max_width) {
  cv::Mat full;
  if (!Grab(&full)) return false;
  // Pictures are only ever shrunk: with max_width 640 a 1920-wide picture is scaled by 1/3 on both
  // axes, a 600-wide one passes as it is.
  if (full.cols <= max_width) {
    *gray = full;
    return true;
  }
  const double scale = static_cast<double>(max_width) / full.cols;
  cv::resize(full, *gray, cv::Size(), scale, scale, cv::INTER_AREA);
  return true;
}

struct CaptureFrameSource::Impl {
  VideoReader reader;
  std::string why_not_opened;  // from the last Reopen that failed, when the back end told
};

CaptureFrameSource::CaptureFrameSource(std::string name)
    : name_(std::move(name)), impl_(std::make_unique<Impl>()) {
  Reopen();
}

CaptureFrameSource::~CaptureFrameSource() = default;

bool CaptureFrameSource::Opened() const {
  return impl_->reader.IsOpened();
}

std::string CaptureFrameSource::WhyNoPicture() const {
  if (Opened()) return "gives no picture";
  return impl_->why_not_opened.empty() ? "cannot be opened"
                                       : "cannot be opened: " + impl_->why_not_opened;
}

bool CaptureFrameSource::Reopen() {
  return impl_->reader.Open(name_, &impl_->why_not_opened);
}

bool CaptureFrameSource::Grab(cv::Mat* gray) {
  cv::Mat frame;
  if (impl_->reader.Next(&frame) != VideoReader::Read::kFrame) return false;
  // The product is formed in 64 bits, so huge dimensions cannot overflow before the cap is tested.
  if (static_cast<int64_t>(frame.cols) * frame.rows > kMaxPicturePixels) return false;
  if (frame.channels() == 3) {
    cv::cvtColor(frame, *gray, cv::COLOR_BGR2GRAY);
  } else if (frame.channels() == 4) {
    cv::cvtColor(frame, *gray, cv::COLOR_BGRA2GRAY);
  } else {
    frame.convertTo(*gray, CV_8U);
  }
  return true;
}

std::unique_ptr<FrameSource> MakeCaptureSource(const std::string& setting) {
  if (IsCameraDevice(setting)) {
    // The setting is captured by value because the source is made later, on another thread, when
    // this call may have returned.
    return std::make_unique<TimedFrameSource>(setting, [setting]() -> std::unique_ptr<FrameSource> {
      return std::make_unique<CaptureFrameSource>(setting);
    });
  }
  return std::make_unique<CaptureFrameSource>(setting);
}

}  // namespace orv::vision
