/*
 * Turns a fault, a code with arguments, into readable text. Words looks the code up in the table
 * it is given and FillArgs puts the arguments in; EnglishText does so with the built-in English
 * table.
 */
#include "platform/fault.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace orv {

namespace {

struct TableEntry {
  const char* key;
  const char* text;
};

// lang/en.lng, sorted by key.
constexpr TableEntry kEnglish[] = {
#include "platform/english_table.inc"
};

}  // namespace

std::string FillArgs(const std::string& text, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // With the one argument "a", "%1 %2" becomes "a %2": a number without an argument stays as
    // written. Inserted text is not scanned again.
    if (c == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const size_t n = static_cast<size_t>(text[i + 1] - '1');
      if (n < args.size()) {
        out += args[n];
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

std::string Words(const Fault& fault, const FaultTable& table) {
  std::vector<std::string> args;
  args.reserve(fault.args.size());
  // A nested fault is worded first, through the same table.
  for (const FaultArg& a : fault.args) args.push_back(a.fault ? Words(*a.fault, table) : a.text);
  const std::string text = table(fault.code);
  // A code without a text stands in for it.
  return FillArgs(text.empty() ? fault.code : text, args);
}

std::string EnglishTableText(const std::string& code) {
  // The binary search needs kEnglish in strcmp order, or it can miss keys.
  const auto at = std::lower_bound(
      std::begin(kEnglish), std::end(kEnglish), code,
      [](const TableEntry& e, const std::string& key) { return std::strcmp(e.key, key.c_str()) < 0; });
  if (at == std::end(kEnglish) || code != at->key) return "";
  return at->text;
}

std::string EnglishText(const Fault& fault) {
  return Words(fault, EnglishTableText);
}

}  // namespace orv
