// The language the system speaks, decided in one place for the tool, the dialogs and the host's
// programs, as the name of a language table ("zh_CN", "en"):
//   1. ORVCALI_LANG, when it is set to a plain name (letters, digits, '_' and '-', at most 32;
//      the name becomes part of a path, so nothing else is taken: another setting counts as none);
//   2. else, in a program that follows the user (the command-line tool, FollowUserLanguage),
//      the user's language (UserLanguage, process.h: the locale's LC_ALL, LC_MESSAGES or LANG;
//      on Windows the display language): "zh_CN" for Chinese, "en" for any other;
//   3. else "zh_CN", the host's own language, which the dialogs and the host speak by default.
// The language table (hostapi/lang.h) reads the table of that name, else of its language part
// ("en" for "en_US"), else zh_CN; the texts that exist in two languages only (the framework's own)
// are English when the language part is "en". Any thread; FollowUserLanguage first thing in
// main, before any text is read.
#pragma once

#include <string>

#include "platform/platform_api.h"

namespace orv {

// The language by the rules above.
ORV_PLATFORM_API std::string ChosenLanguage();

// Makes this process follow the user's language when ORVCALI_LANG is unset (rule 2), or no
// longer (false, for tests).
ORV_PLATFORM_API void FollowUserLanguage(bool follow = true);

// The language part of a name: "en" of "en_US", "zh" of "zh-CN", the name itself without one.
ORV_PLATFORM_API std::string LanguagePart(const std::string& name);

// Whether the chosen language is English (its language part is "en").
ORV_PLATFORM_API bool EnglishChosen();

}  // namespace orv
