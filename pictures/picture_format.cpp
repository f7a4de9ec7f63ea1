/*
 * Chooses a picture format from the text after the last dot in a path's final component, looking
 * at the string alone and not at the disk.
 */
#include "pictures/picture_format.h"

#include <cwctype>

namespace orv::pictures {

std::optional<PictureFormat> FormatOfPath(const std::wstring& path) {
  const size_t dot = path.rfind(L'.');
  const size_t slash = path.rfind(L'/');
  // A dot before the last slash belongs to a folder name, so "dir.svg/picture" has no extension.
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
  std::wstring ext = path.substr(dot + 1);
  for (wchar_t& c : ext) c = static_cast<wchar_t>(std::towlower(c));
  if (ext == L"png") return PictureFormat::kPng;
  if (ext == L"svg") return PictureFormat::kSvg;
  return {};
}

}  // namespace orv::pictures
