// The picture formats and how a file name chooses one. Apart from the drawing so that a program
// can check an output's name before a long run without linking Cairo. Any thread.
#pragma once

#include <optional>
#include <string>

namespace orv::pictures {

enum class PictureFormat { kPng, kSvg };

// The format named by the path's extension (".png", ".svg", any case); none for another.
std::optional<PictureFormat> FormatOfPath(const std::wstring& path);

}  // namespace orv::pictures
