// The picture commands of a build without Cairo (a Windows build without scripts/cross/):
// "report" and "sim verify --report" are there, so that scripts get a clear answer, and say that
// pictures are not in this build.
#include <memory>
#include <string>
#include <vector>

#include "apps/orvcali/cli_args.h"
#include "apps/orvcali/commands.h"

namespace orvcali {
namespace {

constexpr const char* kNoPictures = "pictures are not in this build (it has no Cairo)";

}  // namespace

bool CheckReportName(const std::string& option, const std::string& name, std::string* error) {
  *error = option + " " + name + ": " + kNoPictures;
  return false;
}

int WriteVerifyReport(const std::string&, const std::string& output, double, double, uint64_t,
                      double, const ErrorStats&, const std::vector<LandedPoint>&) {
  return Fail(1, "--report " + output + ": " + kNoPictures);
}

void AddReportCommand(CLI::App& app) {
  CLI::App* sub = app.add_subcommand("report", HelpText(orv::Fault("IDS_CLI_CMD_REPORT_NONE")));
  // The options of the real command, taken and not used (no variable: CLI11 keeps the values
  // itself), so that the answer is the one below.
  sub->add_option("FILE", CLI::callback_t{}, HelpText(orv::Fault("IDS_CLI_OPT_REPORT_NONE_FILE")));
  for (const char* name : {"--measured", "--scale-um", "-o,--output"})
    sub->add_option(name, CLI::callback_t{}, HelpText(orv::Fault("IDS_CLI_NOT_IN_BUILD")));
  SetRun(sub, [] { return Fail(1, kNoPictures); });
}

}  // namespace orvcali
