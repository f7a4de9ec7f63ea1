// The tool's language: ORVCALI_LANG when set, else the user's (orv::UserLanguage: the locale's
// LC_ALL, LC_MESSAGES or LANG, the first that is set; on Windows the display language): Chinese
// for Chinese, English otherwise. The texts that carry a
// message of the dialogs (the measured-value file's faults) come from the language table in that
// language, so that a message never mixes two. Main thread only.
#pragma once

#include <initializer_list>
#include <string>

namespace orvcali {

// Sets ORVCALI_LANG for the process when it is not set, before anything reads it.
void ChooseToolLanguage();

// Whether the tool speaks English (ORVCALI_LANG "en"); any other setting reads the Chinese table
// or one of its own.
bool ToolSpeaksEnglish();

// The language table's text for key (UTF-8) with "%1".."%9" replaced by args in order.
std::string ToolText(const char* key, std::initializer_list<std::string> args = {});

// value written by a printf format of one number ("%.1f"), for a table text's arguments.
std::string Figure(const char* format, double value);

// text padded with blanks to width columns of a terminal (a Chinese character takes two): on
// the right, or on the left when align_right. Tables line up in either language.
std::string Padded(const std::string& text, size_t width, bool align_right = false);

// text with each "µm" written as the locale can show it (orv::MicrometreUnit: "um" outside a
// UTF-8 locale). The tool's help and messages are written with "µm" and pass through here on
// their way out, so that the locale is looked up only when a text is shown.
std::string LocalUnits(std::string text);

}  // namespace orvcali
