/*
 * Holds the shared command-line state of the tool and the messages it prints to standard error.
 * While the command line is parsed, validators look only at the text of a value, and the Check
 * functions test the converted number afterwards. The work of each subcommand waits in a map until
 * it is looked up and run. The command name and the quiet flag are single values for the whole
 * process, so the name has to be set before a message can carry it.
 */
#include "apps/orvcali/cli_args.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "apps/orvcali/calib_steps.h"
#include "apps/orvcali/cli_text.h"
#include "calibration/number_text.h"
#include "platform/paths.h"
#include "platform/platform_api.h"
#include "platform/text_codec.h"

namespace orvcali {

namespace {

// Keyed by the address of the CLI::App, so an App must stay at the same place between SetRun and
// RunOf. The map is built on the first call, whatever the order of static initialisation.
std::map<const CLI::App*, CommandRun>& Runs() {
  static std::map<const CLI::App*, CommandRun> runs;
  return runs;
}

std::string& Name() {
  static std::string name;
  return name;
}

// A control character, and a byte that is no part of UTF-8 (a file name in another encoding),
// shows as \xNN: the line stays plain UTF-8 text.
std::string Printable(const std::string& text) {
  std::string out;
  // DecodePath gives each byte that is no UTF-8 as U+DC80 + byte (text_codec.h).
  for (const wchar_t c : orv::DecodePath(text)) {
    const uint32_t u = static_cast<uint32_t>(c);
    // A newline inside a message is below 0x20 and prints as \x0A, so one message stays on one
    // line. A unit 0xDCE9 keeps its low byte and prints as \xE9.
    if (u < 0x20 || u == 0x7f || (u >= 0xDC80 && u <= 0xDCFF)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u & 0xFF);
      out += hex;
    } else if (u < 0x80) {
      out += static_cast<char>(u);
    } else {
      out += orv::ToUtf8(std::wstring(1, c));
    }
  }
  return out;
}

void PrintLine(const std::string& text) {
  SayLanguageTableProblem();
  // The newline is added after Printable, which would otherwise turn it into \x0A.
  const std::string line = Printable(LocalUnits(text)) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

CLI::Validator DecimalNumber(const char* what, const std::string& arg) {
  return CLI::Validator(
      [what, arg](std::string& text) -> std::string {
        // CLI11 takes an empty result as accepted and any other text as the error.
        return ParseNumber(text) ? "" : ToolText("IDS_CLI_EXPECTED", {ToolText(what, {arg}), text});
      },
      "");
}

CLI::Validator WholeNumber(const char* what, const std::string& arg) {
  return CLI::Validator(
      [what, arg](std::string& text) -> std::string {
        const size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
        // Nine digits at most keep the value within a 32-bit int: 999999999 is below 2147483647.
        // Empty text and a lone "-" fail, as nothing follows the sign.
        bool digits = text.size() > sign && text.size() - sign <= 9;
        for (size_t i = sign; i < text.size(); ++i)
          digits = digits && text[i] >= '0' && text[i] <= '9';
        return digits ? "" : ToolText("IDS_CLI_EXPECTED", {ToolText(what, {arg}), text});
      },
      "");
}

void SetRun(CLI::App* sub, CommandRun run) {
  // A second call for the same sub replaces its work.
  Runs()[sub] = std::move(run);
}

const CommandRun* RunOf(const CLI::App* app) {
  // Uses find, since operator[] would add an empty entry for an app that has no work.
  auto it = Runs().find(app);
  return it == Runs().end() ? nullptr : &it->second;
}

void SetCommandName(const std::string& name) {
  Name() = name;
}

const std::string& CommandName() {
  return Name();
}

int Fail(int status, const std::string& message) {
  PrintLine("orvcali: " + (Name().empty() ? "" : Name() + ": ") + message);
  return status;
}

void Warn(const std::string& message) {
  PrintLine("orvcali: " + (Name().empty() ? "" : Name() + ": ") + ToolText("IDS_CLI_WARNING", {message}));
}

namespace {
// One flag for all commands. Only Wrote looks at it here; Fail and Warn print regardless.
bool g_quiet = false;
}  // namespace

CLI::Option* AddQuietOption(CLI::App* sub) {
  return sub->add_flag_callback(
      "-q,--quiet", [] { g_quiet = true; }, HelpText(orv::Fault("IDS_CLI_OPT_QUIET")));
}

void SetQuiet(bool quiet) {
  g_quiet = quiet;
}

bool Quiet() {
  return g_quiet;
}

void Wrote(const std::string& what) {
  if (g_quiet) return;
  PrintLine("orvcali: " + CommandName() + ": " + ToolText("IDS_CLI_WROTE", {what}));
}

CLI::Option* AddFieldOption(CLI::App* sub, double* field) {
  // The option keeps a reference to *field, so the variable must outlive the parsing. Only the
  // form of the number is checked here, its range is not.
  return sub
      ->add_option("--field", *field, HelpText(orv::Fault("IDS_CLI_OPT_FIELD")))
      ->type_name("W")
      ->check(DecimalNumber("IDS_CLI_VALUE_SIZE_MM"))
      ->required();
}

CLI::Option* AddAreaOption(CLI::App* sub, double* area) {
  return sub
      ->add_option("--area", *area, HelpText(orv::Fault("IDS_CLI_OPT_AREA")))
      ->type_name("V")
      ->check(DecimalNumber("IDS_CLI_VALUE_SIZE_MM"))
      ->required();
}

// The grid sizes of kOrders' first slots, "3, 5, ..., 65".
static std::string OrderList(int slots = kStackCount) {
  // slots must not exceed the length of kOrders; zero gives an empty list.
  std::string list;
  for (int slot = 0; slot < slots; ++slot) {
    if (slot > 0) list += ", ";
    list += std::to_string(kOrders[slot]);
  }
  return list;
}

CLI::Option* AddPointsOption(CLI::App* sub, int* points) {
  // The value check accepts any whole number of up to nine digits; CheckPoints decides whether it
  // is one of the grid sizes.
  return sub
      ->add_option("--points", *points,
                   HelpText(orv::Fault("IDS_CLI_OPT_POINTS",
                                       {OrderList(kStackCount - 1),
                                        std::to_string(kOrders[kStackCount - 1])})))
      ->type_name("N")
      ->check(WholeNumber("IDS_CLI_VALUE_ONE_OF", OrderList()))
      ->required();
}

CLI::Option* AddSeedOption(CLI::App* sub, uint64_t* seed) {
  return sub
      ->add_option("--seed", *seed, HelpText(orv::Fault("IDS_CLI_OPT_SEED")))
      ->type_name("S")
      ->check(SeedNumber());
}

CLI::Validator SeedNumber() {
  return CLI::Validator(
      [](const std::string& text) -> std::string {
        // Every number of 19 digits fits in uint64_t (9999999999999999999 is below
        // 18446744073709551615), while one of 20 digits might not. A sign is refused.
        bool digits = !text.empty() && text.size() <= 19;
        for (char c : text) digits = digits && c >= '0' && c <= '9';
        return digits ? "" : ToolText("IDS_CLI_EXPECTED", {ToolText("IDS_CLI_VALUE_SEED"), text});
      },
      "");
}

CLI::Option* AddOutputOption(CLI::App* sub, std::string* out, orv::Fault what) {
  // The system's names of standard output are standard output: a file written there and renamed
  // into place would replace the file a shell redirected to (">> results.txt") instead of
  // appending to it. The names of other open files are refused by the write rule.
  auto standard_output = [](std::string& name) {
    if (!orv::kWindowsBuild &&
        (name == "/dev/stdout" || name == "/dev/fd/1" || name == "/proc/self/fd/1"))
      name = "-";
    return std::string();
  };
  // A transform, unlike a check, may change the text, so the variable receives "-" and later code
  // has one name to test for. It never refuses a value.
  return sub->add_option("-o,--output", *out, HelpText(orv::Fault("IDS_CLI_OPT_OUTPUT", {what})))
      ->type_name("FILE")
      ->transform(CLI::Validator(standard_output, ""));
}

bool CheckSize(const char* option, double value, double min, double max, std::string* error) {
  // Both ends are allowed. *error is left alone on success.
  if (std::isfinite(value) && value >= min && value <= max) return true;
  *error = ToolText("IDS_CLI_SIZE_RANGE",
                    {option, Fixed("%g", value), Fixed("%g", min), Fixed("%g", max)});
  return false;
}

bool CheckPoints(int points, std::string* error) {
  if (SlotOfOrder(points) >= 0) return true;
  *error = ToolText("IDS_CLI_POINTS_ONE_OF", {"--points", std::to_string(points), OrderList()});
  return false;
}

std::optional<double> ParseNumber(const std::string& text) {
  return orv::ParseNumberText(std::string_view(text));
}

bool CheckScale(double scale_um, std::string* error) {
  if (std::isfinite(scale_um) && scale_um >= 0.001 && scale_um <= 1e6) return true;
  *error = ToolText("IDS_CLI_SCALE_RANGE",
                    {"--scale-um", Fixed("%g", scale_um), orv::MicrometreUnit()});
  return false;
}

std::wstring AbsolutePath(const std::string& path) {
  // Decoding with DecodePath keeps the bytes of a name that is not UTF-8 as units of their own.
  return orv::AbsolutePath(orv::DecodePath(path));
}

}  // namespace orvcali
