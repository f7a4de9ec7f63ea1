#include "apps/orvcali/cli_text.h"

#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

#include "dialogs/common/lang_texts.h"
#include "hostapi/lang.h"
#include "platform/fault.h"
#include "platform/process.h"
#include "platform/text_codec.h"

namespace orvcali {

std::string LocalUnits(std::string text) {
  static constexpr std::string_view kMicrometre = "\u00b5m";
  const std::string_view unit = orv::MicrometreUnit();
  if (unit == kMicrometre) return text;
  // The search goes on behind the inserted unit, so a replacement is not scanned again.
  for (size_t at = text.find(kMicrometre); at != std::string::npos;
       at = text.find(kMicrometre, at + unit.size())) {
    text.replace(at, kMicrometre.size(), unit);
  }
  return text;
}

namespace {

// The help texts given so far, by the key of their first line (HelpText's description).
std::map<std::string, std::vector<orv::Fault>>& HelpTexts() {
  static std::map<std::string, std::vector<orv::Fault>> texts;
  return texts;
}

}  // namespace

std::string HelpText(orv::Fault line) {
  return HelpText(std::vector<orv::Fault>{std::move(line)});
}

std::string HelpText(std::vector<orv::Fault> lines) {
  // The first line's key, made unique: a key may serve several options with other arguments.
  std::string token = lines.front().code;
  for (int n = 2; HelpTexts().count(token) != 0; ++n) token = lines.front().code + "~" + std::to_string(n);
  HelpTexts()[token] = std::move(lines);
  return token;
}

std::string HelpWords(const std::string& description, const orv::FaultTable& table) {
  const auto it = HelpTexts().find(description);
  if (it == HelpTexts().end()) return description;
  std::string text;
  for (const orv::Fault& line : it->second)
    text += (text.empty() ? "" : "\n") + orv::Words(line, table);
  return text;
}

size_t Columns(const std::string& text) {
  size_t columns = 0;
  for (wchar_t c : orv::FromUtf8(text)) {
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6);
    columns += wide ? 2 : 1;
  }
  return columns;
}

std::string Padded(const std::string& text, size_t width, bool align_right) {
  const size_t columns = Columns(text);
  const std::string blanks(columns < width ? width - columns : 0, ' ');
  return align_right ? blanks + text : text + blanks;
}

namespace {

// The process's language table, read on the first text the tool says; a table that is not the
// chosen language's own (en.lng missing or unreadable: the built-in English stands in) is said
// once, then.
CLang* ToolTable() {
  static CLang* const table = [] {
    CLang* lang = CLang::Instance();
    if (lang->Problem()) {
      const std::string line =
          "orvcali: " +
          orv::FillArgs(orv::ToUtf8(lang->GetString(L"IDS_CLI_WARNING").str()),
                        {orv::Words(lang->Problem(), orv::LangTextUtf8)}) +
          "\n";
      std::fwrite(line.data(), 1, line.size(), stderr);
    }
    return lang;
  }();
  return table;
}

}  // namespace

void SayLanguageTableProblem() {
  ToolTable();
}

std::string ToolText(const char* key, std::initializer_list<std::string> args) {
  return orv::FillArgs(orv::ToUtf8(ToolTable()->GetString(orv::FromUtf8(key)).str()), args);
}

}  // namespace orvcali
