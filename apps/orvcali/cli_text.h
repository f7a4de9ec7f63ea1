// The tool's texts in its language, which the one rule decides (platform/language.h: ORVCALI_LANG,
// else the user's, as the tool follows the user): every text comes from the language table in
// that language, the dialogs' messages the tool carries too, so that a message never mixes two.
// Main thread only.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "platform/numconv.h"

namespace orvcali {

// Says on standard error, once, when the language table read is not the chosen language's own
// (CLang::Problem: en.lng missing or unreadable, the built-in English used instead); ToolText and
// every message of the tool do it first.
void SayLanguageTableProblem();

// The language table's text for key (UTF-8) with "%1".."%9" replaced by args in order.
std::string ToolText(const char* key, std::initializer_list<std::string> args = {});

// value written by a printf format of one number ("%.1f"), for a table text's arguments.
using orv::Fixed;

// A text of the help (an option's, a command's, a footer), given to CLI11 as the description:
// the table's key of each line with its arguments, kept until the help is shown and worded then
// (HelpWords, ToolHelpFormatter in usage_text.h), so that a command line that asks for no help
// reads no table. The lines are joined by line ends (a table's text is one line). Returns the
// description CLI11 keeps: a token that names the text.
std::string HelpText(orv::Fault line);
std::string HelpText(std::vector<orv::Fault> lines);
// The help text a description stands for, worded with table; a description of no help text as
// it is.
std::string HelpWords(const std::string& description, const orv::FaultTable& table);

// The columns text takes in a terminal: a Chinese character takes two.
size_t Columns(const std::string& text);

// text padded with blanks to width columns of a terminal (a Chinese character takes two): on
// the right, or on the left when align_right. Tables line up in either language.
std::string Padded(const std::string& text, size_t width, bool align_right = false);

// text with each "µm" written as the locale can show it (orv::MicrometreUnit: "um" outside a
// UTF-8 locale). The tool's help and messages are written with "µm" and pass through here on
// their way out, so that the locale is looked up only when a text is shown.
std::string LocalUnits(std::string text);

}  // namespace orvcali
