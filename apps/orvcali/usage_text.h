// The command line's faults and the help's headings in the tool's language (cli_text.h), so that
// a usage error reads in one language: CLI11's own errors are told apart by their type and
// rebuilt from the language table, with the option names and values as the user typed them.
// Main thread only.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace orvcali {

// The message for a parse error CLI11 threw ("--points is required", "缺少 --points").
std::string UsageErrorText(const CLI::ParseError& error);

// The help's fixed headings ("Usage", "Options", "Positionals", "Subcommands") and marks
// ("REQUIRED") in the tool's language, for app and every command below it: call once every
// command is added. The formatter is shared with the commands; the list headings are the
// options' and commands' group names, renamed here.
void UseToolLanguageInHelp(CLI::App* app);

// CLI11's help in the tool's language: the descriptions and footers the commands give as help
// texts (HelpText, cli_text.h) worded when the help is shown (in English from the English table
// compiled in, which costs no file read at start-up), the option and command lists lined up by
// the columns a terminal shows (a Chinese character takes two; CLI11 counts bytes), and the
// micrometre as the terminal can show it (LocalUnits). Set on the tool; its commands inherit it.
class ToolHelpFormatter : public CLI::Formatter {
 public:
  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override;
  std::string make_description(const CLI::App* app) const override;
  std::string make_footer(const CLI::App* app) const override;
  std::string make_option(const CLI::Option* opt, bool is_positional) const override;
  std::string make_option_desc(const CLI::Option* opt) const override;
  std::string make_subcommand(const CLI::App* sub) const override;

 private:
  // A row of a list: name padded to the column width, then description, as CLI11 lays it out.
  std::string Row(const std::string& name, const std::string& description) const;
};

}  // namespace orvcali
