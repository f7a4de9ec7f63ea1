#include "apps/orvcali/usage_text.h"

#include <string_view>

#include "apps/orvcali/cli_text.h"
#include "dialogs/common/lang_texts.h"
#include "platform/fault.h"
#include "platform/language.h"

namespace orvcali {

namespace {

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The text before the first ": " (CLI11 puts the option's name there), or empty.
std::string NameBeforeColon(const std::string& text) {
  const size_t colon = text.find(": ");
  return colon == std::string::npos ? "" : text.substr(0, colon);
}

// CLI11 2.x words its messages as below; a message of another form gets the general text, never
// CLI11's English.
std::string RequiredText(const std::string& what) {
  if (what == "A subcommand") return ToolText("IDS_CLI_NO_COMMAND");
  if (EndsWith(what, " is required") && what.find(' ') == what.size() - 12)
    return ToolText("IDS_CLI_REQUIRED", {what.substr(0, what.size() - 12)});
  return ToolText("IDS_CLI_BAD_COMMAND_LINE");
}

std::string MismatchText(const std::string& what) {
  const std::string name = NameBeforeColon(what);
  if (!name.empty()) {
    const std::string rest = what.substr(name.size() + 2);
    if (StartsWith(rest, "At Most ")) return ToolText("IDS_CLI_TWICE", {name});
    // "At least 1 required but received 0", "1 required N missing": no value after the option.
    if (StartsWith(rest, "At least ") || rest.find(" missing") != std::string::npos)
      return ToolText("IDS_CLI_NEEDS_VALUE", {name});
  }
  // "Expected exactly 2 arguments to --x, got 1"
  const size_t to = what.find(" arguments to ");
  const size_t got = what.rfind(", got ");
  if (StartsWith(what, "Expected ") && to != std::string::npos && got != std::string::npos &&
      got > to) {
    return ToolText("IDS_CLI_VALUE_COUNT", {what.substr(to + 14, got - to - 14)});
  }
  if (EndsWith(what, " was given a disallowed flag override"))
    return ToolText("IDS_CLI_NO_VALUE", {what.substr(0, what.find(' '))});
  return ToolText("IDS_CLI_BAD_COMMAND_LINE");
}

std::string ConversionText(const std::string& what) {
  // "Could not convert: --x = v"
  const std::string prefix = "Could not convert: ";
  const size_t equals = what.find(" = ");
  if (StartsWith(what, prefix) && equals != std::string::npos) {
    return ToolText("IDS_CLI_NOT_CONVERTED",
                    {what.substr(prefix.size(), equals - prefix.size()), what.substr(equals + 3)});
  }
  // "The value v is not an allowed value for --x"
  const std::string value = "The value ", allowed = " is not an allowed value for ";
  const size_t at = what.find(allowed);
  if (StartsWith(what, value) && at != std::string::npos) {
    return ToolText("IDS_CLI_NOT_CONVERTED", {what.substr(at + allowed.size()),
                                              what.substr(value.size(), at - value.size())});
  }
  // "--x: too many inputs for a flag", "--x: Should be true/false or a number"
  const std::string name = NameBeforeColon(what);
  if (!name.empty()) return ToolText("IDS_CLI_NO_VALUE", {name});
  return ToolText("IDS_CLI_BAD_COMMAND_LINE");
}

// "a excludes b", "a requires b": key with the two names.
std::string PairText(const std::string& what, const std::string& verb, const char* key) {
  const size_t at = what.find(verb);
  if (at == std::string::npos) return ToolText("IDS_CLI_BAD_COMMAND_LINE");
  return ToolText(key, {what.substr(0, at), what.substr(at + verb.size())});
}

// "The following argument was not expected: a b": the first one.
std::string ExtrasText(const std::string& what) {
  const size_t colon = what.find(": ");
  if (colon == std::string::npos) return ToolText("IDS_CLI_BAD_COMMAND_LINE");
  const std::string words = what.substr(colon + 2);
  return ToolText("IDS_CLI_UNEXPECTED_ARGUMENT", {words.substr(0, words.find(' '))});
}

}  // namespace

std::string UsageErrorText(const CLI::ParseError& error) {
  const std::string what = error.what();
  if (dynamic_cast<const CLI::RequiredError*>(&error)) return RequiredText(what);
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) return MismatchText(what);
  if (dynamic_cast<const CLI::ConversionError*>(&error)) return ConversionText(what);
  // "--x: <what our check said>": the checks (cli_args.h) speak the tool's language already.
  if (dynamic_cast<const CLI::ValidationError*>(&error)) return what;
  if (dynamic_cast<const CLI::ExcludesError*>(&error))
    return PairText(what, " excludes ", "IDS_CLI_EXCLUDES");
  if (dynamic_cast<const CLI::RequiresError*>(&error))
    return PairText(what, " requires ", "IDS_CLI_REQUIRES");
  if (dynamic_cast<const CLI::ExtrasError*>(&error)) return ExtrasText(what);
  return ToolText("IDS_CLI_BAD_COMMAND_LINE");
}

namespace {

// CLI11's default group names, which are the headings of the option and command lists.
void NameGroups(CLI::App* app, const std::string& options, const std::string& commands) {
  for (CLI::Option* option : app->get_options([](CLI::Option*) { return true; })) {
    if (option->get_group() == "Options") option->group(options);
  }
  for (CLI::App* sub : app->get_subcommands([](CLI::App*) { return true; })) {
    if (sub->get_group() == "Subcommands") sub->group(commands);
    NameGroups(sub, options, commands);
  }
}

}  // namespace

void UseToolLanguageInHelp(CLI::App* app) {
  // The English table's headings are CLI11's own words (orvcali_cli_test checks that they stay
  // so): in English the table is not read for them, as reading it is most of a help's start.
  if (orv::EnglishChosen()) return;
  const auto formatter = app->get_formatter();
  formatter->label("Usage", ToolText("IDS_CLI_HELP_USAGE"));
  formatter->label("OPTIONS", ToolText("IDS_CLI_HELP_OPTIONS_MARK"));
  formatter->label("SUBCOMMAND", ToolText("IDS_CLI_HELP_COMMAND_MARK"));
  formatter->label("SUBCOMMANDS", ToolText("IDS_CLI_HELP_COMMANDS_MARK"));
  formatter->label("Positionals", ToolText("IDS_CLI_HELP_ARGUMENTS"));
  // The formatter lines the lists up by terminal columns, so a mark may be Chinese.
  formatter->label("REQUIRED", ToolText("IDS_CLI_HELP_REQUIRED"));
  NameGroups(app, ToolText("IDS_CLI_HELP_OPTIONS"), ToolText("IDS_CLI_HELP_COMMANDS"));
}

namespace {

// The table the help is worded from: in English the one compiled in (no file is read).
std::string HelpTable(const std::string& key) {
  return orv::EnglishChosen() ? orv::EnglishTableText(key) : orv::LangTextUtf8(key);
}

}  // namespace

std::string ToolHelpFormatter::make_help(const CLI::App* app, std::string name,
                                         CLI::AppFormatMode mode) const {
  return LocalUnits(CLI::Formatter::make_help(app, std::move(name), mode));
}

std::string ToolHelpFormatter::make_description(const CLI::App* app) const {
  // The tool's commands require no option groups, the one thing CLI11 adds here.
  const std::string text = HelpWords(app->get_description(), HelpTable);
  return text.empty() ? text : text + "\n";
}

std::string ToolHelpFormatter::make_footer(const CLI::App* app) const {
  const std::string text = HelpWords(app->get_footer(), HelpTable);
  return text.empty() ? text : text + "\n";
}

std::string ToolHelpFormatter::make_option(const CLI::Option* opt, bool is_positional) const {
  return Row(make_option_name(opt, is_positional) + make_option_opts(opt), make_option_desc(opt));
}

std::string ToolHelpFormatter::make_option_desc(const CLI::Option* opt) const {
  return HelpWords(opt->get_description(), HelpTable);
}

std::string ToolHelpFormatter::make_subcommand(const CLI::App* sub) const {
  return Row(sub->get_display_name(true), HelpWords(sub->get_description(), HelpTable));
}

std::string ToolHelpFormatter::Row(const std::string& name, const std::string& description) const {
  const size_t width = get_column_width();
  const std::string blanks(width, ' ');
  const std::string left = "  " + name;
  std::string row = Padded(left, width);
  if (!description.empty()) {
    if (Columns(left) >= width) row += "\n" + blanks;
    for (char c : description) {
      row += c;
      if (c == '\n') row += blanks;
    }
  }
  return row + "\n";
}

}  // namespace orvcali
