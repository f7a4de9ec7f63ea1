// The sub-commands of the orvcali tool. Each returns the process exit status: 0 success, 1 the
// work failed, 2 bad usage or bad input; errors go to standard error naming the file and line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/orvcali/sim_lab.h"

namespace orvcali {

int CmdInfo(int argc, char** argv);
int CmdFit(int argc, char** argv);
int CmdMap(int argc, char** argv);
int CmdSim(int argc, char** argv);  // "sim measure" and "sim verify"
int CmdDemo(int argc, char** argv);
int CmdReport(int argc, char** argv);

// orvcali report FILE.cor [--measured MEASURED.txt] [--scale-um UM] -o OUT.svg|OUT.png
struct ReportOptions {
  std::string cor_file;
  std::string measured_file;  // empty: the fit's residuals of the file's own stack
  std::string output;         // .svg or .png
  double scale_um = 0.0;      // top of the colour scale; 0: from the data
};
int RunReport(const ReportOptions& options);

// The picture of a verification run (sim verify --report): the landing errors of the dense grid
// over the field, in the format of output's extension.
// scale_um: the colour scale's top (0: from the data), so that runs compare on one scale.
int WriteVerifyReport(const std::string& cor_file, const std::string& output, double area,
                      double field, uint64_t seed, double scale_um, const ErrorStats& stats,
                      const std::vector<LandedPoint>& points);

}  // namespace orvcali
