#include "vision/picture_input.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <exception>
#include <opencv2/imgproc.hpp>

#include "platform/files.h"
#include "platform/text_codec.h"
#include "vision/picture_codec.h"

namespace orv::vision {
namespace {

// Enough for a JPEG's frame header behind its metadata segments.
constexpr size_t kHeadBytes = 256 * 1024;

uint32_t Be(const std::string& s, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

uint32_t Le(const std::string& s, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

bool JpegSize(const std::string& s, int* w, int* h) {
  size_t at = 2;
  while (at + 4 <= s.size()) {
    if (static_cast<unsigned char>(s[at]) != 0xFF) return false;
    const unsigned marker = static_cast<unsigned char>(s[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    const uint32_t length = Be(s, at + 2, 2);
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                       marker != 0xCC;
    if (frame) {
      if (at + 9 > s.size()) return false;
      *h = static_cast<int>(Be(s, at + 5, 2));
      *w = static_cast<int>(Be(s, at + 7, 2));
      return true;
    }
    if (length < 2) return false;
    at += 2 + length;
  }
  return false;
}

bool PnmSize(const std::string& s, int* w, int* h) {
  size_t at = 2;
  long v[2];
  for (long& n : v) {
    for (;;) {  // white space and comments
      while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
      if (at < s.size() && s[at] == '#') {
        while (at < s.size() && s[at] != '\n') ++at;
        continue;
      }
      break;
    }
    if (at >= s.size() || !std::isdigit(static_cast<unsigned char>(s[at]))) return false;
    n = 0;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])) && n < 1'000'000'000)
      n = n * 10 + (s[at++] - '0');
  }
  *w = static_cast<int>(v[0]);
  *h = static_cast<int>(v[1]);
  return true;
}

}  // namespace

bool PictureHeaderSize(const std::string& s, int* width, int* height) {
  if (s.size() >= 24 && s.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0) {
    const uint32_t w = Be(s, 16, 4), h = Be(s, 20, 4);
    *width = w > 0x7fffffff ? 0x7fffffff : static_cast<int>(w);
    *height = h > 0x7fffffff ? 0x7fffffff : static_cast<int>(h);
    return true;
  }
  if (s.size() >= 4 && static_cast<unsigned char>(s[0]) == 0xFF &&
      static_cast<unsigned char>(s[1]) == 0xD8)
    return JpegSize(s, width, height);
  if (s.size() >= 26 && s[0] == 'B' && s[1] == 'M') {
    const int32_t w = static_cast<int32_t>(Le(s, 18, 4)), h = static_cast<int32_t>(Le(s, 22, 4));
    *width = w == INT32_MIN ? INT32_MAX : (w < 0 ? -w : w);
    *height = h == INT32_MIN ? INT32_MAX : (h < 0 ? -h : h);
    return true;
  }
  if (s.size() >= 3 && s[0] == 'P' && s[1] >= '1' && s[1] <= '6') return PnmSize(s, width, height);
  return false;
}

PictureRead ReadPictureFile(const std::string& name, cv::Mat* gray, Fault* why) {
  const std::wstring path = DecodePath(name);
  std::string bytes;
  if (!Fs().ReadHead(path, kHeadBytes, &bytes)) {
    // Say what the path is: missing, a folder, a FIFO, a device.
    if (!Fs().ReadRegularFile(path, kMaxPictureBytes, &bytes, why)) return PictureRead::kRefused;
    *why = Fault("IDS_PICFILE_CANNOT_READ");
    return PictureRead::kRefused;
  }
  int w = 0, h = 0;
  const bool known = PictureHeaderSize(bytes, &w, &h);
  if (known && (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > kMaxPicturePixels)) {
    *why = Fault("IDS_PICFILE_TOO_MANY_PIXELS",
                 {std::to_string(w), std::to_string(h),
                  std::to_string(kMaxPicturePixels / 1'000'000)});
    return PictureRead::kRefused;
  }
  if (!Fs().ReadRegularFile(path, kMaxPictureBytes, &bytes, why)) return PictureRead::kRefused;
  std::string codecs_missing;
  switch (DecodePicture(bytes.data(), bytes.size(), true, gray, &codecs_missing)) {
    case Decoded::kPicture:
      return PictureRead::kOk;
    case Decoded::kNoCodecs:
      *why = Fault("IDS_FILE_SYSTEM", {codecs_missing});  // the loader's own words
      return PictureRead::kRefused;
    default:
      *why = Fault(known ? "IDS_PICFILE_DAMAGED" : "IDS_PICFILE_NOT_PICTURE");
      return known ? PictureRead::kRefused : PictureRead::kNotAPicture;
  }
}

bool ExpandPicturePattern(const std::string& pattern, std::vector<std::string>* names,
                          Fault* why) {
  // The one conversion: %d, %Nd or %0Nd, N a single digit. Anything else is no pattern of ours
  // (and never reaches a printf).
  std::string before, after;
  int width = 0;
  bool zeros = false, found = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    std::string& part = found ? after : before;
    if (pattern[i] != '%') {
      part += pattern[i];
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      part += '%';
      ++i;
      continue;
    }
    size_t j = i + 1;
    if (j < pattern.size() && pattern[j] == '0') zeros = true, ++j;
    if (j < pattern.size() && pattern[j] >= '1' && pattern[j] <= '9') width = pattern[j++] - '0';
    if (found || j >= pattern.size() || pattern[j] != 'd') {
      *why = Fault("IDS_PICFILE_BAD_PATTERN", {"%d", "%02d", "%%"});
      return false;
    }
    found = true;
    i = j;
  }
  if (!found) {
    *why = NoSuchFileFault();
    return false;
  }
  auto name_of = [&](int k) {
    std::string digits = std::to_string(k);
    if (static_cast<int>(digits.size()) < width)
      digits.insert(0, width - digits.size(), zeros ? '0' : ' ');
    return before + digits + after;
  };
  int first = 0;
  while (first < 1000 && Fs().Inspect(DecodePath(name_of(first))).type == PathType::kNone) ++first;
  if (first == 1000) {
    *why = Fault("IDS_PICFILE_PATTERN_NONE");
    return false;
  }
  for (int k = first; Fs().Inspect(DecodePath(name_of(k))).type != PathType::kNone; ++k)
    names->push_back(name_of(k));
  return true;
}

}  // namespace orv::vision
