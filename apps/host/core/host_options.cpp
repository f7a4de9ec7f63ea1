/*
 * Turns the command line into HostOptions or an exit status, and prints the help, version, usage
 * and data folder messages. One table, kOptions, feeds both the printed help and the parser, so an
 * option is described and recognised from the same entry. ParseHostOptions answers help and
 * version first, then reads the valued options by their place in that table, and checks the time
 * factor last.
 */
#include "apps/host/core/host_options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text_codec.h"
#include "platform/valued_options.h"

namespace orv::host_app {

namespace {

// In the order of HostOptions' fields read from them (ParseHostOptions).
const std::vector<orv::ValuedOption> kOptions = {
    {"time-factor", "F",
     "run the simulated laser and the simulated camera's waits F times faster than real time (F "
     "from 0.001 to 1000000)"},
    {"shot", "OUT.png",
     "mark the verification dialog's maximum figure on the default card, write a screenshot of "
     "the window to OUT.png and exit"},
    {"shot-verification", "OUT.png",
     "play the verification dialog's main road with a scripted operator in a temporary data "
     "folder, write the dialog's screenshot after the save to OUT.png and exit"},
    {"shot-manual", "OUT.png",
     "open the manual correction dialog on the default card, write its screenshot to OUT.png "
     "and exit"},
    {"shot-ccd", "DIR",
     "play the CCD wizard's road on the simulated camera with a scripted operator in a temporary "
     "data folder, write a screenshot per stage into DIR and exit"},
};

void PrintHelp() {
  std::printf(
      "Usage: orvcali-host [options]\n"
      "The desktop host of the galvo field-calibration module on a simulated laser: cards, work "
      "surface, interlock and the module's dialogs.\n"
      "Exit status: 0 success, 1 a screenshot road failed, 2 bad usage.\n\nOptions:\n"
      "  -h, --help                   show this help\n"
      "  -v, --version                show the version\n");
  // The descriptions in the two fixed lines above start after 31 characters, the same number as is
  // passed here.
  orv::PrintValuedOptions(kOptions, 31);
  std::printf(
      "\nSettings: ORVCALI_HOME (the data folder), ORVCALI_LANG (zh_CN or en), ORVCALI_CAMERA "
      "(the camera: sim, a device number or a video file).\n");
}

bool IsHelp(const std::string& a) { return orv::QuestionOf(a) == orv::ProgramQuestion::kHelp; }
bool IsVersion(const std::string& a) {
  return orv::QuestionOf(a) == orv::ProgramQuestion::kVersion;
}

}  // namespace

int HostUsage(const std::string& problem) {
  std::fprintf(stderr, "orvcali-host: %s\nRun 'orvcali-host --help' for the options.\n",
               problem.c_str());
  return 2;
}

void WarnWhenDataFolderUnwritable() {
  const std::wstring data_folder = orv::DataFolder();
  // This only warns: nothing is returned, and the start goes on with the folder as it is.
  if (!orv::Fs().FolderWritable(data_folder)) {
    std::fprintf(stderr,
                 "orvcali-host: warning: the data folder %s is no folder this program may write "
                 "(see ORVCALI_HOME); the configuration, the run log and auto-saves are not "
                 "kept\n",
                 orv::ToUtf8(data_folder).c_str());
  }
}

bool AsksForHelpOrVersion(const std::vector<std::string>& args) {
  // Starts at 1 to skip the program name. Every other argument is tested, also one standing where
  // an option's value belongs.
  for (size_t i = 1; i < args.size(); ++i)
    if (IsHelp(args[i]) || IsVersion(args[i])) return true;
  return false;
}

int ParseHostOptions(const std::vector<std::string>& args, HostOptions* out) {
  // A pass of its own before the options are read, so a help or version request wins over bad
  // usage elsewhere on the line. When both are given, the first one is answered.
  for (size_t i = 1; i < args.size(); ++i) {
    if (IsHelp(args[i])) {
      PrintHelp();
      return 0;
    }
    if (IsVersion(args[i])) {
      std::printf("orvcali-host %s\n", ORVCALI_VERSION);
      return 0;
    }
  }
  std::vector<std::string> values;
  const std::string problem = orv::ReadValuedOptions(args, kOptions, &values);
  if (!problem.empty()) return HostUsage(problem);
  // The indices follow the order of kOptions: an entry added in the middle of the table shifts
  // those after it, and these lines must move with it.
  const std::string& time_factor = values[0];
  // The paths are stored before the factor is checked, so *out is already partly filled when a bad
  // factor returns 2.
  out->shot = values[1];
  out->shot_verification = values[2];
  out->shot_manual = values[3];
  out->shot_ccd = values[4];
  // Without a value, time_factor keeps its default of 0.0.
  if (!time_factor.empty()) {
    char* end = nullptr;
    // strtod leaves end at the first character it did not use: "2x" stops at the x and "abc" at
    // its start, and both are refused, while "1e3" is read whole as 1000. The range test is
    // written negated because comparisons with nan are false.
    const double f = std::strtod(time_factor.c_str(), &end);
    // A factor near 0 would stop the simulated laser for ever; inf and nan are no factor.
    if (end == time_factor.c_str() || *end != '\0' || !(f >= 0.001 && f <= 1e6))
      return HostUsage("--time-factor needs a number from 0.001 to 1000000");
    out->time_factor = f;
  }
  return -1;
}

}  // namespace orv::host_app
