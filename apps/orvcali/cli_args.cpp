#include "apps/orvcali/cli_args.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/text_codec.h"

namespace orvcali {

std::string Args::Get(const std::string& name, const std::string& def) const {
  auto it = options.find(name);
  return it == options.end() ? def : it->second;
}

bool ParseArgs(int argc, char** argv, const std::set<std::string>& valued,
               const std::set<std::string>& switches, Args* args, std::string* error) {
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.size() > 1 && arg[0] == '-' && !ParseNumber(arg)) {
      if (switches.count(arg) != 0) {
        args->flags.insert(arg);
      } else if (valued.count(arg) != 0) {
        if (i + 1 >= argc) {
          *error = "option " + arg + " needs a value";
          return false;
        }
        args->options[arg] = argv[++i];
      } else {
        *error = "unknown option " + arg;
        return false;
      }
    } else {
      args->positional.push_back(arg);
    }
  }
  return true;
}

std::optional<double> ParseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) {
    return std::nullopt;
  }
  return v;
}

std::optional<long> ParseInteger(const std::string& text) {
  if (text.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end != text.c_str() + text.size() || errno == ERANGE) return std::nullopt;
  return v;
}

bool NumberOption(const Args& args, const std::string& name, bool required, double min, double max,
                  double* value, std::string* error) {
  if (!args.Has(name)) {
    if (required) *error = "missing option " + name;
    return !required;
  }
  const std::optional<double> v = ParseNumber(args.Get(name));
  if (!v || *v < min || *v > max) {
    char range[96];
    std::snprintf(range, sizeof range, "a number from %g to %g", min, max);
    *error = "option " + name + " '" + args.Get(name) + "': expected " + range;
    return false;
  }
  *value = *v;
  return true;
}

std::wstring AbsolutePath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  return orv::FromUtf8((ec ? std::filesystem::path(path) : p).lexically_normal().string());
}

int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "orvcali: %s\n", message.c_str());
  return status;
}

}  // namespace orvcali
