#include "calibration/cor_verdict.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "calibration/cor_file.h"
#include "calibration/cor_plain_text.h"
#include "calibration/number_text.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "record/galvo_cal_record.h"

namespace {

const wchar_t kAbsent[] = L"\uFFFF";
constexpr double kMinWorkSize = 1e-3;  // mm
constexpr double kMaxWorkSize = 1e4;   // mm

// A piece of a point line is a finite decimal number as a whole ("1e-3" too, "nan", "abc" and
// "1.5x" not). A plain decimal ("-40.0125", ".5", "3.") of at most 300 characters is one, whatever
// its value: neither overflow nor underflow is within its reach. Other pieces go to strtod.
bool FiniteNumber(std::wstring_view piece) {
  if (piece.size() <= 300) {
    size_t i = !piece.empty() && (piece[0] == L'-' || piece[0] == L'+') ? 1 : 0;
    bool digit = false, point = false, plain = true;
    for (; plain && i < piece.size(); ++i) {
      const wchar_t c = piece[i];
      if (c >= L'0' && c <= L'9') {
        digit = true;
      } else if (c == L'.' && !point) {
        point = true;
      } else {
        plain = false;
      }
    }
    if (plain && digit) return true;
  }
  const std::string text = orv::ToUtf8(std::wstring(piece));
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && errno != ERANGE && std::isfinite(v);
}

// Whether text is four plain decimals ("-40.0125", ".5", "3.") of at most 300 characters each,
// one space between them and no other blank: finite numbers, by the rule above, that the
// splitting rule cuts into those four pieces. One pass over the text.
bool FourPlainDecimals(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  for (int k = 0; k < 4; ++k) {
    if (k > 0 && (p == end || *p++ != ' ')) return false;
    const char* const first = p;
    if (p != end && (*p == '-' || *p == '+')) ++p;
    bool digit = false, point = false;
    for (; p != end && *p != ' '; ++p) {
      if (static_cast<unsigned>(*p - '0') < 10) {
        digit = true;
      } else if (*p == '.' && !point) {
        point = true;
      } else {
        return false;
      }
    }
    if (!digit || p - first > 300) return false;
  }
  return p == end;
}

// The same for a piece of UTF-8 text.
bool FiniteNumber(std::string_view piece) {
  bool plain = piece.size() <= 300;
  size_t i = !piece.empty() && (piece[0] == '-' || piece[0] == '+') ? 1 : 0;
  bool digit = false, point = false;
  for (; plain && i < piece.size(); ++i) {
    const char c = piece[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      plain = false;
    }
  }
  if (plain && digit) return true;
  std::wstring wide;
  orv::AppendWideOfUtf8(piece, &wide);
  return FiniteNumber(std::wstring_view(wide));
}

std::string SectionName(int slot) {
  return orv::ToUtf8(CorSectionOfSlot(slot).str());
}

// The store reads whole numbers as _wtoi does, the engine's profile functions as
// GetPrivateProfileInt does: they agree on a sign and up to nine decimal digits, not on hex
// ("0x11"), an empty value, overflow or trailing text. Empty when key is absent or such a number.
// Also sets v's reason and arguments when the value is no such number.
std::string WholeNumberProblem(CIniFile& store, const CString& section, const CString& key,
                               CorVerdict* v) {
  const CString value = store.GetString(section, key, kAbsent);
  if (value == kAbsent) return "";
  std::wstring_view digits = value.str();
  if (!digits.empty() && (digits.front() == L'-' || digits.front() == L'+'))
    digits.remove_prefix(1);
  bool plain = !digits.empty() && digits.size() <= 9;
  for (wchar_t c : digits) plain = plain && c >= L'0' && c <= L'9';
  if (plain) return "";
  v->reason = CorReason::kNotWholeNumber;
  v->args = {orv::ToUtf8(section.str()), orv::ToUtf8(key.str()), orv::ToUtf8(value.str())};
  return "damaged: " + orv::ToUtf8(section.str()) + " " + orv::ToUtf8(key.str()) + " '" +
         orv::ToUtf8(value.str()) + "' is no whole number";
}

}  // namespace

CorStackCheck CheckCorStack(CIniFile& store, int slot) {
  CorStackCheck check;
  const int n = OrderOfSlot(slot);
  check.expected = static_cast<size_t>(n) * n;
  const CString section = CorSectionOfSlot(slot);
  std::vector<std::wstring_view> parts;
  std::vector<std::string_view> byte_parts;
  std::wstring key, scratch;
  for (size_t j = 0; j < check.expected; ++j) {
    CorKeyInto(L"PNT", static_cast<int>(j), &key);
    std::string_view bytes;
    if (store.PeekUtf8(section.str(), key, &bytes) && FourPlainDecimals(bytes)) {
      ++check.found;  // the writer's form: four finite numbers
      continue;
    }
    if (!bytes.empty()) {  // the file's own text in another form, judged in place
      byte_parts.clear();
      SplitIniPieces(bytes, ' ', 5, &byte_parts);
      bool sound = byte_parts.size() == 4;
      for (size_t k = 0; sound && k < 4; ++k) sound = FiniteNumber(byte_parts[k]);
      if (sound) {
        ++check.found;
        continue;
      }
      // What is wrong is worded below, from the same text.
    }
    const std::wstring_view text = store.GetView(section.str(), key, kAbsent, &scratch);
    if (text == kAbsent) {
      if (j > 0) {
        const std::string name = orv::ToUtf8(key);
        check.problem = "no " + name;
        check.fault = CorPointFault::kMissing;
        check.fault_args = {name};
      }
      return check;
    }
    parts.clear();
    SplitIniPieces(text, L" ", 5, &parts);
    if (parts.size() != 4) {
      const std::string name = orv::ToUtf8(key);
      check.problem = name + ": " + std::to_string(parts.size()) +
                      (parts.size() == 5 ? " or more" : "") + " fields, expected 4";
      check.fault = CorPointFault::kFieldCount;
      check.fault_args = {name, std::to_string(parts.size())};
      return check;
    }
    for (std::wstring_view piece : parts) {
      if (!FiniteNumber(piece)) {
        const std::string name = orv::ToUtf8(key);
        check.problem = name + ": '" + orv::ToUtf8(std::wstring(piece)) + "' is no finite number";
        check.fault = CorPointFault::kNotNumber;
        check.fault_args = {name, orv::ToUtf8(std::wstring(piece))};
        return check;
      }
    }
    ++check.found;
  }
  return check;
}

CorVerdict JudgeCorStore(CIniFile& store) {
  CorVerdict v;
  bool any = false;
  for (const wchar_t* key : {L"WorkSize", L"ValSize", L"TagSize", L"caltype", L"order", L"nStack"})
    any = any || store.GetString(L"CalCoefs", key, kAbsent) != kAbsent;
  if (!any) {
    v.state = CorState::kNotCorFile;
    v.why = "not a correction file (no [CalCoefs] values)";
    v.reason = CorReason::kNoCalCoefs;
    return v;
  }
  v.keyed = true;
  for (const wchar_t* key : {L"caltype", L"order"}) {
    v.why = WholeNumberProblem(store, L"CalCoefs", key, &v);
    if (!v.why.empty()) {
      v.state = CorState::kDamaged;
      return v;
    }
  }
  // caltype 1 (also the reader's default) is a record corrected by its adjustment values, which
  // the engine does not prepare from a file.
  if (store.GetInt(L"CalCoefs", L"caltype", 1) == 1) {
    v.state = CorState::kNotCorFile;
    v.why = "holds no field correction (caltype 1 or no caltype; a correction file has 2)";
    v.reason = CorReason::kNoFieldCorrection;
    return v;
  }
  // The writer always stores the field the correction was fitted for; anything but a field size
  // there (1 um to 10 m, as the tool takes one) is damage: the tool maps with it, and the engine
  // refuses a field of 1e30 mm as well.
  const CString work_size = store.GetString(L"CalCoefs", L"WorkSize", kAbsent);
  if (work_size != kAbsent) {
    const std::string text = orv::ToUtf8(work_size.str());
    const double size = std::strtod(text.c_str(), nullptr);
    if (!FiniteNumber(work_size.str()) || !(size >= kMinWorkSize && size <= kMaxWorkSize)) {
      v.state = CorState::kDamaged;
      v.why = "damaged: WorkSize '" + text + "' is no field size in mm";
      v.reason = CorReason::kBadWorkSize;
      v.args = {text};
      return v;
    }
  }
  // The calibration area the points were measured over: a size within the field's range (the
  // engine scales the points by it), never a number that is none, negative or absurd.
  const CString val_size = store.GetString(L"CalCoefs", L"ValSize", kAbsent);
  if (val_size != kAbsent) {
    const std::string text = orv::ToUtf8(val_size.str());
    const double size = std::strtod(text.c_str(), nullptr);
    if (!FiniteNumber(val_size.str()) || !(size >= kMinWorkSize && size <= kMaxWorkSize)) {
      v.state = CorState::kDamaged;
      v.why = "damaged: ValSize '" + text + "' is no calibration area size in mm";
      v.reason = CorReason::kBadValSize;
      v.args = {text};
      return v;
    }
  }
  // The reader's default for a missing "order" is 3.
  const int order = store.GetInt(L"CalCoefs", L"order", 3);
  v.slot = SlotOfOrder(order);
  if (v.slot < 0) {
    v.state = CorState::kDamaged;
    v.why = "damaged: order " + std::to_string(order) + " names no stack";
    v.reason = CorReason::kNoStack;
    v.args = {std::to_string(order)};
    return v;
  }
  v.stack = CheckCorStack(store, v.slot);
  if (!v.stack.Complete()) {
    v.state = CorState::kDamaged;
    v.why = "damaged: stack " + SectionName(v.slot) + " in use holds " +
            std::to_string(v.stack.found) + " of " + std::to_string(v.stack.expected) + " points";
    if (!v.stack.problem.empty()) v.why += " (" + v.stack.problem + ")";
    v.reason = CorReason::kStackShort;
    v.args = {SectionName(v.slot), std::to_string(v.stack.found),
              std::to_string(v.stack.expected)};
    return v;
  }
  const CString section = CorSectionOfSlot(v.slot);
  for (const wchar_t* key : {L"grid", L"LineCount"}) {
    v.why = WholeNumberProblem(store, section, key, &v);
    if (!v.why.empty()) {
      v.state = CorState::kDamaged;
      return v;
    }
  }
  // More scale lines than the reader keeps: it would clamp them, the engine read none.
  const int line_count = store.GetInt(section, L"LineCount", 0);
  if (v.slot == 0 && line_count > kMaxLineCount) {
    v.state = CorState::kDamaged;
    v.why = "damaged: LineCount " + std::to_string(line_count) + " is more than " +
            std::to_string(kMaxLineCount) + " scale lines";
    v.reason = CorReason::kTooManyLines;
    v.args = {std::to_string(line_count), std::to_string(kMaxLineCount)};
    return v;
  }
  v.state = CorState::kUsable;
  return v;
}

namespace {

// The verdict on a file's bytes, which the store then keeps as its text: what it needs of the
// bytes themselves is taken from them first.
CorVerdict JudgeBytes(std::string bytes, CIniFile* loaded) {
  CorVerdict v;
  if (bytes.empty()) {
    v.state = CorState::kNotCorFile;
    v.why = "not a correction file (the file is empty)";
    v.reason = CorReason::kEmpty;
    return v;
  }
  size_t line = 0;
  const std::string problem = PlainCorTextProblem(bytes, &line);
  // Line ends are the fault only of a file that is a correction file but for them; any other
  // file is no correction file whatever its line ends.
  const bool lf_only = (bytes.find("[CalCoefs]") != std::string::npos ||
                        bytes.find("[FileBegin]") != std::string::npos) &&
                       bytes.find('\n') != std::string::npos &&
                       bytes.find("\r\n") == std::string::npos;
  CIniFile& store = *loaded;
  store.SetReadOnly(true);  // judging never rewrites the file
  if (store.LoadFromBytes(std::move(bytes)) < 0) {
    v.why = "cannot be read";
    v.reason = CorReason::kStoreFailed;
    return v;
  }
  v = JudgeCorStore(store);
  // A correction file the engine's reader would read otherwise than the store: damaged, whatever
  // the store made of it.
  if (v.keyed && !problem.empty()) {
    v.state = CorState::kDamaged;
    v.why = "damaged: " + problem + " (the correction engine would read the file otherwise)";
    v.reason = CorReason::kNotPlainText;
    v.args = {std::to_string(line), problem.substr(problem.find(": ") + 2)};
    return v;
  }
  if (v.state == CorState::kNotCorFile && lf_only) {
    v.why =
        "not a correction file: its lines end in LF only, correction files end each line "
        "with CR LF";
    v.reason = CorReason::kLfOnly;
    v.args.clear();
  }
  return v;
}

std::string CorrectionWhyNot(const std::string& content, bool whole) {
  if (!whole) return "not a correction file (larger than 16 MB)";
  CIniFile store(CString(), true);
  const CorVerdict v = JudgeCorBytes(content, &store);
  return v.keyed ? std::string() : v.why;
}

const orv::WrittenKind kCorrectionKind{"a correction file", CorrectionWhyNot,
                                        orv::kMaxTextFileBytes};

}  // namespace

const orv::WrittenKind& CorrectionFileKind() {
  return kCorrectionKind;
}

CorVerdict JudgeCorFile(const std::wstring& path) {
  CIniFile store(path.c_str(), true);
  return JudgeCorFile(path, &store);
}

CorVerdict JudgeCorFile(const std::wstring& path, CIniFile* loaded) {
  CorVerdict v;
  std::string bytes, why;
  if (!orv::Fs().ReadRegularFile(path, orv::kMaxTextFileBytes, &bytes, &why)) {
    v.why = why;
    v.reason = CorReason::kReadFailed;
    v.args = {why};
    return v;
  }
  return JudgeBytes(std::move(bytes), loaded);
}

CorVerdict JudgeCorBytes(const std::string& bytes, CIniFile* loaded) {
  return JudgeBytes(bytes, loaded);
}
