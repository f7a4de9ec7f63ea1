/*
 * Decides whether a file of a given kind may take a path, and writes it if so. Each kind carries a
 * function that judges the first bytes of an existing file and answers with an empty text for a
 * match, or else with the reason against it. WriteRefusalAt turns what stands at the path into a
 * code, WhyNotWritable puts that into words, and WriteOwnFile starts the atomic write only when
 * those words are empty.
 */
#include "platform/write_rule.h"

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

std::string PictureWhyNot(const std::wstring&, const std::string& head) {
  return IsPng(head) || IsSvg(head) ? "" : "not a picture (no PNG or SVG content)";
}

std::string CameraWhyNot(const std::wstring&, const std::string& head) {
  return head.compare(0, 5, "%YAML") == 0 ? "" : "not a camera file (no %YAML header)";
}

std::string TextWhyNot(const std::wstring&, const std::string& head) {
  // The PNG signature itself holds no zero byte, so it is asked for separately.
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

// The header's extern declarations give these constants external linkage; a const at namespace
// scope would otherwise be private to this file.
const WrittenKind kPictureFile{"a picture", PictureWhyNot};
const WrittenKind kCameraFile{"a camera file", CameraWhyNot};
const WrittenKind kTextFile{"a text file", TextWhyNot};
const WrittenKind kAnyFile{"a file", [](const std::wstring&, const std::string&) {
                             return std::string();
                           }};

WriteRefusal WriteRefusalAt(const std::wstring& path, const WrittenKind& kind) {
  WriteRefusal r;
  const PathInfo info = Fs().Inspect(path);
  if (info.type == PathType::kNone) return r;  // a new file (or the target of a link to none)
  // Set before the checks below, so that each refusal can say whether a link led to it.
  r.link = info.link;
  r.type = info.type;
  // Settled before any read, since opening a FIFO can wait for a writer and a device has no
  // content to judge.
  if (info.type != PathType::kRegular) {
    r.code = WriteRefusal::kNotRegular;
    return r;
  }
  // An empty file has no content to lose, so any kind may replace it.
  if (info.size == 0) return r;
  std::string head;
  if (!Fs().ReadHead(path, kWrittenKindHead, &head)) {
    r.code = WriteRefusal::kUnreadable;
    return r;
  }
  // The file may have been emptied since Inspect gave its size; it then counts as empty.
  if (head.empty()) return r;
  r.kind_why = kind.why_not(path, head);
  if (!r.kind_why.empty()) r.code = WriteRefusal::kOtherKind;
  return r;
}

std::string WhyNotWritable(const std::wstring& path, const WrittenKind& kind) {
  const WriteRefusal r = WriteRefusalAt(path, kind);
  const std::string is = r.link ? "is a link to " : "is ";
  switch (r.code) {
    case WriteRefusal::kNone:
      return "";
    case WriteRefusal::kNotRegular:
      return is + TypeText(r.type) + ", not a regular file" + kNotReplaced;
    case WriteRefusal::kUnreadable:
      return is + "a file that cannot be read" + kNotReplaced;
    case WriteRefusal::kOtherKind:
      break;
  }
  // kind_why has no verb of its own: "not a picture (...)" stands alone for a direct name and
  // follows "is a link to a file that is " for a link.
  return (r.link ? "is a link to a file that is " + r.kind_why : r.kind_why) + kNotReplaced;
}

bool WriteOwnFile(const std::wstring& path, const std::string& bytes, const WrittenKind& kind,
                  std::string* error) {
  const std::string why = WhyNotWritable(path, kind);
  if (!why.empty()) {
    *error = ToUtf8(path) + ": " + why;
    return false;
  }
  // Cleared first, so that a cause found after a failed write comes from this write and not from
  // an earlier one. With no cause the brackets are left out.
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
