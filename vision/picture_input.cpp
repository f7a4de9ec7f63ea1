#include "vision/picture_input.h"

#include <algorithm>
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

uint64_t Int(const std::string& s, size_t at, int n, bool little) {
  if (n == 8) {
    const uint64_t first = Int(s, at, 4, little), second = Int(s, at + 4, 4, little);
    return little ? first | second << 32 : first << 32 | second;
  }
  return little ? Le(s, at, n) : Be(s, at, n);
}

// Where a JPEG's frame header (SOF) starts, and its size; 0 when none was found in s.
size_t JpegFrame(const std::string& s, int* w, int* h) {
  size_t at = 2;
  while (at + 4 <= s.size()) {
    if (static_cast<unsigned char>(s[at]) != 0xFF) return 0;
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
      if (at + 9 > s.size()) return 0;
      *h = static_cast<int>(Be(s, at + 5, 2));
      *w = static_cast<int>(Be(s, at + 7, 2));
      return at;
    }
    if (length < 2) return 0;
    at += 2 + length;
  }
  return 0;
}

// count decimal numbers from at, with white space and # comments between (PNM, PFM, PAM).
bool HeaderNumbers(const std::string& s, size_t at, int count, long* v) {
  for (int k = 0; k < count; ++k) {
    for (;;) {
      while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
      if (at < s.size() && s[at] == '#') {
        while (at < s.size() && s[at] != '\n') ++at;
        continue;
      }
      break;
    }
    if (at >= s.size() || !std::isdigit(static_cast<unsigned char>(s[at]))) return false;
    v[k] = 0;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])) && v[k] < 1'000'000'000)
      v[k] = v[k] * 10 + (s[at++] - '0');
  }
  return true;
}

// PAM: "P7", then header lines "WIDTH w", "HEIGHT h", ... up to "ENDHDR".
bool PamSize(const std::string& s, int* w, int* h) {
  long width = -1, height = -1;
  size_t at = 3;
  while (at < s.size()) {
    const size_t end = s.find('\n', at);
    const std::string line = s.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.rfind("ENDHDR", 0) == 0) break;
    long v = 0;
    if (line.rfind("WIDTH", 0) == 0 && HeaderNumbers(line, 5, 1, &v)) width = v;
    if (line.rfind("HEIGHT", 0) == 0 && HeaderNumbers(line, 6, 1, &v)) height = v;
    if (end == std::string::npos) return false;
    at = end + 1;
  }
  if (width < 0 || height < 0) return false;
  *w = static_cast<int>(width);
  *h = static_cast<int>(height);
  return true;
}

// Radiance HDR: "#?" header lines up to an empty one, then "-Y h +X w" (or another orientation).
bool HdrSize(const std::string& s, int* w, int* h) {
  const size_t blank = s.find("\n\n");
  if (blank == std::string::npos) return false;
  size_t at = blank + 2;
  long n[2] = {0, 0};
  char axis[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    while (at < s.size() && s[at] == ' ') ++at;
    if (at + 2 > s.size() || (s[at] != '-' && s[at] != '+') ||
        (s[at + 1] != 'X' && s[at + 1] != 'Y'))
      return false;
    axis[k] = s[at + 1];
    if (!HeaderNumbers(s, at + 2, 1, &n[k])) return false;
    at += 2;
    while (at < s.size() && (s[at] == ' ' || std::isdigit(static_cast<unsigned char>(s[at])))) ++at;
  }
  if (axis[0] == axis[1]) return false;
  *h = static_cast<int>(axis[0] == 'Y' ? n[0] : n[1]);
  *w = static_cast<int>(axis[0] == 'Y' ? n[1] : n[0]);
  return true;
}

// WebP: a RIFF file of a "VP8 ", "VP8L" or "VP8X" chunk.
bool WebpSize(const std::string& s, int* w, int* h) {
  if (s.size() < 30) return false;
  const std::string chunk = s.substr(12, 4);
  if (chunk == "VP8X") {
    *w = static_cast<int>(Le(s, 24, 3) + 1);
    *h = static_cast<int>(Le(s, 27, 3) + 1);
    return true;
  }
  if (chunk == "VP8L") {
    const uint32_t bits = Le(s, 21, 4);
    *w = static_cast<int>((bits & 0x3FFF) + 1);
    *h = static_cast<int>(((bits >> 14) & 0x3FFF) + 1);
    return true;
  }
  if (chunk == "VP8 ") {
    *w = static_cast<int>(Le(s, 26, 2) & 0x3FFF);
    *h = static_cast<int>(Le(s, 28, 2) & 0x3FFF);
    return true;
  }
  return false;
}

// TIFF (and BigTIFF): ImageWidth and ImageLength of the first directory, which a writer may put
// anywhere in the file. kNoSize when the directory lies beyond s.
PictureHeader TiffSize(const std::string& s, int* w, int* h) {
  const bool little = s[0] == 'I';
  const uint64_t magic = Int(s, 2, 2, little);
  const bool big = magic == 43;
  if (magic != 42 && !big) return PictureHeader::kNoSize;
  if (big && (s.size() < 16 || Int(s, 4, 2, little) != 8)) return PictureHeader::kNoSize;
  const uint64_t dir = big ? Int(s, 8, 8, little) : Int(s, 4, 4, little);
  const uint64_t count_size = big ? 8 : 2, entry = big ? 20 : 12, value_at = big ? 12 : 8;
  if (dir > s.size() || s.size() - dir < count_size) return PictureHeader::kNoSize;
  const uint64_t count = big ? Int(s, dir, 8, little) : Int(s, dir, 2, little);
  int64_t width = -1, height = -1;
  for (uint64_t k = 0; k < count && k < 4096; ++k) {
    const uint64_t at = dir + count_size + k * entry;
    if (at + entry > s.size()) return PictureHeader::kNoSize;
    const uint64_t tag = Int(s, at, 2, little), type = Int(s, at + 2, 2, little);
    uint64_t v = 0;
    if (type == 3) {  // SHORT
      v = Int(s, at + value_at, 2, little);
    } else if (type == 4) {  // LONG
      v = Int(s, at + value_at, 4, little);
    } else if (type == 16 && big) {  // LONG8
      v = Int(s, at + value_at, 8, little);
    } else {
      continue;
    }
    const int64_t clamped = v > 0x7fffffff ? 0x7fffffff : static_cast<int64_t>(v);
    if (tag == 256) width = clamped;
    if (tag == 257) height = clamped;
  }
  if (width < 0 || height < 0) return PictureHeader::kNoSize;
  *w = static_cast<int>(width);
  *h = static_cast<int>(height);
  return PictureHeader::kSize;
}

PictureHeader Sized(bool ok) {
  return ok ? PictureHeader::kSize : PictureHeader::kNoSize;
}

// Whether a JPEG's bytes end its picture: the end-of-image marker after the frame header (a
// thumbnail's own marker comes before it). A file cut short lacks it and would decode with its
// missing part grey.
bool JpegEnds(const std::string& s) {
  int w = 0, h = 0;
  const size_t frame = JpegFrame(s, &w, &h);
  return frame > 0 && s.find("\xFF\xD9", frame) != std::string::npos;
}

}  // namespace

PictureHeader ReadPictureHeader(const std::string& s, int* width, int* height) {
  auto starts = [&](const char* magic, size_t n) { return s.compare(0, n, magic, n) == 0; };
  if (starts("\x89PNG\r\n\x1a\n", 8)) {
    if (s.size() < 24) return PictureHeader::kNoSize;
    const uint32_t w = Be(s, 16, 4), h = Be(s, 20, 4);
    *width = w > 0x7fffffff ? 0x7fffffff : static_cast<int>(w);
    *height = h > 0x7fffffff ? 0x7fffffff : static_cast<int>(h);
    return PictureHeader::kSize;
  }
  if (starts("\xFF\xD8", 2)) return Sized(JpegFrame(s, width, height) > 0);
  if (starts("BM", 2)) {
    if (s.size() < 26) return PictureHeader::kNoSize;
    const int32_t w = static_cast<int32_t>(Le(s, 18, 4)), h = static_cast<int32_t>(Le(s, 22, 4));
    *width = w == INT32_MIN ? INT32_MAX : (w < 0 ? -w : w);
    *height = h == INT32_MIN ? INT32_MAX : (h < 0 ? -h : h);
    return PictureHeader::kSize;
  }
  long v[2];
  const bool pnm = s.size() >= 3 && s[0] == 'P' && s[1] >= '1' && s[1] <= '6';
  if (pnm || starts("PF", 2) || starts("Pf", 2)) {
    if (!HeaderNumbers(s, 2, 2, v)) return PictureHeader::kNoSize;
    *width = static_cast<int>(v[0]);
    *height = static_cast<int>(v[1]);
    return PictureHeader::kSize;
  }
  if (starts("P7", 2)) return Sized(PamSize(s, width, height));
  if (starts("\x59\xA6\x6A\x95", 4)) {  // Sun raster
    if (s.size() < 12) return PictureHeader::kNoSize;
    *width = static_cast<int>(std::min<uint32_t>(Be(s, 4, 4), 0x7fffffff));
    *height = static_cast<int>(std::min<uint32_t>(Be(s, 8, 4), 0x7fffffff));
    return PictureHeader::kSize;
  }
  if (starts("II", 2) || starts("MM", 2)) {
    if (s.size() < 8) return PictureHeader::kNoSize;
    return TiffSize(s, width, height);
  }
  if (starts("RIFF", 4) && s.size() >= 12 && s.compare(8, 4, "WEBP") == 0)
    return Sized(WebpSize(s, width, height));
  if (starts("#?", 2)) return Sized(HdrSize(s, width, height));
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) {
    if (s.size() < 10) return PictureHeader::kNoSize;
    *width = static_cast<int>(Le(s, 6, 2));
    *height = static_cast<int>(Le(s, 8, 2));
    return PictureHeader::kSize;
  }
  // Formats a decoder takes whose size is not read here: JPEG 2000, OpenEXR, DICOM.
  if (starts("\0\0\0\x0CjP  \r\n\x87\n", 12) || starts("\xFF\x4F\xFF\x51", 4) ||
      starts("\x76\x2F\x31\x01", 4) || (s.size() >= 132 && s.compare(128, 4, "DICM") == 0))
    return PictureHeader::kNoSize;
  return PictureHeader::kOther;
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
  PictureHeader header = ReadPictureHeader(bytes, &w, &h);
  // No picture format of the decoders': never decoded as one (it may be a video).
  if (header == PictureHeader::kOther) return PictureRead::kNotAPicture;
  bool whole = bytes.size() < kHeadBytes;
  if (header == PictureHeader::kNoSize && !whole) {
    // A TIFF's directory may lie behind the first bytes: the whole file holds it.
    if (!Fs().ReadRegularFile(path, kMaxPictureBytes, &bytes, why)) return PictureRead::kRefused;
    whole = true;
    header = ReadPictureHeader(bytes, &w, &h);
  }
  if (header == PictureHeader::kNoSize) {
    *why = Fault("IDS_PICFILE_NO_SIZE");
    return PictureRead::kRefused;
  }
  if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > kMaxPicturePixels) {
    *why = Fault("IDS_PICFILE_TOO_LARGE", {std::to_string(w), std::to_string(h),
                                           std::to_string(kMaxPicturePixels / 1'000'000)});
    return PictureRead::kRefused;
  }
  if (!whole && !Fs().ReadRegularFile(path, kMaxPictureBytes, &bytes, why))
    return PictureRead::kRefused;
  if (bytes.compare(0, 2, "\xFF\xD8") == 0 && !JpegEnds(bytes)) {
    *why = Fault("IDS_PICFILE_DAMAGED");
    return PictureRead::kRefused;
  }
  std::string codecs_missing;
  switch (DecodePicture(bytes.data(), bytes.size(), true, gray, &codecs_missing)) {
    case Decoded::kPicture:
      return PictureRead::kOk;
    case Decoded::kNoCodecs:
      *why = Fault("IDS_FILE_SYSTEM", {codecs_missing});  // the loader's own words
      return PictureRead::kRefused;
    case Decoded::kNotAPicture:
      // A format the picture codecs lack (GIF): frame by frame, as a video.
      if (bytes.compare(0, 3, "GIF") == 0) return PictureRead::kNotAPicture;
      [[fallthrough]];
    default:
      *why = Fault("IDS_PICFILE_DAMAGED");
      return PictureRead::kRefused;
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
