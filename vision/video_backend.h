// The entries of libOrvVideo, the video back ends' library: OpenCV's video input (Linux: ffmpeg,
// GStreamer and the kernel's video devices, some sixty shared libraries; Windows: Media
// Foundation) behind three C entries, loaded by VideoReader (vision/video_reader.h) on the first
// open, so that a program that reads no camera and no video never loads them. A capture is used
// from one thread at a time.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

namespace cv {
class Mat;
}

// The library's three entries, its only exports (looked up by name, never imported).
#if defined(_WIN32)
#define ORVVIDEO_ENTRY __declspec(dllexport)
#else
#define ORVVIDEO_ENTRY __attribute__((visibility("default")))
#endif

namespace orv::vision {

// The library's file name, beside libOrvVision.
#if defined(_WIN32)
inline constexpr wchar_t kVideoLibraryFile[] = L"OrvVideo.dll";
#else
inline constexpr wchar_t kVideoLibraryFile[] = L"libOrvVideo.so";
#endif

// A camera number ("0"): the camera of that index (Linux: the kernel's video devices; Windows:
// Media Foundation's video capture devices).
inline bool IsCameraNumber(const std::string& name) {
  return !name.empty() && name.size() < 6 && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

// OrvVideoOpen(name, why, why_size): a capture open on name, or nullptr, with why the back end
// could not open it in why (a terminated text, empty when it cannot tell, "no camera found").
// OrvVideoRead(capture, frame): 1 with the next frame as the back end gives it, 0 at the end, -1
// when the back end failed on it. OrvVideoClose(capture) ends it.
using VideoOpenEntry = void* (*)(const char* name, char* why, int why_size);
using VideoReadEntry = int (*)(void* capture, cv::Mat* frame);
using VideoCloseEntry = void (*)(void* capture);

}  // namespace orv::vision
