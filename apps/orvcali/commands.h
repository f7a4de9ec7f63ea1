// The commands of the orvcali tool. Each lives in its own cmd_<name>.cpp and registers itself on
// the tool's CLI::App with one function declared here, which main.cpp calls:
//
//   void AddFooCommand(CLI::App& app) {
//     CLI::App* sub = app.add_subcommand("foo", "what it does, in one line");
//     auto opt = std::make_shared<FooOptions>();          // the parsed values live here
//     AddOutputOption(sub, &opt->out, "the FILE written");  // shared names: cli_args.h
//     sub->add_option("--size", opt->size, "what it is, in mm")->type_name("MM");
//     SetRun(sub, [opt] { return RunFoo(*opt); });        // runs after parsing
//   }
//
// A command's run returns the exit status: 0 ok, 1 the work failed, 2 bad usage or bad input.
// It reports with Fail(status, "FILE: what went wrong") (printed as "orvcali: foo: ..."), reads
// and writes files through cli_io.h ("-" for standard input/output, checked writes, only regular
// files read, an output that is no input), and gives units (mm, um, galvo units) in every
// option's help. main.cpp handles --help, --version, unknown commands and options, and checks
// that standard output got everything when the run ends.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "apps/orvcali/sim_lab.h"

namespace orvcali {

void AddInfoCommand(CLI::App& app);
void AddFitCommand(CLI::App& app);
void AddMapCommand(CLI::App& app);
void AddSimCommand(CLI::App& app);  // "sim measure" and "sim verify"
void AddDemoCommand(CLI::App& app);
void AddReportCommand(CLI::App& app);  // cmd_report.cpp

// orvcali report FILE.cor [--measured MEASURED.txt] [--scale-um UM] -o OUT.svg|OUT.png
struct ReportOptions {
  std::string cor_file;
  std::string measured_file;  // empty: the fit's residuals of the file's own stack
  std::string output;         // .svg or .png
  double scale_um = 0.0;      // top of the colour scale; 0: from the data
  bool scale_given = false;
};
int RunReport(const ReportOptions& options);

// The picture of a verification run (sim verify --report): the landing errors of the dense grid
// over the field, in the format of output's extension. scale_um: the colour scale's top (0: from
// the data), so that runs compare on one scale.
// Whether name (the picture option's value) names a picture this build can write; false with
// *error saying why (a wrong extension, or no pictures in this build).
bool CheckReportName(const std::string& option, const std::string& name, std::string* error);
int WriteVerifyReport(const std::string& cor_file, const std::string& output, double area,
                      double field, uint64_t seed, double scale_um, const ErrorStats& stats,
                      const std::vector<LandedPoint>& points);

// The same two, run by the pictures library (cmd_report.cpp) that the tool loads on the first
// call (tool_library.h): the status of the run, or 1 when the library cannot be loaded.
struct VerifyReportCall {
  std::string cor_file, output;
  double area = 0, field = 0;
  uint64_t seed = 0;
  double scale_um = 0;
  const ErrorStats* stats = nullptr;
  const std::vector<LandedPoint>* points = nullptr;
};
int CallReport(const ReportOptions& options);
int CallVerifyReport(const VerifyReportCall& call);

}  // namespace orvcali
