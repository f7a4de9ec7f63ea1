// Pictures read by name for the camera's calibration, one at a time: only a regular file, its
// size taken from its header and checked against a cap before anything is decoded (a 69-byte
// PNG may claim 60000 x 60000 pixels), the decoder's exceptions caught, and picture patterns
// such as shot%02d.png expanded to their files. Plain functions; any thread.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "vision/vision_api.h"

namespace orv::vision {

// Far above any camera's picture (a 65-megapixel sensor), far below what would exhaust memory.
inline constexpr int64_t kMaxPicturePixels = 100'000'000;
inline constexpr uint64_t kMaxPictureBytes = 512u << 20;

// What a picture file's first bytes tell of its size. kSize: the width and height a PNG, JPEG,
// BMP, PNM, PAM, PFM, Sun raster, TIFF, WebP, Radiance HDR or GIF header states; kNoSize: a
// format the decoders take whose size is not read here (JPEG 2000, OpenEXR, DICOM), or a header
// cut short (a TIFF's directory beyond the bytes given); kOther: no picture format of theirs.
enum class PictureHeader { kSize, kNoSize, kOther };
ORVVISION_API PictureHeader ReadPictureHeader(const std::string& head, int* width, int* height);

enum class PictureRead { kOk, kNotAPicture, kRefused };

// Reads the picture file at name as 8-bit grey, decoding only a file whose size its header gave
// within the pixel cap. kNotAPicture: a regular file of no format the picture decoders take (it
// may be a video; a GIF is one to them); kRefused: no regular file, too large, beyond the pixel
// cap, of a format whose size is not read, or damaged (a JPEG without its end, too); *why says
// which.
ORVVISION_API PictureRead ReadPictureFile(const std::string& name, cv::Mat* gray, Fault* why);

// The files a pattern with one %d (with an optional width such as %02d; %% stands for a percent
// sign) stands for: from the first number from 0 to 999 whose file exists, up to the first
// missing number. False with *why for a pattern of another form or one that names no file.
ORVVISION_API bool ExpandPicturePattern(const std::string& pattern, std::vector<std::string>* names,
                                        Fault* why);

}  // namespace orv::vision
