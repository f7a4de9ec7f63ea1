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
  CLI::App* sub = app.add_subcommand(
      "report",
      "draw a correction file: the correction's size over the field as a heat map (µm), the "
      "fit's residual per point as magnified vectors, flagged points ringed; or, with "
      "--measured, the errors of marks made through the file");
  auto opt = std::make_shared<ReportOptions>();
  sub->add_option("FILE", opt->cor_file, "the correction file (.cor) to draw")
      ->type_name("")
      ->required();
  sub->add_option("--measured", opt->measured_file,
                  "measured values (import format, mm) of the stack in use's grid marked "
                  "through FILE; '-' reads standard input")
      ->type_name("MEASURED.txt");
  sub->add_option("--scale-um", opt->scale_um,
                  "top of the colour scale in µm (default: from the data); give two pictures "
                  "the same value to compare them")
      ->type_name("UM")
      ->check(DecimalNumber("IDS_CLI_VALUE_SIZE_UM", "µm"))
      ->each([opt](const std::string&) { opt->scale_given = true; });
  AddOutputOption(sub, &opt->output,
                  "the picture written, SVG or PNG by its extension (SVG for '-')")
      ->required()
      ->type_name("OUT.svg|OUT.png");
  AddQuietOption(sub);
  SetRun(sub, [opt] { return CallReport(*opt); });
}

}  // namespace orvcali
