// The entries of libOrvCodecs, OpenCV's picture codecs behind two C entries, loaded by
// picture_codec.h on the first picture decoded or encoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cv {
class Mat;
}

#if defined(_WIN32)
#define ORVCODECS_ENTRY __declspec(dllexport)
#else
#define ORVCODECS_ENTRY __attribute__((visibility("default")))
#endif

namespace orv::vision {

// OrvCodecsDecode(bytes, size, gray, picture): 1 with the picture, 0 when no codec takes the
// bytes, -1 when the codec failed on them.
using CodecsDecodeEntry = int (*)(const void* bytes, size_t size, int gray, cv::Mat* picture);
// OrvCodecsEncode(ext, picture, params, count, bytes): 1 with the file's bytes, 0 on failure.
using CodecsEncodeEntry = int (*)(const char* ext, const cv::Mat* picture, const int* params,
                                  int count, std::vector<uint8_t>* bytes);

}  // namespace orv::vision
