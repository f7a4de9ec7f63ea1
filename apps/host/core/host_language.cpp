/*
 * Stores the operator's language as one LANGUAGE= line and brings it back at start through
 * ORVCALI_LANG. UseKeptLanguage must run before LanguageSetOutside means anything, since it fills
 * the flag the latter returns. KeepLanguage and KeptLanguage check against the same two codes, so
 * an unknown one is neither written nor taken up.
 */
#include "apps/host/core/host_language.h"

#include <cstdlib>

#include "platform/fault.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/write_rule.h"

namespace orv::host_app {
namespace {

constexpr char kKey[] = "LANGUAGE=";
bool g_set_outside = false;

std::wstring ChoiceFile() {
  return orv::DataFolder() + L"config/host.cfg";
}

bool Known(const std::string& language) {
  return language == "zh_CN" || language == "en";
}

}  // namespace

std::string KeptLanguage() {
  std::string bytes;
  orv::Fault why;
  if (!orv::Fs().FileExists(ChoiceFile()) ||
      !orv::Fs().ReadRegularFile(ChoiceFile(), 4096, &bytes, &why)) {
    return "";
  }
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(kKey, 0) == 0) {
      // sizeof counts the terminating null, hence the minus 1: nine characters go and
      // "LANGUAGE=en" leaves "en".
      const std::string language = line.substr(sizeof kKey - 1);
      // The first LANGUAGE= line decides; later ones are not looked at, even when its value is
      // unknown.
      return Known(language) ? language : "";
    }
    at = end + 1;
  }
  return "";
}

void UseKeptLanguage() {
  const char* set = std::getenv("ORVCALI_LANG");
  // Recorded before SetEnvironment below, which would make the host's own value look like one from
  // outside. An empty variable counts as not set.
  g_set_outside = set != nullptr && *set != '\0';
  if (g_set_outside) return;
  const std::string kept = KeptLanguage();
  if (!kept.empty()) orv::SetEnvironment("ORVCALI_LANG", kept.c_str());
}

bool LanguageSetOutside() {
  return g_set_outside;
}

bool KeepLanguage(const std::string& language, std::string* error) {
  if (!Known(language)) {
    *error = "no such language: " + language;
    return false;
  }
  orv::Fs().CreateFolderPath(orv::DataFolder() + L"config");
  return orv::WriteOwnFile(ChoiceFile(), std::string(kKey) + language + "\n", orv::kTextFile,
                           error);
}

}  // namespace orv::host_app
