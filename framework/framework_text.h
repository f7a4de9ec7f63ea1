// The framework's own texts: the data exchange messages, in Chinese (zh_CN, the default) or
// English (en), chosen by the setting ORVCALI_LANG. Thread-safe.
#pragma once

#include <string>

namespace orv::ui {

enum class TextLanguage { kChinese, kEnglish };

// From ORVCALI_LANG: "en..." gives English, anything else (or unset) Chinese.
TextLanguage FrameworkLanguage();
// For tests: overrides the setting (nullptr restores it).
void SetFrameworkLanguageForTesting(const TextLanguage* language);

std::wstring TextParseInt();
std::wstring TextParseUInt();
std::wstring TextParseReal();
std::wstring TextRangeInt(long long min_value, long long max_value);
std::wstring TextRangeReal(double min_value, double max_value, int digits);
std::wstring TextMaxChars(int max_chars);
// The overwrite question of a save dialog.
std::wstring TextConfirmOverwrite(const std::wstring& path);

}  // namespace orv::ui
