#include "platform/write_rule.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/text_codec.h"

namespace orv {
namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

bool IsPng(const std::string& head) {
  // A head shorter than eight bytes compares unequal, so a cut-off signature is no PNG.
  return head.compare(0, 8, kPngSignature, 8) == 0;
}

// An SVG document: markup whose first bytes name an <svg element (after any XML declaration,
// comments or doctype, all within the first few KB for the files we write).
bool IsSvg(const std::string& head) {
  size_t i = head.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (i < head.size() && std::strchr(" \t\r\n", head[i]) != nullptr) ++i;
  // The first character after a byte order mark and blanks must be '<', but "<svg" may come later:
  // an XML declaration followed by <svg passes, while notes that mention <svg do not.
  return i < head.size() && head[i] == '<' && head.find("<svg", i) != std::string::npos;
}

Fault PictureWhyNot(const std::string& head, bool) {
  return IsPng(head) || IsSvg(head) ? Fault() : Fault("IDS_WRITE_NOT_PICTURE");
}

// The top-level key of a YAML line ("name: value" at the start of the line), or empty when the
// line holds none (indented, a comment, the header or document marks, a list item).
std::string TopLevelKey(const std::string& line) {
  if (line.empty() || line[0] == ' ' || line[0] == '#' || line[0] == '%' || line[0] == '-' ||
      line.rfind("...", 0) == 0)
    return "";
  const size_t colon = line.find(':');
  return colon == std::string::npos ? line : line.substr(0, colon);
}

// A name fit to be shown in a message: letters, digits, '_' and '-', at most 40 of them.
bool PlainName(const std::string& name) {
  if (name.empty() || name.size() > 40) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  }
  return true;
}

// A camera file is one of the vision service's own: the YAML header, and every top-level key one
// it writes (a file cut short by a crash still is; a YAML file of another program is not).
Fault CameraWhyNot(const std::string& content, bool whole) {
  if (!whole) return Fault("IDS_WRITE_NOT_CAMERA_LARGE");
  if (content.compare(0, 5, "%YAML") != 0) return Fault("IDS_WRITE_NOT_CAMERA_FILE");
  const std::vector<std::string>& own = CameraFileKeys();
  size_t keys = 0;
  size_t at = 0;
  while (at < content.size()) {
    size_t end = content.find('\n', at);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string key = TopLevelKey(line);
    if (key.empty()) continue;
    if (std::find(own.begin(), own.end(), key) == own.end()) {
      return PlainName(key) ? Fault("IDS_WRITE_NOT_CAMERA_KEY", {key})
                            : Fault("IDS_WRITE_NOT_CAMERA_KEYS");
    }
    ++keys;
  }
  return keys > 0 ? Fault() : Fault("IDS_WRITE_NOT_CAMERA_KEYS");
}

Fault TextWhyNot(const std::string& head, bool) {
  if (IsPng(head) || head.find('\0') != std::string::npos) return Fault("IDS_WRITE_NOT_TEXT_FILE");
  return Fault();
}

}  // namespace

// The first bytes tell a picture and a text; a camera file is told by all of it (the vision
// service's files are at most 64 KB, vision/saved_shape.h); any file by nothing.
const WrittenKind kPictureFile{"IDS_KIND_PICTURE", PictureWhyNot, 4096};
const WrittenKind kCameraFile{"IDS_KIND_CAMERA_FILE", CameraWhyNot, 64 * 1024};
const WrittenKind kTextFile{"IDS_KIND_TEXT_FILE", TextWhyNot, 4096};
const WrittenKind kAnyFile{"IDS_FILE_KIND_FILE", [](const std::string&, bool) { return Fault(); },
                           0};

const std::vector<std::string>& CameraFileKeys() {
  // camera.yml (vision/camera_model.cpp), vision.yml and npoints.yml (vision/opencv_vision.cpp).
  static const std::vector<std::string> keys = {
      "image_width", "image_height", "camera_matrix", "distortion", "rms_px",      "views",
      "has_plane",   "plane",        "plane_rms_mm",  "coverage",   "turn_rad",    "tilt_rad",
      "calib_space", "cross_size",   "board_cols",    "board_rows", "affine"};
  return keys;
}

WriteRefusal WriteRefusalAt(const std::wstring& path, const WrittenKind& kind) {
  WriteRefusal r;
  const PathInfo info = Fs().Inspect(path);
  r.link = info.link;
  if (info.open_file) {
    r.code = WriteRefusal::kOpenFile;
    return r;
  }
  if (info.type == PathType::kNone) return r;  // a new file (or the target of a link to none)
  r.type = info.type;
  if (info.type != PathType::kRegular) {
    r.code = WriteRefusal::kNotRegular;
    return r;
  }
  if (info.size == 0 || kind.max_bytes == 0) return r;
  std::string content;
  if (!Fs().ReadHead(path, kind.max_bytes + 1, &content)) {
    r.code = WriteRefusal::kUnreadable;
    return r;
  }
  if (content.empty()) return r;
  const bool whole = content.size() <= kind.max_bytes;
  if (!whole) content.resize(kind.max_bytes);
  r.kind_why = kind.why_not(content, whole);
  if (r.kind_why) r.code = WriteRefusal::kOtherKind;
  return r;
}

Fault RefusalFault(const WriteRefusal& r) {
  switch (r.code) {
    case WriteRefusal::kNone:
      return Fault();
    case WriteRefusal::kNotRegular:
      return Fault(r.link ? "IDS_WRITE_LINK_NOT_REGULAR" : "IDS_WRITE_NOT_REGULAR",
                   {KindFault(r.type)});
    case WriteRefusal::kUnreadable:
      return Fault(r.link ? "IDS_WRITE_LINK_UNREADABLE" : "IDS_WRITE_UNREADABLE");
    case WriteRefusal::kChanged:
      return Fault("IDS_WRITE_CHANGED");
    case WriteRefusal::kOpenFile:
      return Fault(r.link ? "IDS_WRITE_LINK_OPEN_FILE" : "IDS_WRITE_OPEN_FILE");
    case WriteRefusal::kOtherKind:
      break;
  }
  return Fault(r.link ? "IDS_WRITE_LINK_OTHER_KIND" : "IDS_WRITE_OTHER_KIND", {r.kind_why});
}

std::string RefusalText(const WriteRefusal& r) {
  return EnglishText(RefusalFault(r));
}

Fault NotWritableFault(const std::wstring& path, const WrittenKind& kind) {
  return RefusalFault(WriteRefusalAt(path, kind));
}

std::string WhyNotWritable(const std::wstring& path, const WrittenKind& kind) {
  return RefusalText(WriteRefusalAt(path, kind));
}

bool WriteOwnFile(const std::wstring& path, const std::string& bytes, const WrittenKind& kind,
                  Fault* error, WriteRefusal* refusal) {
  WriteRefusal found;
  SetLastFileError("");
  const bool ok = Fs().ReplaceOwnFile(path, bytes, kind, &found);
  if (refusal != nullptr) *refusal = found;
  if (ok) return true;
  const std::string name = ToUtf8(path);
  if (found.code != WriteRefusal::kNone) {
    *error = Fault("IDS_FAULT_AT", {name, RefusalFault(found)});
    return false;
  }
  const std::string cause = LastFileError();
  *error = cause.empty() ? Fault("IDS_WRITE_FAILED", {name, Fault(kind.what)})
                         : Fault("IDS_WRITE_FAILED_WHY", {name, Fault(kind.what), cause});
  return false;
}

bool WriteOwnFile(const std::wstring& path, const std::string& bytes, const WrittenKind& kind,
                  std::string* error, WriteRefusal* refusal) {
  Fault fault;
  if (WriteOwnFile(path, bytes, kind, &fault, refusal)) return true;
  *error = EnglishText(fault);
  return false;
}

}  // namespace orv
