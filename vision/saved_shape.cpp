#include "vision/saved_shape.h"

namespace orv::vision {

std::string SavedShapeProblem(const std::string& bytes, const std::vector<std::string>& keys) {
  if (bytes.size() > kMaxSavedFileBytes) return "larger than 64 KB";
  if (bytes.rfind("%YAML", 0) != 0) return "no %YAML header";
  if (bytes.back() != '\n') return "cut short: the last line has no end";
  // Flat: lists and maps at most one level deep, and no line indented deeper than a matrix's
  // fields (three spaces) or a wrapped data list (a few more).
  int depth = 0;
  size_t indent = 0;
  bool line_start = true;
  for (char c : bytes) {
    if (c == '\n') {
      line_start = true;
      indent = 0;
      continue;
    }
    if (line_start && c == ' ') {
      if (++indent > 8) return "nested deeper than a saved file is";
      continue;
    }
    line_start = false;
    if (c == '[' || c == '{') {
      if (++depth > 1) return "nested deeper than a saved file is";
    } else if (c == ']' || c == '}') {
      if (--depth < 0) return "unbalanced brackets";
    } else if (c == '\0' || c == '\t') {
      return "not text of a saved file";
    }
  }
  if (depth != 0) return "cut short: a list is not closed";
  for (const std::string& key : keys) {
    const std::string at_start = "\n" + key + ":";
    if (bytes.find(at_start) == std::string::npos) return "cut short: no " + key;
  }
  return "";
}

}  // namespace orv::vision
