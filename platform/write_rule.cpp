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

Fault PictureWhyNot(const std::wstring&, const std::string& head) {
  return IsPng(head) || IsSvg(head) ? Fault() : Fault("IDS_WRITE_NOT_PICTURE");
}

Fault CameraWhyNot(const std::wstring&, const std::string& head) {
  return head.compare(0, 5, "%YAML") == 0 ? Fault() : Fault("IDS_WRITE_NOT_CAMERA_FILE");
}

Fault TextWhyNot(const std::wstring&, const std::string& head) {
  if (IsPng(head) || head.find('\0') != std::string::npos) return Fault("IDS_WRITE_NOT_TEXT_FILE");
  return Fault();
}

}  // namespace

const WrittenKind kPictureFile{"IDS_KIND_PICTURE", PictureWhyNot};
const WrittenKind kCameraFile{"IDS_KIND_CAMERA_FILE", CameraWhyNot};
const WrittenKind kTextFile{"IDS_KIND_TEXT_FILE", TextWhyNot};
const WrittenKind kAnyFile{"IDS_FILE_KIND_FILE",
                           [](const std::wstring&, const std::string&) { return Fault(); }};

WriteRefusal WriteRefusalAt(const std::wstring& path, const WrittenKind& kind) {
  WriteRefusal r;
  const PathInfo info = Fs().Inspect(path);
  if (info.type == PathType::kNone) return r;  // a new file (or the target of a link to none)
  r.link = info.link;
  r.type = info.type;
  if (info.type != PathType::kRegular) {
    r.code = WriteRefusal::kNotRegular;
    return r;
  }
  if (info.size == 0) return r;
  std::string head;
  if (!Fs().ReadHead(path, kWrittenKindHead, &head)) {
    r.code = WriteRefusal::kUnreadable;
    return r;
  }
  if (head.empty()) return r;
  r.kind_why = kind.why_not(path, head);
  if (r.kind_why) r.code = WriteRefusal::kOtherKind;
  return r;
}

Fault NotWritableFault(const std::wstring& path, const WrittenKind& kind) {
  const WriteRefusal r = WriteRefusalAt(path, kind);
  switch (r.code) {
    case WriteRefusal::kNone:
      return Fault();
    case WriteRefusal::kNotRegular:
      return Fault(r.link ? "IDS_WRITE_LINK_NOT_REGULAR" : "IDS_WRITE_NOT_REGULAR",
                   {KindFault(r.type)});
    case WriteRefusal::kUnreadable:
      return Fault(r.link ? "IDS_WRITE_LINK_UNREADABLE" : "IDS_WRITE_UNREADABLE");
    case WriteRefusal::kOtherKind:
      break;
  }
  return Fault(r.link ? "IDS_WRITE_LINK_OTHER_KIND" : "IDS_WRITE_OTHER_KIND", {r.kind_why});
}

std::string WhyNotWritable(const std::wstring& path, const WrittenKind& kind) {
  return EnglishText(NotWritableFault(path, kind));
}

bool WriteOwnFile(const std::wstring& path, const std::string& bytes, const WrittenKind& kind,
                  Fault* error) {
  const std::string name = ToUtf8(path);
  const Fault why = NotWritableFault(path, kind);
  if (why) {
    *error = Fault("IDS_FAULT_AT", {name, why});
    return false;
  }
  SetLastFileError("");
  if (!Fs().WriteFileAtomic(path, bytes)) {
    const std::string cause = LastFileError();
    *error = cause.empty() ? Fault("IDS_WRITE_FAILED", {name, Fault(kind.what)})
                           : Fault("IDS_WRITE_FAILED_WHY", {name, Fault(kind.what), cause});
    return false;
  }
  return true;
}

bool WriteOwnFile(const std::wstring& path, const std::string& bytes, const WrittenKind& kind,
                  std::string* error) {
  Fault fault;
  if (WriteOwnFile(path, bytes, kind, &fault)) return true;
  *error = EnglishText(fault);
  return false;
}

}  // namespace orv
