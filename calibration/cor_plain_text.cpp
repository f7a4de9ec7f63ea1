#include "calibration/cor_plain_text.h"

#include <array>
#include <set>

namespace orv {

namespace {

// The profile functions return at most this many characters of a value.
constexpr size_t kMaxValue = 255;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

// Whether bytes hold nothing but printable ASCII and tabs, and CRs and LFs only as CR LF pairs:
// then no line has a byte fault.
bool OnlyTextBytes(std::string_view bytes) {
  // 1 for a byte a line may hold, 0 for CR, LF and any other.
  static const auto kLineByte = [] {
    std::array<unsigned char, 256> t{};
    for (int u = 0x20; u < 0x7F; ++u) t[u] = 1;
    t['\t'] = 1;
    return t;
  }();
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    unsigned char all = 1;
    size_t run = i;
    // A run of line bytes, four at a time.
    for (; run + 4 <= n; run += 4) {
      all = kLineByte[static_cast<unsigned char>(bytes[run])] &
            kLineByte[static_cast<unsigned char>(bytes[run + 1])] &
            kLineByte[static_cast<unsigned char>(bytes[run + 2])] &
            kLineByte[static_cast<unsigned char>(bytes[run + 3])];
      if (!all) break;
    }
    while (run < n && kLineByte[static_cast<unsigned char>(bytes[run])]) ++run;
    if (run == n) return true;
    // The byte that ended the run must begin a CR LF.
    if (bytes[run] != '\r' || run + 1 == n || bytes[run + 1] != '\n') return false;
    i = run + 2;
  }
  return true;
}

// The problem of one line (without its CR LF), or none; *section is the header's name when the
// line is a header. text_bytes: the whole text passed OnlyTextBytes, so its bytes are sound.
orv::Fault LineProblem(std::string_view line, bool under_header, bool text_bytes,
                       std::string* section) {
  using orv::Fault;
  if (!text_bytes) {
    for (char c : line) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (c == '\r' || c == '\n') return Fault("IDS_COR_PLAIN_LINE_END");
      if ((u < 0x20 && c != '\t') || u >= 0x7F) return Fault("IDS_COR_PLAIN_BYTE");
    }
  }
  const std::string_view text = Trimmed(line);
  if (text.empty()) return Fault();
  // The tables' texts cannot hold '=': it is an argument.
  if (text.front() == '[') {
    if (text.back() != ']') return Fault("IDS_COR_PLAIN_HEADER");
    const std::string_view name = text.substr(1, text.size() - 2);
    if (name.empty()) return Fault("IDS_COR_PLAIN_NO_NAME");
    if (name != Trimmed(name)) return Fault("IDS_COR_PLAIN_BLANKS");
    if (name.find_first_of("[]=") != std::string_view::npos)
      return Fault("IDS_COR_PLAIN_NAME_MARKS", {"="});
    *section = std::string(name);
    return Fault();
  }
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) return Fault();  // no key: both readers pass over it
  const std::string_view key = Trimmed(text.substr(0, eq));
  const std::string_view value = Trimmed(text.substr(eq + 1));
  if (key.empty()) return Fault("IDS_COR_PLAIN_NO_KEY");
  const auto name = [key] { return std::string(key); };  // for a message only
  if (!under_header) return Fault("IDS_COR_PLAIN_KEY_FIRST", {name()});
  if (value.find('=') != std::string_view::npos)
    return Fault("IDS_COR_PLAIN_SECOND_EQUALS", {name(), "="});
  if (value.size() > kMaxValue) return Fault("IDS_COR_PLAIN_LONG", {name()});
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return Fault("IDS_COR_PLAIN_QUOTES", {name()});
  }
  return Fault();
}

}  // namespace

orv::Fault PlainCorTextProblem(std::string_view bytes, size_t* line_number) {
  std::set<std::string> sections;  // lower-cased names met so far
  const bool text_bytes = OnlyTextBytes(bytes);
  size_t number = 0;
  while (!bytes.empty()) {
    ++number;
    const size_t end = bytes.find("\r\n");
    const std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 2);
    std::string section;
    orv::Fault problem = LineProblem(line, !sections.empty(), text_bytes, &section);
    if (!problem && !section.empty() && !sections.insert(Lower(section)).second)
      problem = orv::Fault("IDS_COR_PLAIN_SECTION_TWICE", {section});
    if (problem) {
      if (line_number != nullptr) *line_number = number;
      return problem;
    }
  }
  return orv::Fault();
}

}  // namespace orv
