// orvcali: the calibration module's command-line tool. The commands register themselves
// (commands.h); this file parses the command line, names what it did not understand, runs the
// chosen command and makes sure its output reached standard output.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "apps/orvcali/cli_args.h"
#include "apps/orvcali/cli_io.h"
#include "apps/orvcali/cli_text.h"
#include "apps/orvcali/cmd_camera.h"
#include "apps/orvcali/commands.h"
#include "apps/orvcali/usage_text.h"
#include "platform/language.h"
#include "platform/process.h"

namespace {

// The deepest command the command line chose (the tool itself when none).
CLI::App* Chosen(CLI::App* app) {
  while (!app->get_subcommands().empty()) app = app->get_subcommands().front();
  return app;
}

std::string NameOf(CLI::App* app, CLI::App* root) {
  std::string name;
  for (CLI::App* a = app; a != nullptr && a != root; a = a->get_parent())
    name = a->get_name() + (name.empty() ? "" : " " + name);
  return name;
}

bool IsOption(const std::string& word) {
  return word.size() > 1 && word[0] == '-';
}

std::string CommandList(CLI::App* app) {
  std::string list;
  for (const CLI::App* sub : app->get_subcommands([](CLI::App*) { return true; }))
    list += (list.empty() ? "" : ", ") + sub->get_name();
  return list;
}

// The help of app and of every command below it, one after the other (for the manual page).
void PrintAllHelp(CLI::App* app, const std::string& prefix) {
  if (!prefix.empty()) std::cout << prefix << " " << app->get_name() << ":\n";
  std::cout << app->help(prefix) << "\n";
  const std::string name = prefix.empty() ? app->get_name() : prefix + " " + app->get_name();
  for (CLI::App* sub : app->get_subcommands([](CLI::App*) { return true; }))
    PrintAllHelp(sub, name);
}

// The tool's commands, by the name each registers, in the order of the help.
struct Command {
  const char* name;
  void (*add)(CLI::App& app);
};
constexpr Command kCommands[] = {
    {"info", orvcali::AddInfoCommand},     {"fit", orvcali::AddFitCommand},
    {"map", orvcali::AddMapCommand},       {"sim", orvcali::AddSimCommand},
    {"demo", orvcali::AddDemoCommand},     {"report", orvcali::AddReportCommand},
    {"camera", orvcali::AddCameraCommand},
};

}  // namespace

int main(int raw_argc, char** raw_argv) {
  // A closed pipe or a file size limit makes the write fail with an error we report, instead of
  // ending the process silently; output bytes go out as they are, and a console shows them as
  // text. It lives until main returns, after the last message.
  const orv::ToolStreams streams;
  // The arguments as UTF-8, every character of a Windows command line included.
  std::vector<std::string> args = orv::CommandLineArguments(raw_argc, raw_argv);
  std::vector<char*> arg_pointers;
  for (std::string& arg : args) arg_pointers.push_back(arg.data());
  const int argc = static_cast<int>(arg_pointers.size());
  arg_pointers.push_back(nullptr);  // as argv ends
  char** argv = arg_pointers.data();
  // One language for every message, before anything reads the setting.
  orv::FollowUserLanguage();

  using orv::Fault;
  using orvcali::HelpText;
  CLI::App app(HelpText(Fault("IDS_CLI_CMD_TOOL")), "orvcali");
  app.set_version_flag("--version", "orvcali " ORVCALI_VERSION,
                       HelpText(Fault("IDS_CLI_OPT_VERSION")));
  app.set_help_flag("-h,--help", HelpText(Fault("IDS_CLI_OPT_HELP")));
  app.set_help_all_flag("--help-all", HelpText(Fault("IDS_CLI_OPT_HELP_ALL")));
  app.allow_extras();  // named by main below, as unknown commands and options
  // The same options on every system: "/path" is a file, never a Windows-style "/option".
  app.allow_windows_style_options(false);
  // Help in the tool's language, lined up by terminal columns, that says µm where the locale can
  // show it, um elsewhere; the commands inherit it.
  app.formatter(std::make_shared<orvcali::ToolHelpFormatter>());
  // Only what the command line needs is built, as building every command's options is most of
  // the tool's own start-up: a command line that starts with a command's name gets that command
  // alone, "--version" none; anything else (the help, an unknown word) gets them all, for the
  // full help and the list of commands.
  const std::string first = argc > 1 ? argv[1] : "";
  const Command* named = nullptr;
  for (const Command& command : kCommands) {
    if (first == command.name) named = &command;
  }
  if (first != "--version") {
    for (const Command& command : kCommands) {
      if (named == nullptr || named == &command) command.add(app);
    }
  }
  // Set after the commands are added, which would otherwise inherit it.
  app.footer(HelpText({
      Fault("IDS_CLI_FOOT_TOOL_UNITS"), Fault("IDS_CLI_FOOT_TOOL_STATUS"),
      Fault("IDS_CLI_FOOT_TOOL_COMMAND_HELP"),
      Fault("IDS_CLI_FOOT_TOOL_DEMO",
            {Fault(orv::kWindowsBuild ? "IDS_CLI_FOOT_TOOL_GUIDE" : "IDS_CLI_FOOT_TOOL_MAN")})}));

  int status = 2;
  std::string error;
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // The help's headings come from the language table, read only when help is shown.
    orvcali::UseToolLanguageInHelp(&app);
    status = app.exit(e);
    return orvcali::FlushStdout(&error) ? status : orvcali::Fail(1, error);
  } catch (const CLI::CallForAllHelp&) {
    orvcali::UseToolLanguageInHelp(&app);
    PrintAllHelp(&app, "");
    return orvcali::FlushStdout(&error) ? 0 : orvcali::Fail(1, error);
  } catch (const CLI::CallForVersion& e) {
    status = app.exit(e);
    return orvcali::FlushStdout(&error) ? status : orvcali::Fail(1, error);
  } catch (const CLI::ParseError& e) {
    orvcali::SetCommandName(NameOf(Chosen(&app), &app));
    // A misspelt option shows as a missing one too: the word typed is the better clue.
    for (const std::string& word : app.remaining(true)) {
      if (word != "--" && IsOption(word))
        return orvcali::Fail(2, orvcali::ToolText("IDS_CLI_UNKNOWN_OPTION", {word}));
    }
    orvcali::Fail(2, orvcali::UsageErrorText(e));
    std::string help = "orvcali " + orvcali::CommandName();
    while (!help.empty() && help.back() == ' ') help.pop_back();
    std::fprintf(stderr, "%s\n", orvcali::ToolText("IDS_CLI_RUN_HELP", {help}).c_str());
    return 2;
  }
  CLI::App* chosen = Chosen(&app);
  orvcali::SetCommandName(NameOf(chosen, &app));
  std::vector<std::string> extra = app.remaining(true);
  // "--" ends the options (what follows is taken as arguments); it is no argument itself.
  std::erase(extra, std::string("--"));
  for (const std::string& word : extra) {
    if (IsOption(word))
      return orvcali::Fail(2, orvcali::ToolText("IDS_CLI_UNKNOWN_OPTION", {word}));
  }
  const orvcali::CommandRun* run = orvcali::RunOf(chosen);
  if (run == nullptr) {
    // The tool itself, or a group such as "sim", without a command.
    if (!extra.empty()) {
      return orvcali::Fail(
          2, orvcali::ToolText("IDS_CLI_UNKNOWN_COMMAND", {extra.front(), CommandList(chosen)}));
    }
    orvcali::UseToolLanguageInHelp(&app);
    std::cerr << chosen->help();
    return 2;
  }
  if (!extra.empty())
    return orvcali::Fail(2, orvcali::ToolText("IDS_CLI_UNEXPECTED_ARGUMENT", {extra.front()}));
  status = (*run)();
  // A command that failed has said why (a failed write to standard output among them).
  if (!orvcali::FlushStdout(&error) && status == 0) return orvcali::Fail(1, error);
  return status;
}
