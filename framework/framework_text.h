// The framework's own texts: the data exchange messages, in Chinese (zh_CN, the default) or
// English, as the system's one language rule decides (platform/language.h). Thread-safe.
#pragma once

#include <string>

#include "framework/framework_api.h"

namespace orv::ui {

enum class TextLanguage { kChinese, kEnglish };

// English when the chosen language is English (orv::EnglishChosen: "en", "en_US"), else Chinese.
ORV_FRAMEWORK_API TextLanguage FrameworkLanguage();
// For tests: overrides the setting (nullptr restores it).
ORV_FRAMEWORK_API void SetFrameworkLanguageForTesting(const TextLanguage* language);

ORV_FRAMEWORK_API std::wstring TextParseInt();
ORV_FRAMEWORK_API std::wstring TextParseUInt();
ORV_FRAMEWORK_API std::wstring TextParseReal();
ORV_FRAMEWORK_API std::wstring TextRangeInt(long long min_value, long long max_value);
ORV_FRAMEWORK_API std::wstring TextRangeReal(double min_value, double max_value, int digits);
ORV_FRAMEWORK_API std::wstring TextMaxChars(int max_chars);
// A data exchange message of the field labelled label: "label: message" ("检定区域：请…"), the
// label's own trailing colon dropped; the message alone without a label.
ORV_FRAMEWORK_API std::wstring TextOfField(const std::wstring& label, const std::wstring& message);
// The overwrite question of a save dialog.
ORV_FRAMEWORK_API std::wstring TextConfirmOverwrite(const std::wstring& path);

}  // namespace orv::ui
