// Command-line options of the orvcali commands: "--name value" options, "--flag" switches and
// positional arguments, plus the number and path conversions every command needs. A failure is
// reported on standard error by the caller and ends the command with status 2.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvcali {

struct Args {
  std::map<std::string, std::string> options;
  std::set<std::string> flags;
  std::vector<std::string> positional;

  bool Has(const std::string& name) const { return options.count(name) != 0; }
  std::string Get(const std::string& name, const std::string& def = "") const;
};

// Splits argv by the known option names ("-o" counts as an option with a value). Returns false,
// with a message in *error, on an unknown option or an option without its value.
bool ParseArgs(int argc, char** argv, const std::set<std::string>& valued,
               const std::set<std::string>& switches, Args* args, std::string* error);

// The whole text is a finite decimal number.
std::optional<double> ParseNumber(const std::string& text);
std::optional<long> ParseInteger(const std::string& text);

// Reads option name as a number; false with a message naming the option when it is missing
// (and required) or not a number, or outside [min, max].
bool NumberOption(const Args& args, const std::string& name, bool required, double min, double max,
                  double* value, std::string* error);

// The path made absolute against the working directory, as the module's stores expect.
std::wstring AbsolutePath(const std::string& path);

// Prints "orvcali: " + message to standard error and returns status.
int Fail(int status, const std::string& message);

}  // namespace orvcali
