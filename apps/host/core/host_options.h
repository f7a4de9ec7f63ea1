// The host's command line, the same for both hosts:
//   orvcali-host [--help] [--version] [--time-factor F] [--shot OUT.png]
//                [--shot-verification OUT.png] [--shot-manual OUT.png] [--shot-ccd DIR]
// Exit status: 0 success, 1 a screenshot road failed, 2 bad usage.
#pragma once

#include <string>
#include <vector>

namespace orv::host_app {

struct HostOptions {
  double time_factor = 0.0;  // 0: not given
  std::string shot;               // --shot
  std::string shot_verification;  // --shot-verification
  std::string shot_manual;        // --shot-manual
  std::string shot_ccd;           // --shot-ccd, a folder
};

// Whether the arguments (program name first) ask for the help or the version, which need no
// window system.
bool AsksForHelpOrVersion(const std::vector<std::string>& args);
// Parses the arguments (program name first); -1 to go on, else the exit status: 0 after --help
// or --version (printed on standard output), 2 after bad usage (its message on standard error).
int ParseHostOptions(const std::vector<std::string>& args, HostOptions* out);
// Prints a usage problem on standard error; returns 2.
int HostUsage(const std::string& problem);
// The configuration (the correction file in use), the run log and the auto-saves go to the data
// folder: when it cannot take them, a warning on standard error says so at start, rather than
// losing them without a word.
void WarnWhenDataFolderUnwritable();

}  // namespace orv::host_app
