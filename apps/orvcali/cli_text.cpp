#include "apps/orvcali/cli_text.h"

#include <string_view>
#include <vector>

#include "hostapi/lang.h"
#include "platform/fault.h"
#include "platform/process.h"
#include "platform/text_codec.h"

namespace orvcali {

std::string LocalUnits(std::string text) {
  static constexpr std::string_view kMicrometre = "\u00b5m";
  const std::string_view unit = orv::MicrometreUnit();
  if (unit == kMicrometre) return text;
  for (size_t at = text.find(kMicrometre); at != std::string::npos;
       at = text.find(kMicrometre, at + unit.size())) {
    text.replace(at, kMicrometre.size(), unit);
  }
  return text;
}

std::string Padded(const std::string& text, size_t width, bool align_right) {
  size_t columns = 0;
  for (wchar_t c : orv::FromUtf8(text)) {
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6);
    columns += wide ? 2 : 1;
  }
  const std::string blanks(columns < width ? width - columns : 0, ' ');
  return align_right ? blanks + text : text + blanks;
}

std::string ToolText(const char* key, std::initializer_list<std::string> args) {
  return orv::FillArgs(orv::ToUtf8(CLang::Instance()->GetString(orv::FromUtf8(key)).str()), args);
}

}  // namespace orvcali
