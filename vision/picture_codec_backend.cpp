// libOrvCodecs: OpenCV's picture codecs behind the entries of picture_codec_backend.h.
#include "vision/picture_codec_backend.h"

#include <cstdint>
#include <opencv2/imgcodecs.hpp>

extern "C" ORVCODECS_ENTRY int OrvCodecsDecode(const void* bytes, size_t size, int gray,
                                               cv::Mat* picture) {
  // A cv::Mat counts columns in an int, so a larger size would not survive the cast below.
  if (size == 0 || size > static_cast<size_t>(INT32_MAX)) return 0;
  try {
    // A one-row view over the caller's bytes, not a copy; the cast only satisfies the
    // constructor's void* parameter.
    const cv::Mat raw(1, static_cast<int>(size), CV_8U, const_cast<void*>(bytes));
    *picture = cv::imdecode(raw, gray != 0 ? cv::IMREAD_GRAYSCALE : cv::IMREAD_UNCHANGED);
  } catch (const std::exception&) {
    // Leaves no partial picture behind with the -1.
    picture->release();
    return -1;
  }
  return picture->empty() ? 0 : 1;
}

extern "C" ORVCODECS_ENTRY int OrvCodecsEncode(const char* ext, const cv::Mat* picture,
                                               const int* params, int count,
                                               std::vector<uint8_t>* bytes) {
  try {
    // The flat array is copied back into the vector imencode expects; count is its number of ints,
    // not of pairs.
    return cv::imencode(ext, *picture, *bytes, std::vector<int>(params, params + count)) ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}
