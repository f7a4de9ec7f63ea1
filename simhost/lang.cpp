#include "hostapi/lang.h"


#include "calibration/ini_file.h"
#include "calibration/run_log.h"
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
    // The chosen language's table, else its language part's ("en" for "en_US"), else zh_CN.
    const std::wstring chosen = ChosenLanguage();
    std::wstring file = LanguageFolder() + chosen + L".lng";
    const std::wstring part = orv::FromUtf8(orv::LanguagePart(orv::ToUtf8(chosen)));
    if (!orv::Fs().FileExists(file) && part != chosen) file = LanguageFolder() + part + L".lng";
    if (!orv::Fs().FileExists(file)) {
      RunLog::Instance().Write(2, L"CLang: no language file for %s, using %s", chosen.c_str(),
                               kDefaultLanguage);
      file = LanguageFolder() + kDefaultLanguage + L".lng";
    }
    return new CLang(file);  // lives until the process ends, as callers keep its pointer
  }();
  return table;
}

CLang::CLang(const std::wstring& file)
    : file_(file), language_(LanguageOfFile(file)), table_(new CIniFile(CString(file), true)) {
  // The table is only read: it never rewrites the language file.
  table_->SetReadOnly(true);
  if (table_->Load() < 0) {
    RunLog::Instance().Write(2, L"CLang: cannot read the language file %s", file.c_str());
  }
}

CLang::~CLang() = default;

bool CLang::HasString(const CString& key) const {
  if (!table_->IsCached()) return false;
  return !table_->GetString(kSection, key, L"").IsEmpty();
}

CString CLang::GetString(const CString& key) {
  CString text;
  if (table_->IsCached()) text = table_->GetString(kSection, key, L"");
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
