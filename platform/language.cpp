/*
 * Works out the language name anew on each call from the environment and one atomic flag, so a
 * change to either shows at the next call.
 */
#include "platform/language.h"

#include <atomic>
#include <cstdlib>

#include "platform/process.h"

namespace orv {

namespace {

std::atomic<bool> g_follow_user{false};

bool IsPlainName(const std::string& name) {
  if (name.empty() || name.size() > 32) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::string ChosenLanguage() {
  const char* setting = std::getenv("ORVCALI_LANG");
  if (setting != nullptr && IsPlainName(setting)) return setting;
  if (g_follow_user.load()) return UserLanguage().compare(0, 2, "zh") == 0 ? "zh_CN" : "en";
  return "zh_CN";
}

void FollowUserLanguage(bool follow) {
  g_follow_user.store(follow);
}

std::string LanguagePart(const std::string& name) {
  // Without a separator find_first_of gives npos and substr takes the whole name, so "english"
  // stays "english" and does not count as English.
  return name.substr(0, name.find_first_of("_-"));
}

bool EnglishChosen() {
  return LanguagePart(ChosenLanguage()) == "en";
}

}  // namespace orv
