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

// The help's fixed headings ("Usage", "Options", "Positionals", "Subcommands") in the tool's
// language, for app and every command below it: call once every command is added. The
// formatter is shared with the commands; the list headings are the options' and commands'
// group names, renamed here.
void UseToolLanguageInHelp(CLI::App* app);

}  // namespace orvcali
