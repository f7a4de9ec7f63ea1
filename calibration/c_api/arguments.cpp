/*
 * Turns a caller's path and size into checked values, or into a message that names the argument
 * and, for a size, the value and its bounds.
 */
#include "calibration/c_api/arguments.h"

#include <charconv>
#include <cmath>

#include "platform/text_codec.h"

namespace orvcali_c {
namespace {

std::string NumberText(double v) {
  char buf[64];
  // Without a precision to_chars writes the shortest digits that read back as the same double,
  // whatever the locale; it adds no terminator, so the end comes from r.ptr.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

bool PathArgument(const char* what, const char* path, std::wstring* wide, std::string* error) {
  if (path == nullptr) {
    *error = std::string(what) + " is NULL";
    return false;
  }
  if (*path == '\0') {
    *error = std::string(what) + " is empty";
    return false;
  }
  *wide = orv::DecodePath(path);
  return true;
}

bool SizeArgument(const char* what, double value, double min, double max, std::string* error) {
  if (std::isfinite(value) && value >= min && value <= max) return true;
  *error = std::string(what) + " is " + NumberText(value) + ", expected " + NumberText(min) +
           " to " + NumberText(max) + " mm";
  return false;
}

std::string PathText(const std::wstring& path) { return orv::ToUtf8(path); }

std::string PairText(double x, double y) {
  return "(" + NumberText(x) + ", " + NumberText(y) + ")";
}

}  // namespace orvcali_c
