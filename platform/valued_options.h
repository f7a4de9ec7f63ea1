// The command line of our small programs (the host, the gallery): besides --help and --version
// (QuestionOf, process.h), options that each take one value, written "--name VALUE" or
// "--name=VALUE". The tool's larger command line has a parser of its own. Values; any thread.
#pragma once

#include <string>
#include <vector>

#include "platform/platform_api.h"

namespace orv {

struct ValuedOption {
  const char* name;   // without the leading "--"
  const char* value;  // the value's name in the help ("DIR")
  const char* help;
};

// "  --name <VALUE>" padded to column, then the help, a line for each option.
ORV_PLATFORM_API void PrintValuedOptions(const std::vector<ValuedOption>& options, int column);

// Reads args (the program's name first) into values, one for each option in the table's order
// ("" for one not given). Returns "" when they read, else the usage problem: "unknown option
// --x", "unexpected argument x", "missing value after --x", "--x needs a value".
ORV_PLATFORM_API std::string ReadValuedOptions(const std::vector<std::string>& args,
                                               const std::vector<ValuedOption>& options,
                                               std::vector<std::string>* values);

}  // namespace orv
