// What the camera commands share (camera calibrate, camera plane, camera marks): the pictures of
// an input read one at a time through vision/picture_input, a picture's hash, and JSON strings
// for --json. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <opencv2/core.hpp>
#include <string>

namespace orvcali {

// The pictures of one input, each handed to take as it is read (never all held at once), 8-bit
// grey: a picture file, the files of a pattern such as shot%02d.png, or the frames of a video file
// ("NAME[k]"). False with *why when the input gives no picture or one is refused.
bool ForEachPicture(const std::string& name,
                    const std::function<void(const std::string&, const cv::Mat&)>& take,
                    std::string* why);

// A hash of the picture's size and pixels, to count the same picture given twice (or through a
// link, or under another name) once.
uint64_t PixelHash(const cv::Mat& gray);

// A JSON string of s; a byte that is no part of well-formed UTF-8 (a file name in another
// encoding) is written as the messages show it, "\xNN" (JSON "\\xNN"), so the output stays JSON
// and the name stays the file's: never another character's.
std::string JsonString(const std::string& s);

}  // namespace orvcali
