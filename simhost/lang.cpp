#include "hostapi/lang.h"


#include "calibration/ini_file.h"
#include "calibration/run_log.h"
#include "platform/fault.h"
#include "platform/files.h"
#include "platform/language.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace {

const wchar_t kSection[] = L"lang";
const wchar_t kDefaultLanguage[] = L"zh_CN";

// Language name of a file path: its name without folder and extension.
std::wstring LanguageOfFile(const std::wstring& file) {
  const size_t slash = file.rfind(orv::kPathSep);
  std::wstring name = slash == std::wstring::npos ? file : file.substr(slash + 1);
  const size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) name.resize(dot);
  return name;
}

}  // namespace

CLang* CLang::Instance() {
  static CLang* const table = [] {
    // The chosen language's table, else its language part's ("en" for "en_US"), else zh_CN; the
    // English one is built in besides, so a missing en.lng never turns the language to another.
    const std::wstring chosen = ChosenLanguage();
    std::wstring file = LanguageFolder() + chosen + L".lng";
    const std::wstring part = orv::FromUtf8(orv::LanguagePart(orv::ToUtf8(chosen)));
    if (!orv::Fs().FileExists(file) && part != chosen) file = LanguageFolder() + part + L".lng";
    orv::Fault other;
    if (!orv::Fs().FileExists(file) && !orv::EnglishChosen()) {
      RunLog::Instance().Write(2, L"CLang: no language file for %s, using %s", chosen.c_str(),
                               kDefaultLanguage);
      other = orv::Fault("IDS_LANG_OTHER_TABLE",
                         {orv::ToUtf8(file), orv::ToUtf8(std::wstring(kDefaultLanguage))});
      file = LanguageFolder() + kDefaultLanguage + L".lng";
    }
    // lives until the process ends, as callers keep its pointer
    CLang* lang = OrBuiltInEnglish(file).release();
    if (!lang->problem_) lang->problem_ = other;
    return lang;
  }();
  return table;
}

CLang::CLang(const std::wstring& file) : CLang(file, Missing::kEmpty) {}

std::unique_ptr<CLang> CLang::OrBuiltInEnglish(const std::wstring& file) {
  return std::unique_ptr<CLang>(new CLang(file, Missing::kBuiltInEnglish));
}

CLang::CLang(const std::wstring& file, Missing missing)
    : file_(file), language_(LanguageOfFile(file)), table_(new CIniFile(CString(file), true)) {
  // The table is only read: it never rewrites the language file. It is read within the program
  // files' cap (the largest table is some 30 KB).
  table_->SetReadOnly(true);
  std::string bytes;
  orv::Fault why;
  const bool read = orv::Fs().ReadRegularFile(file, orv::kMaxProgramFileBytes, &bytes, &why) &&
                    table_->LoadFromBytes(bytes) >= 0;
  if (read) return;
  RunLog::Instance().Write(2, L"CLang: cannot read the language file %s", file.c_str());
  if (missing != Missing::kBuiltInEnglish) return;
  // The English table this library was built with stands in, and says so.
  built_in_ = true;
  language_ = L"en";
  problem_ = orv::Fault("IDS_LANG_BUILT_IN",
                        {orv::ToUtf8(file), why ? why : orv::Fault("IDS_FILE_EMPTY_TABLE")});
}

CLang::~CLang() = default;

bool CLang::HasString(const CString& key) const {
  if (built_in_) return !orv::EnglishTableText(orv::ToUtf8(key.str())).empty();
  if (!table_->IsCached()) return false;
  return !table_->GetString(kSection, key, L"").IsEmpty();
}

CString CLang::GetString(const CString& key) {
  CString text;
  if (built_in_) {
    text = CString(orv::FromUtf8(orv::EnglishTableText(orv::ToUtf8(key.str()))));
  } else if (table_->IsCached()) {
    text = table_->GetString(kSection, key, L"");
  }
  if (!text.IsEmpty()) return text;
  std::lock_guard<std::mutex> lock(mu_);
  if (reported_.insert(key.str()).second) {
    RunLog::Instance().Write(2, L"CLang: no text for key %s in %s", key.GetString(), file_.c_str());
  }
  return key;
}

std::wstring CLang::ChosenLanguage() {
  return orv::FromUtf8(orv::ChosenLanguage());
}

std::wstring CLang::LanguageFolder() {
  // lang/ beside this library in a build tree, share/orvcali/lang/ when installed.
  const std::wstring library =
      orv::FolderOfAddress(reinterpret_cast<const void*>(&CLang::Instance));
  return orv::InstalledFile(library, L"lang") + L"/";
}
