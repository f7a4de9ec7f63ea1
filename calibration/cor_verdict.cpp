#include "calibration/cor_verdict.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <optional>
#include <cstdlib>

#include "calibration/cor_file.h"
#include "calibration/cor_plain_text.h"
#include "calibration/number_text.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "record/galvo_cal_record.h"

namespace orv {

namespace {

const wchar_t kAbsent[] = L"\uFFFF";
constexpr double kMinWorkSize = 1e-3;  // mm
constexpr double kMaxWorkSize = 1e4;   // mm

// What strtod takes as a whole: a decimal, also a hexadecimal number ("0x10", "0x1p3").
bool StrtodNumber(std::wstring_view piece) {
  const std::string text = orv::ToUtf8(std::wstring(piece));
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && errno != ERANGE && std::isfinite(v);
}

// A value of the file is a finite decimal number as a whole ("1e-3" too; "nan", "abc", "1.5x"
// and hexadecimal "0x64" not): the tool's number rule, which the readers' conversions are more
// lenient than.
bool FiniteNumber(std::wstring_view piece) {
  const std::optional<double> v = ParseNumberText(piece);
  return v.has_value() && std::isfinite(*v);
}

// How far from the field's centre a point of the file may lie: the field size itself (twice the
// half-field; the marks land within a few per cent of it), or the largest field size when the
// file names none that is sound.
double PointBound(CIniFile& store) {
  const CString text = store.GetString(L"CalCoefs", L"WorkSize", kAbsent);
  if (text == kAbsent || !FiniteNumber(text.str())) return kMaxWorkSize;
  const double size = *ParseNumberText(text.str());
  return size >= kMinWorkSize && size <= kMaxWorkSize ? size : kMaxWorkSize;
}

std::string Figure(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string SectionName(int slot) {
  return orv::ToUtf8(CorSectionOfSlot(slot).str());
}

// The store reads whole numbers as _wtoi does, the engine's profile functions as
// GetPrivateProfileInt does: they agree on a sign and up to nine decimal digits, not on hex
// ("0x11"), an empty value, overflow or trailing text. No fault when key is absent or such a
// number.
orv::Fault WholeNumberProblem(CIniFile& store, const CString& section, const CString& key) {
  const CString value = store.GetString(section, key, kAbsent);
  if (value == kAbsent) return orv::Fault();
  std::wstring_view digits = value.str();
  if (!digits.empty() && (digits.front() == L'-' || digits.front() == L'+'))
    digits.remove_prefix(1);
  bool all_digits = !digits.empty();
  for (wchar_t c : digits) all_digits = all_digits && c >= L'0' && c <= L'9';
  if (all_digits && digits.size() <= 9) return orv::Fault();
  // A whole number of ten digits or more: the readers disagree on it (one overflows).
  return orv::Fault(all_digits ? "IDS_COR_WHOLE_TOO_LARGE" : "IDS_COR_NOT_WHOLE",
                    {orv::ToUtf8(section.str()), orv::ToUtf8(key.str()), orv::ToUtf8(value.str())});
}

}  // namespace

CorStackCheck CheckCorStack(CIniFile& store, int slot) {
  CorStackCheck check;
  const int n = OrderOfSlot(slot);
  check.expected = static_cast<size_t>(n) * n;
  const CString section = CorSectionOfSlot(slot);
  const double bound = PointBound(store);
  std::vector<std::wstring_view> parts;
  std::vector<std::string_view> byte_parts;
  std::wstring key, scratch;
  for (size_t j = 0; j < check.expected; ++j) {
    CorKeyInto(L"PNT", static_cast<int>(j), &key);
    // Where the store holds the file's own bytes, a sound point is judged in place: in the
    // writer's form (four plain decimals one space apart) in one pass, else split as below.
    std::string_view bytes;
    if (store.PeekUtf8(section.str(), key, &bytes)) {
      double values[4];
      bool sound = ParsePlainNumbers(bytes, 4, values);
      if (!sound) {
        byte_parts.clear();
        SplitIniPieces(bytes, ' ', 5, &byte_parts);
        sound = byte_parts.size() == 4;
        for (size_t k = 0; sound && k < 4; ++k) {
          const std::optional<double> v = ParseNumberText(byte_parts[k]);
          sound = v.has_value() && std::isfinite(*v);
          if (sound) values[k] = *v;
        }
      }
      for (size_t k = 0; sound && k < 4; ++k) sound = std::fabs(values[k]) <= bound;
      if (sound) {
        ++check.found;
        continue;
      }
      // What is wrong is worded below, from the same text.
    }
    const std::wstring_view text = store.GetView(section.str(), key, kAbsent, &scratch);
    const std::string name = orv::ToUtf8(key);
    if (text == kAbsent) {
      if (j > 0) check.problem = orv::Fault("IDS_COR_POINT_MISSING", {name});
      return check;
    }
    parts.clear();
    SplitIniPieces(text, L" ", 5, &parts);
    if (parts.size() != 4) {
      check.problem =
          orv::Fault(parts.size() == 5 ? "IDS_COR_POINT_FIELDS_MORE" : "IDS_COR_POINT_FIELDS",
                     {name, std::to_string(parts.size())});
      return check;
    }
    for (std::wstring_view piece : parts) {
      const std::string shown = orv::ToUtf8(std::wstring(piece));
      if (!FiniteNumber(piece)) {
        const bool hex = StrtodNumber(piece);
        check.problem =
            orv::Fault(hex ? "IDS_COR_POINT_NOT_DECIMAL" : "IDS_COR_POINT_NOT_NUMBER", {name, shown});
        return check;
      }
      if (std::fabs(*ParseNumberText(piece)) > bound) {
        check.problem = orv::Fault("IDS_COR_POINT_BEYOND_FIELD", {name, shown, Figure(bound)});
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
    v.why = orv::Fault("IDS_COR_NO_CALCOEFS");
    return v;
  }
  v.keyed = true;
  for (const wchar_t* key : {L"caltype", L"order"}) {
    v.why = WholeNumberProblem(store, L"CalCoefs", key);
    if (v.why) {
      v.state = CorState::kDamaged;
      return v;
    }
  }
  // caltype 1 (also the reader's default) is a record corrected by its adjustment values, which
  // the engine does not prepare from a file.
  if (store.GetInt(L"CalCoefs", L"caltype", 1) == 1) {
    v.state = CorState::kNotCorFile;
    v.why = orv::Fault("IDS_COR_NO_FIELD_CORRECTION");
    return v;
  }
  // The writer always stores the field the correction was fitted for; anything but a field size
  // there (1 um to 10 m, as the tool takes one) is damage: the tool maps with it, and the engine
  // refuses a field of 1e30 mm as well.
  const CString work_size = store.GetString(L"CalCoefs", L"WorkSize", kAbsent);
  v.own_field_size = work_size != kAbsent;
  if (work_size != kAbsent) {
    const std::string text = orv::ToUtf8(work_size.str());
    const double size = FiniteNumber(work_size.str()) ? *ParseNumberText(work_size.str()) : 0.0;
    if (!(size >= kMinWorkSize && size <= kMaxWorkSize)) {
      v.state = CorState::kDamaged;
      v.why = orv::Fault("IDS_COR_BAD_WORKSIZE", {text});
      return v;
    }
  }
  // The calibration area the points were measured over: a size within the field's range (the
  // engine scales the points by it), never a number that is none, negative or absurd.
  const CString val_size = store.GetString(L"CalCoefs", L"ValSize", kAbsent);
  if (val_size != kAbsent) {
    const std::string text = orv::ToUtf8(val_size.str());
    const double size = FiniteNumber(val_size.str()) ? *ParseNumberText(val_size.str()) : 0.0;
    if (!(size >= kMinWorkSize && size <= kMaxWorkSize)) {
      v.state = CorState::kDamaged;
      v.why = orv::Fault("IDS_COR_BAD_VALSIZE", {text});
      return v;
    }
  }
  // The reader's default for a missing "order" is 3.
  const int order = store.GetInt(L"CalCoefs", L"order", 3);
  v.slot = SlotOfOrder(order);
  if (v.slot < 0) {
    v.state = CorState::kDamaged;
    v.why = orv::Fault("IDS_COR_NO_STACK", {std::to_string(order)});
    return v;
  }
  v.stack = CheckCorStack(store, v.slot);
  if (!v.stack.Complete()) {
    v.state = CorState::kDamaged;
    const std::vector<orv::FaultArg> counts = {
        SectionName(v.slot), std::to_string(v.stack.found), std::to_string(v.stack.expected)};
    if (v.stack.problem) {
      std::vector<orv::FaultArg> args = counts;
      args.push_back(v.stack.problem);
      v.why = orv::Fault("IDS_COR_STACK_SHORT_WHY", args);
    } else {
      v.why = orv::Fault("IDS_COR_STACK_SHORT", counts);
    }
    return v;
  }
  const CString section = CorSectionOfSlot(v.slot);
  for (const wchar_t* key : {L"grid", L"LineCount"}) {
    v.why = WholeNumberProblem(store, section, key);
    if (v.why) {
      v.state = CorState::kDamaged;
      return v;
    }
  }
  // More scale lines than the reader keeps: it would clamp them, the engine read none.
  const int line_count = store.GetInt(section, L"LineCount", 0);
  if (v.slot == 0 && line_count > kMaxLineCount) {
    v.state = CorState::kDamaged;
    v.why = orv::Fault("IDS_COR_TOO_MANY_LINES",
                       {std::to_string(line_count), std::to_string(kMaxLineCount)});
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
    v.why = orv::Fault("IDS_COR_EMPTY");
    return v;
  }
  size_t line = 0;
  const orv::Fault problem = PlainCorTextProblem(bytes, &line);
  // Line ends are the fault only of a file that is a correction file but for them; any other
  // file is no correction file whatever its line ends.
  const bool lf_only = (bytes.find("[CalCoefs]") != std::string::npos ||
                        bytes.find("[FileBegin]") != std::string::npos) &&
                       bytes.find('\n') != std::string::npos &&
                       bytes.find("\r\n") == std::string::npos;
  CIniFile& store = *loaded;
  store.SetReadOnly(true);  // judging never rewrites the file
  if (store.LoadFromBytes(std::move(bytes)) < 0) {
    v.why = orv::Fault("IDS_COR_STORE_FAILED");
    return v;
  }
  v = JudgeCorStore(store);
  // A correction file the engine's reader would read otherwise than the store: damaged, whatever
  // the store made of it.
  if (v.keyed && problem) {
    v.state = CorState::kDamaged;
    v.why = orv::Fault("IDS_COR_NOT_PLAIN", {std::to_string(line), problem});
    return v;
  }
  if (v.state == CorState::kNotCorFile && lf_only) v.why = orv::Fault("IDS_COR_LF_ONLY");
  return v;
}

orv::Fault CorrectionWhyNot(const std::string& content, bool whole) {
  if (!whole) return orv::Fault("IDS_COR_LARGE", {orv::SizeText(orv::kMaxTextFileBytes)});
  CIniFile store(CString(), true);
  const CorVerdict v = JudgeCorBytes(content, &store);
  return v.keyed ? orv::Fault() : v.why;
}

const orv::WrittenKind kCorrectionKind{"IDS_KIND_CORRECTION_FILE", CorrectionWhyNot,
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
  std::string bytes;
  if (!orv::Fs().ReadRegularFile(path, orv::kMaxTextFileBytes, &bytes, &v.why)) return v;
  return JudgeBytes(std::move(bytes), loaded);
}

CorVerdict JudgeCorBytes(const std::string& bytes, CIniFile* loaded) {
  return JudgeBytes(bytes, loaded);
}

}  // namespace orv
