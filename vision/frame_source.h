// Where the vision service's pictures come from: the simulated camera over the work surface
// (default), or a real camera or a video file through VideoReader (vision/video_reader.h). The
// setting ORVCALI_CAMERA chooses: unset or "sim" the simulation, a number (the camera of that
// index: Linux's video devices, Windows' Media Foundation cameras) or on Linux a device such as
// /dev/video0 a camera, anything else a video file or a picture pattern such as shot%02d.png.
//
// A source is used by one thread at a time (the vision service serialises its calls).
#pragma once

#include <memory>
#include <opencv2/core.hpp>
#include <string>

#include "vision/vision_api.h"

namespace orv::vision {

class ORVVISION_API FrameSource {
 public:
  virtual ~FrameSource();
  // The current full picture, 8-bit grey; false when the source gives none.
  virtual bool Grab(cv::Mat* gray) = 0;
  // A picture for the live view, at most max_width pixels wide; may be cheaper than Grab.
  virtual bool GrabPreview(cv::Mat* gray, int max_width);
  // Opens the source again (after a failure); false when it still gives nothing.
  virtual bool Reopen() { return true; }
  virtual std::string Describe() const = 0;
  // Why the last Grab, GrabPreview or Reopen failed, after Describe() in a message ("cannot be
  // opened", "does not answer within 5 s"); empty when the source cannot tell.
  virtual std::string WhyNoPicture() const { return ""; }
};

// A real camera or a video file.
class ORVVISION_API CaptureFrameSource : public FrameSource {
 public:
  explicit CaptureFrameSource(std::string name);
  ~CaptureFrameSource() override;
  bool Opened() const;
  bool Grab(cv::Mat* gray) override;
  bool Reopen() override;
  std::string Describe() const override { return name_; }
  std::string WhyNoPicture() const override;

 private:
  struct Impl;
  std::string name_;
  std::unique_ptr<Impl> impl_;
};

// The camera, video or pictures the setting names (a number, or on Linux a device such as
// /dev/video0, a camera; anything else a video file or a picture pattern). A camera may block
// in its open and its reads: it is kept behind a TimedFrameSource (vision/timed_frame_source.h),
// made on the source's own thread.
ORVVISION_API std::unique_ptr<FrameSource> MakeCaptureSource(const std::string& setting);

}  // namespace orv::vision
