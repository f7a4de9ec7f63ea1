#include "platform/write_rule.h"

#include <cerrno>
#include <cstring>

#include "platform/text_codec.h"

namespace orv {
namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

bool IsPng(const std::string& head) {
  return head.compare(0, 8, kPngSignature, 8) == 0;
}

// An SVG document: markup whose first bytes name an <svg element (after any XML declaration,
// comments or doctype, all within the first few KB for the files we write).
bool IsSvg(const std::string& head) {
  size_t i = head.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (i < head.size() && std::strchr(" \t\r\n", head[i]) != nullptr) ++i;
  return i < head.size() && head[i] == '<' && head.find("<svg", i) != std::string::npos;
}

std::string PictureWhyNot(const std::wstring&, const std::string& head) {
  return IsPng(head) || IsSvg(head) ? "" : "not a picture (no PNG or SVG content)";
}

std::string CameraWhyNot(const std::wstring&, const std::string& head) {
  return head.compare(0, 5, "%YAML") == 0 ? "" : "not a camera file (no %YAML header)";
}

std::string TextWhyNot(const std::wstring&, const std::string& head) {
  if (IsPng(head) || head.find('\0') != std::string::npos) return "not a text file";
  return "";
}

const char* TypeText(PathType type) {
  switch (type) {
    case PathType::kFolder: return "a folder";
    case PathType::kFifo: return "a FIFO";
    case PathType::kCharDevice: return "a character device";
    case PathType::kBlockDevice: return "a block device";
    case PathType::kSocket: return "a socket";
    default: return "not a regular file";
  }
}

constexpr char kNotReplaced[] = "; it is not replaced (choose a new name)";

}  // namespace

const WrittenKind kPictureFile{"a picture", PictureWhyNot};
const WrittenKind kCameraFile{"a camera file", CameraWhyNot};
const WrittenKind kTextFile{"a text file", TextWhyNot};
const WrittenKind kAnyFile{"a file", [](const std::wstring&, const std::string&) {
                             return std::string();
                           }};

std::string WhyNotWritable(const std::wstring& path, const WrittenKind& kind) {
  const PathInfo info = Fs().Inspect(path);
  if (info.type == PathType::kNone) return "";  // a new file (or the target of a link to none)
  const std::string is = info.link ? "is a link to " : "is ";
  if (info.type != PathType::kRegular)
    return is + TypeText(info.type) + ", not a regular file" + kNotReplaced;
  if (info.size == 0) return "";
  std::string head;
  if (!Fs().ReadHead(path, kWrittenKindHead, &head))
    return is + "a file that cannot be read" + kNotReplaced;
  if (head.empty()) return "";
  const std::string why = kind.why_not(path, head);
  if (why.empty()) return "";
  return (info.link ? "is a link to a file that is " + why : why) + kNotReplaced;
}

bool WriteOwnFile(const std::wstring& path, const std::string& bytes, const WrittenKind& kind,
                  std::string* error) {
  const std::string why = WhyNotWritable(path, kind);
  if (!why.empty()) {
    *error = ToUtf8(path) + ": " + why;
    return false;
  }
  SetLastFileError("");
  if (!Fs().WriteFileAtomic(path, bytes)) {
    const std::string cause = LastFileError();
    *error = ToUtf8(path) + ": cannot write " + kind.what +
             (cause.empty() ? std::string() : " (" + cause + ")") + "; nothing written";
    return false;
  }
  return true;
}

}  // namespace orv
