// The C interface's checks of its arguments, each false with *error naming the argument, and
// the texts its messages show numbers and names in.
#pragma once

#include <string>

namespace orvcali_c {

// A UTF-8 path argument, not NULL and not empty, as a wide path (orv::DecodePath: on Windows
// UTF-16, elsewhere every byte of a name kept).
bool PathArgument(const char* what, const char* path, std::wstring* wide, std::string* error);
// A size in mm, finite, within [min, max].
bool SizeArgument(const char* what, double value, double min, double max, std::string* error);

// A path as messages show it: UTF-8, a byte of no character shown as '?'.
std::string PathText(const std::wstring& path);
// "(x, y)" with the shortest digits that give each number back.
std::string PairText(double x, double y);

}  // namespace orvcali_c
