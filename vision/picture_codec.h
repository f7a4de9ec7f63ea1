// Pictures to and from the bytes of their files (PNG, JPEG, TIFF, ...: OpenCV's picture codecs).
// The codecs live in libOrvCodecs (picture_codec_backend.h), loaded on the first call: they bring
// some hundred and forty shared libraries (GDAL, DICOM, HDF5 among them) that a program which
// reads and writes no picture file never loads. Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vision/vision_api.h"

namespace cv {
class Mat;
}

namespace orv::vision {

enum class Decoded { kPicture, kNotAPicture, kDamaged, kNoCodecs };

// The picture in bytes, as 8-bit gray (gray true) or as the file holds it. kNotAPicture when no
// codec takes the bytes, kDamaged when one takes them and fails on them, kNoCodecs when the
// codecs library cannot be loaded (*why then says which and why).
ORVVISION_API Decoded DecodePicture(const void* bytes, size_t size, bool gray, cv::Mat* picture,
                                    std::string* why = nullptr);
// The picture encoded as ext says (".png", ".jpg") with OpenCV's parameters (cv::IMWRITE_*
// pairs); false when the codec fails or the codecs library cannot be loaded (*why says which).
ORVVISION_API bool EncodePicture(const char* ext, const cv::Mat& picture,
                                 const std::vector<int>& params, std::vector<uint8_t>* bytes,
                                 std::string* why = nullptr);

}  // namespace orv::vision
