#include "vision/video_reader.h"

#include <cstdlib>

#include "platform/dynlib.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text_codec.h"
#include "vision/video_backend.h"

namespace orv::vision {

namespace {

struct Entries {
  VideoOpenEntry open = nullptr;
  VideoReadEntry read = nullptr;
  VideoCloseEntry close = nullptr;
  std::string error;  // why the library is not there
};

// The video library beside this one, loaded once (kept for the process).
const Entries& Video() {
  static const Entries entries = [] {
    Entries e;
    // The video back end's own log lines (ffmpeg's "[tiff @ 0x...] ...") would reach standard
    // error beside ours, which name the source; a setting the user made stands.
    if (std::getenv("OPENCV_FFMPEG_LOGLEVEL") == nullptr)
      orv::SetEnvironment("OPENCV_FFMPEG_LOGLEVEL", "-8");
    const std::wstring path =
        orv::FolderOfAddress(reinterpret_cast<const void*>(&Video)) + kVideoLibraryFile;
    const orv::LibHandle lib = orv::LoadLibrary(path);
    if (lib == nullptr) {
      e.error = "the video library " + orv::ToUtf8(path) + " cannot be loaded (" +
                orv::LastDynLibErrorText() + ")";
      return e;
    }
    e.open = reinterpret_cast<VideoOpenEntry>(orv::GetProcAddress(lib, "OrvVideoOpen"));
    e.read = reinterpret_cast<VideoReadEntry>(orv::GetProcAddress(lib, "OrvVideoRead"));
    e.close = reinterpret_cast<VideoCloseEntry>(orv::GetProcAddress(lib, "OrvVideoClose"));
    if (e.open == nullptr || e.read == nullptr || e.close == nullptr) {
      e = Entries();
      e.error = orv::ToUtf8(path) + " lacks the video entries";
    }
    return e;
  }();
  return entries;
}

}  // namespace

VideoReader::~VideoReader() {
  Close();
}

bool VideoReader::Open(const std::string& name, std::string* why) {
  Close();
  const Entries& video = Video();
  if (video.open == nullptr) {
    if (why != nullptr) *why = video.error;
    return false;
  }
  char reason[256] = "";
  capture_ = video.open(name.c_str(), reason, sizeof reason);
  if (why != nullptr) *why = reason;
  return capture_ != nullptr;
}

VideoReader::Read VideoReader::Next(cv::Mat* frame) {
  if (capture_ == nullptr) return Read::kEnd;
  const int got = Video().read(capture_, frame);
  return got > 0 ? Read::kFrame : got == 0 ? Read::kEnd : Read::kFailed;
}

void VideoReader::Close() {
  if (capture_ != nullptr) Video().close(capture_);
  capture_ = nullptr;
}

}  // namespace orv::vision
