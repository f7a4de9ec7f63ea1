/*
 * Prints and parses one table of single-value options; both functions build "--" plus the name
 * from it, so help and parsing agree.
 */
#include "platform/valued_options.h"

#include <cstdio>

namespace orv {

void PrintValuedOptions(const std::vector<ValuedOption>& options, int column) {
  for (const ValuedOption& o : options) {
    const std::string left = std::string("--") + o.name + " <" + o.value + ">";
    // The two leading blanks count towards column; a longer left part is not cut but pushes the
    // help right.
    std::printf("  %-*s%s\n", column - 2, left.c_str(), o.help);
  }
}

std::string ReadValuedOptions(const std::vector<std::string>& args,
                              const std::vector<ValuedOption>& options,
                              std::vector<std::string>* values) {
  // Sized before any return, so even a failed read leaves one entry per option.
  values->assign(options.size(), std::string());
  for (size_t i = 1; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool has_value = false;
    const size_t eq = arg.find('=');
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      has_value = true;
    }
    size_t index = 0;
    while (index < options.size() && arg != std::string("--") + options[index].name) ++index;
    if (index == options.size())
      return arg.rfind("-", 0) == 0 ? "unknown option " + arg : "unexpected argument " + arg;
    if (!has_value) {
      if (i + 1 >= args.size()) return "missing value after " + arg;
      // Taken as it stands, even when it begins with "--".
      value = args[++i];
    }
    // Catches "--shot=" and a separate empty argument alike, so "" in values can only mean not
    // given.
    if (value.empty()) return arg + " needs a value";
    (*values)[index] = value;
  }
  return "";
}

}  // namespace orv
