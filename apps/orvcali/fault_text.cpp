#include "apps/orvcali/fault_text.h"

#include <cstdio>
#include <cstring>

#include "apps/orvcali/cli_text.h"
#include "calibration/measured_text.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace orvcali {

namespace {

// What a path is, from the platform's English words for it ("a FIFO").
std::string KindWord(const std::string& english) {
  const std::pair<const char*, const char*> kinds[] = {
      {"a folder", "IDS_FILE_KIND_FOLDER"},
      {"a FIFO", "IDS_FILE_KIND_FIFO"},
      {"a character device", "IDS_FILE_KIND_CHAR_DEVICE"},
      {"a block device", "IDS_FILE_KIND_BLOCK_DEVICE"},
      {"a socket", "IDS_FILE_KIND_SOCKET"},
  };
  for (const auto& [word, key] : kinds)
    if (english == word) return ToolText(key);
  return "";
}

const char* TypeEnglish(orv::PathType type) {
  switch (type) {
    case orv::PathType::kFolder: return "a folder";
    case orv::PathType::kFifo: return "a FIFO";
    case orv::PathType::kCharDevice: return "a character device";
    case orv::PathType::kBlockDevice: return "a block device";
    case orv::PathType::kSocket: return "a socket";
    default: return "";
  }
}

// The measured-value kind's why ("not a measured-value file (line 3 holds no measured value)").
std::string MeasuredWhyText(const std::string& why) {
  if (why.find("(not text)") != std::string::npos) return ToolText("IDS_WRITE_NOT_MEASURED_TEXT");
  if (why.find("(it holds no measured value)") != std::string::npos)
    return ToolText("IDS_WRITE_NOT_MEASURED_NONE");
  if (why.find("(larger than ") != std::string::npos)
    return ToolText("IDS_WRITE_NOT_MEASURED_LARGE", {std::to_string(orv::kMaxTextFileBytes >> 20)});
  const size_t at = why.find("(line ");
  if (at == std::string::npos) return why;
  const size_t digits = at + 6;
  const size_t end = why.find(' ', digits);
  return ToolText("IDS_WRITE_NOT_MEASURED_LINE", {why.substr(digits, end - digits)});
}

// The camera kind's why ("not a camera file (key robot is none of the vision service's)").
std::string CameraWhyText(const std::string& why) {
  const std::string key_before = "(key ", key_after = " is none of the vision service's)";
  const size_t at = why.find(key_before);
  if (at != std::string::npos && why.size() > at + key_before.size() + key_after.size()) {
    const size_t begin = at + key_before.size();
    return ToolText("IDS_WRITE_NOT_CAMERA_KEY",
                    {why.substr(begin, why.size() - key_after.size() - begin)});
  }
  if (why.find("(none of the vision service's keys)") != std::string::npos)
    return ToolText("IDS_WRITE_NOT_CAMERA_KEYS");
  if (why.find("(larger than ") != std::string::npos)
    return ToolText("IDS_WRITE_NOT_CAMERA_LARGE");
  return ToolText("IDS_WRITE_NOT_CAMERA_FILE");
}

// A line's departure from the plain form of a correction file (cor_plain_text.h), from its
// English: a fixed text, or one around a key or section name.
std::string PlainProblemText(const std::string& problem) {
  struct Form {
    const char* before;
    const char* after;  // nullptr: the whole text is before
    const char* key;
  };
  static constexpr Form kForms[] = {
      {"a line end other than CR LF", nullptr, "IDS_COR_PLAIN_LINE_END"},
      {"a byte that is no printable ASCII", nullptr, "IDS_COR_PLAIN_BYTE"},
      {"a section header with text after its ']' or without ']'", nullptr,
       "IDS_COR_PLAIN_HEADER"},
      {"a section header without a name", nullptr, "IDS_COR_PLAIN_NO_NAME"},
      {"blanks around the section name", nullptr, "IDS_COR_PLAIN_BLANKS"},
      {"'[', ']' or '=' in the section name", nullptr, "IDS_COR_PLAIN_NAME_MARKS"},
      {"a value without a key", nullptr, "IDS_COR_PLAIN_NO_KEY"},
      {"key ", " before the first section header", "IDS_COR_PLAIN_KEY_FIRST"},
      {"a second '=' in the line of ", "", "IDS_COR_PLAIN_SECOND_EQUALS"},
      {"the value of ", " is longer than 255 characters", "IDS_COR_PLAIN_LONG"},
      {"the value of ", " is in quotes", "IDS_COR_PLAIN_QUOTES"},
      {"section [", "] comes a second time", "IDS_COR_PLAIN_SECTION_TWICE"},
  };
  // A text of the table cannot hold '=' (its reader ends a value there): it is an argument.
  for (const Form& f : kForms) {
    const std::string before = f.before;
    if (f.after == nullptr) {
      if (problem == before) return ToolText(f.key, {"="});
      continue;
    }
    const std::string after = f.after;
    if (problem.size() > before.size() + after.size() && problem.rfind(before, 0) == 0 &&
        problem.compare(problem.size() - after.size(), after.size(), after) == 0) {
      return ToolText(f.key, {problem.substr(before.size(),
                                             problem.size() - before.size() - after.size()),
                              "="});
    }
  }
  return problem;
}

}  // namespace

std::string StackFaultText(const CorStackCheck& stack) {
  const std::vector<std::string>& a = stack.fault_args;
  switch (stack.fault) {
    case CorPointFault::kNone:
      return stack.problem;
    case CorPointFault::kMissing:
      return ToolText("IDS_COR_POINT_MISSING", {a[0]});
    case CorPointFault::kFieldCount:
      return ToolText(a[1] == "5" ? "IDS_COR_POINT_FIELDS_MORE" : "IDS_COR_POINT_FIELDS",
                      {a[0], a[1]});
    case CorPointFault::kNotNumber:
      return ToolText("IDS_COR_POINT_NOT_NUMBER", {a[0], a[1]});
    case CorPointFault::kNotDecimal:
      return ToolText("IDS_COR_POINT_NOT_DECIMAL", {a[0], a[1]});
    case CorPointFault::kBeyondField:
      return ToolText("IDS_COR_POINT_BEYOND_FIELD", {a[0], a[1], a[2]});
  }
  return stack.problem;
}

std::string KindText(const std::string& english) {
  const std::string word = KindWord(english);
  return word.empty() ? english : word;
}

std::string ReadFaultText(const std::string& why) {
  if (why == "no such file") return ToolText("IDS_FILE_NO_SUCH");
  if (why == "is a folder, not a file") return ToolText("IDS_FILE_IS_FOLDER");
  if (why == "Permission denied") return ToolText("IDS_FILE_NO_PERMISSION");
  static constexpr char kTooLarge[] = "is larger than 16 MB; not a file of this kind";
  if (why == kTooLarge) return ToolText("IDS_FILE_TOO_LARGE", {"16 MB"});
  static constexpr char kIs[] = "is ";
  static constexpr char kNotRegular[] = ", not a regular file";
  const size_t tail = why.size() - std::strlen(kNotRegular);
  if (why.size() > std::strlen(kIs) + std::strlen(kNotRegular) && why.rfind(kIs, 0) == 0 &&
      why.compare(tail, std::string::npos, kNotRegular) == 0) {
    const std::string word = KindWord(why.substr(std::strlen(kIs), tail - std::strlen(kIs)));
    if (!word.empty()) return ToolText("IDS_FILE_NOT_REGULAR", {word});
  }
  return why;
}

std::string PictureFaultText(const std::string& why) {
  if (why == "cannot be read") return ToolText("IDS_PICFILE_CANNOT_READ");
  if (why == "a damaged picture") return ToolText("IDS_PICFILE_DAMAGED");
  if (why == "not a picture") return ToolText("IDS_PICFILE_NOT_PICTURE");
  if (why == "a picture whose size cannot be read before decoding it")
    return ToolText("IDS_PICFILE_NO_SIZE");
  int w = 0, h = 0;
  long long cap = 0;
  if (std::sscanf(why.c_str(), "a picture of %d x %d pixels, beyond the cap of %lld megapixels",
                  &w, &h, &cap) == 3)
    return ToolText("IDS_PICFILE_TOO_LARGE",
                    {std::to_string(w), std::to_string(h), std::to_string(cap)});
  if (why == "not a picture pattern (one %d, %02d or the like, and %% for a percent sign)")
    return ToolText("IDS_PICFILE_BAD_PATTERN", {"%d", "%02d", "%%"});
  if (why == "the pattern names no file (numbers 0 to 999 tried)")
    return ToolText("IDS_PICFILE_PATTERN_NONE");
  return ReadFaultText(why);
}

std::string VerdictText(const CorVerdict& v) {
  const std::vector<std::string>& a = v.args;
  switch (v.reason) {
    case CorReason::kNone: return v.why;
    case CorReason::kReadFailed: return ReadFaultText(a[0]);
    case CorReason::kStoreFailed: return ToolText("IDS_COR_STORE_FAILED");
    case CorReason::kEmpty: return ToolText("IDS_COR_EMPTY");
    case CorReason::kNoCalCoefs: return ToolText("IDS_COR_NO_CALCOEFS");
    case CorReason::kLfOnly: return ToolText("IDS_COR_LF_ONLY");
    case CorReason::kNoFieldCorrection: return ToolText("IDS_COR_NO_FIELD_CORRECTION");
    case CorReason::kNotWholeNumber: return ToolText("IDS_COR_NOT_WHOLE", {a[0], a[1], a[2]});
    case CorReason::kWholeNumberTooLarge:
      return ToolText("IDS_COR_WHOLE_TOO_LARGE", {a[0], a[1], a[2]});
    case CorReason::kBadWorkSize: return ToolText("IDS_COR_BAD_WORKSIZE", {a[0]});
    case CorReason::kBadValSize: return ToolText("IDS_COR_BAD_VALSIZE", {a[0]});
    case CorReason::kNoStack: return ToolText("IDS_COR_NO_STACK", {a[0]});
    case CorReason::kStackShort:
      if (v.stack.problem.empty()) return ToolText("IDS_COR_STACK_SHORT", {a[0], a[1], a[2]});
      return ToolText("IDS_COR_STACK_SHORT_WHY", {a[0], a[1], a[2], StackFaultText(v.stack)});
    case CorReason::kTooManyLines: return ToolText("IDS_COR_TOO_MANY_LINES", {a[0], a[1]});
    case CorReason::kNotPlainText: return ToolText("IDS_COR_NOT_PLAIN", {a[0], PlainProblemText(a[1])});
  }
  return v.why;
}

std::string WriteRefusalWording(const orv::WriteRefusal& r, const std::wstring& path,
                           const orv::WrittenKind& kind) {
  switch (r.code) {
    case orv::WriteRefusal::kNone:
      return "";
    case orv::WriteRefusal::kNotRegular: {
      const std::string word = KindWord(TypeEnglish(r.type));
      if (word.empty()) return orv::RefusalText(r);
      return ToolText(r.link ? "IDS_WRITE_LINK_NOT_REGULAR" : "IDS_WRITE_NOT_REGULAR", {word});
    }
    case orv::WriteRefusal::kUnreadable:
      return ToolText(r.link ? "IDS_WRITE_LINK_UNREADABLE" : "IDS_WRITE_UNREADABLE");
    case orv::WriteRefusal::kChanged:
      return ToolText("IDS_WRITE_CHANGED");
    case orv::WriteRefusal::kOpenFile:
      return ToolText(r.link ? "IDS_WRITE_LINK_OPEN_FILE" : "IDS_WRITE_OPEN_FILE");
    case orv::WriteRefusal::kOtherKind:
      break;
  }
  // The kind's own why, by the kind: the correction file's is its verdict.
  std::string why = r.kind_why;
  if (&kind == &CorrectionFileKind()) {
    // Worded from the file's verdict, unless the file changed since the refusal.
    const CorVerdict verdict = JudgeCorFile(path);
    if (!verdict.keyed) why = VerdictText(verdict);
  }
  else if (&kind == &orv::kPictureFile)
    why = ToolText("IDS_WRITE_NOT_PICTURE");
  else if (&kind == &orv::kCameraFile)
    why = CameraWhyText(why);
  else if (&kind == &orv::kTextFile)
    why = ToolText("IDS_WRITE_NOT_TEXT_FILE");
  else if (&kind == &orvcali::MeasuredFileKind())
    why = MeasuredWhyText(why);
  return ToolText(r.link ? "IDS_WRITE_LINK_OTHER_KIND" : "IDS_WRITE_OTHER_KIND", {why});
}

std::string WriteRefusalText(const std::wstring& path, const orv::WrittenKind& kind) {
  return WriteRefusalWording(orv::WriteRefusalAt(path, kind), path, kind);
}

int WriteOwnFileInToolLanguage(const std::wstring& path, const std::string& bytes,
                               const orv::WrittenKind& kind, std::string* error) {
  orv::WriteRefusal refused;
  if (orv::WriteOwnFile(path, bytes, kind, error, &refused)) return 0;
  const std::string name = orv::ToUtf8(path);
  if (refused.code != orv::WriteRefusal::kNone) {
    *error = name + ": " + WriteRefusalWording(refused, path, kind);
    return 2;
  }
  const std::pair<const orv::WrittenKind*, const char*> kinds[] = {
      {&orv::kPictureFile, "IDS_KIND_PICTURE"},
      {&orv::kCameraFile, "IDS_KIND_CAMERA_FILE"},
      {&orv::kTextFile, "IDS_KIND_TEXT_FILE"},
      {&CorrectionFileKind(), "IDS_KIND_CORRECTION_FILE"},
      {&MeasuredFileKind(), "IDS_KIND_MEASURED_FILE"},
  };
  std::string what = kind.what;
  for (const auto& [known, key] : kinds)
    if (&kind == known) what = ToolText(key);
  const std::string cause = orv::LastFileError();
  *error = cause.empty() ? ToolText("IDS_WRITE_FAILED", {name, what})
                         : ToolText("IDS_WRITE_FAILED_WHY", {name, what, cause});
  return 1;
}

}  // namespace orvcali
