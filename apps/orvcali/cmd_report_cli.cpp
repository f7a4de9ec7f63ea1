// "report" on the tool's parser. Its drawing (cmd_report.cpp, with "sim verify --report") is a
// library of its own that links Cairo, loaded when a picture is drawn (tool_library.h), so that
// the other commands start without Cairo and the libraries it brings.
#include <memory>
#include <string>

#include "apps/orvcali/cli_args.h"
#include "apps/orvcali/cli_text.h"
#include "apps/orvcali/commands.h"
#include "pictures/picture_format.h"

namespace orvcali {

bool CheckReportName(const std::string& option, const std::string& name, std::string* error) {
  if (orv::pictures::FormatOfPath(AbsolutePath(name))) return true;
  *error = ToolText("IDS_CLI_PICTURE_NAME", {option, name});
  return false;
}

void AddReportCommand(CLI::App& app) {
  CLI::App* sub = app.add_subcommand("report", HelpText(orv::Fault("IDS_CLI_CMD_REPORT")));
  auto opt = std::make_shared<ReportOptions>();
  sub->add_option("FILE", opt->cor_file, HelpText(orv::Fault("IDS_CLI_OPT_REPORT_FILE")))
      ->type_name("")
      ->required();
  sub->add_option("--measured", opt->measured_file,
                  HelpText(orv::Fault("IDS_CLI_OPT_REPORT_MEASURED")))
      ->type_name("MEASURED.txt");
  sub->add_option("--scale-um", opt->scale_um, HelpText(orv::Fault("IDS_CLI_OPT_REPORT_SCALE")))
      ->type_name("UM")
      ->check(DecimalNumber("IDS_CLI_VALUE_SIZE_UM", "µm"))
      ->each([opt](const std::string&) { opt->scale_given = true; });
  AddOutputOption(sub, &opt->output, orv::Fault("IDS_CLI_OPT_REPORT_OUTPUT"))
      ->required()
      ->type_name("OUT.svg|OUT.png");
  AddQuietOption(sub);
  SetRun(sub, [opt] { return CallReport(*opt); });
}

}  // namespace orvcali
