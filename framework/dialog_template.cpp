// Parser of the dialog template text (see dialog_template.h for the format).
#include "framework/dialog_template.h"

#include <cstdlib>

#include "platform/text_codec.h"

namespace orv::ui {
namespace {

// ParseLine reads this table from keyword to kind, and ControlKindName reads it from kind back to
// keyword.
struct Kind {
  const char* name;
  ControlKind kind;
};
// A new ControlKind needs a row here: without one no CONTROL line can name it and ControlKindName
// returns "?". Names and kinds are unique, so the row order has no effect on either lookup.
constexpr Kind kKinds[] = {
    {"static", ControlKind::kStatic},     {"edit", ControlKind::kEdit},
    {"button", ControlKind::kButton},     {"defbutton", ControlKind::kDefButton},
    {"checkbox", ControlKind::kCheckBox}, {"radio", ControlKind::kRadio},
    {"groupbox", ControlKind::kGroupBox}, {"combo", ControlKind::kCombo},
    {"listview", ControlKind::kListView}, {"grid", ControlKind::kGrid},
    {"picture", ControlKind::kPicture},   {"icon", ControlKind::kIcon},
    {"bitmap", ControlKind::kBitmap},
};

struct Token {
  std::string text;  // unquoted, escapes resolved; for key="value" the whole "key=value"
  // Lets ParseLine insist on quotes around a caption, font face or control text. An empty "" still
  // yields a token, with empty text and this set, so the fields after it keep their positions.
  bool quoted = false;
};

// Splits a line into words and quoted strings. A quoted part may follow "key=" in one word.
bool Tokenize(const std::string& line, std::vector<Token>* out, std::string* error) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // Tested only where a word would start, so a # inside a string or in the middle of a word, as
    // in a#b, is ordinary text.
    if (c == '#') break;  // comment to the end of the line
    Token t;
    // The word ends at the first blank outside quotes. This is how items="a b|c" stays one token,
    // with the text items=a b|c.
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
      if (line[i] == '"') {
        t.quoted = true;
        ++i;
        bool closed = false;
        while (i < line.size()) {
          char q = line[i];
          // Before other characters a backslash is kept as it stands. The i + 1 test keeps the
          // look-ahead inside the line.
          if (q == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
            t.text += line[i + 1];
            i += 2;
          } else if (q == '"') {
            closed = true;
            ++i;
            break;
          } else {
            t.text += q;
            ++i;
          }
        }
        if (!closed) {
          *error = "unterminated string";
          return false;
        }
      } else {
        t.text += line[i++];
      }
    }
    out->push_back(std::move(t));
  }
  return true;
}

// Accepts the string only when strtol consumes the whole of it, so "12x" fails. The empty string
// is refused first, because strtol would return 0 for it with nothing left over. On failure *value
// keeps its old content.
bool ToInt(const std::string& s, int* value) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  // Where long is wider than int, 2147483648 is refused here instead of being cut by the cast. The
  // lower bound is written as a subtraction because 2147483648L does not fit a 32-bit long.
  if (*end != '\0' || v < -2147483647L - 1 || v > 2147483647L) return false;
  *value = static_cast<int>(v);
  return true;
}

std::vector<std::wstring> SplitItems(const std::wstring& s) {
  std::vector<std::wstring> items;
  // An empty list means no items; the loop below would produce one empty item for it.
  if (s.empty()) return items;
  size_t start = 0;
  while (true) {
    size_t bar = s.find(L'|', start);
    // Empty parts are kept: "a||b" gives three items and "a|" gives two, the last one empty.
    items.push_back(s.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
    if (bar == std::wstring::npos) break;
    start = bar + 1;
  }
  return items;
}

bool ApplyFlag(const std::string& flag, ControlTemplate* c, std::string* error) {
  // The first = splits key from value, so later ones belong to the value: items="a=b|c" gives
  // "a=b" and "c". An on/off flag written as hidden=1 also lands in this branch and is refused as
  // an unknown key.
  size_t eq = flag.find('=');
  if (eq != std::string::npos) {
    std::string key = flag.substr(0, eq);
    std::string value = flag.substr(eq + 1);
    if (key == "items") {
      c->items = SplitItems(FromUtf8(value));
    } else if (key == "class") {
      c->class_name = FromUtf8(value);
    } else if (key == "image") {
      if (!ToInt(value, &c->image)) {
        *error = "image=" + value + " is not a resource id";
        return false;
      }
    } else {
      *error = "unknown flag " + key + "=";
      return false;
    }
    return true;
  }
  struct Named {
    const char* name;
    // A pointer to member lets one loop set whichever bool the matching row names.
    bool ControlTemplate::*member;
  };
  static const Named kFlags[] = {
      {"hidden", &ControlTemplate::hidden},       {"disabled", &ControlTemplate::disabled},
      {"readonly", &ControlTemplate::readonly},   {"right", &ControlTemplate::right},
      {"center", &ControlTemplate::center},       {"blackframe", &ControlTemplate::blackframe},
      {"sunken", &ControlTemplate::sunken},       {"notify", &ControlTemplate::notify},
      {"multiline", &ControlTemplate::multiline}, {"number", &ControlTemplate::number},
      {"auto", &ControlTemplate::automatic},      {"tabstop", &ControlTemplate::tabstop},
      {"singlesel", &ControlTemplate::singlesel}, {"overhang", &ControlTemplate::overhang},
  };
  for (const Named& n : kFlags) {
    if (flag == n.name) {
      c->*n.member = true;
      return true;
    }
  }
  *error = "unknown flag " + flag;
  return false;
}

// Applies one line to d. It needs at least one token, and have_dialog carries the state from line
// to line. On failure d may be partly filled, so the caller must drop it.
bool ParseLine(const std::vector<Token>& t, DialogTemplate* d, bool* have_dialog, int line_no,
               std::string* error) {
  const std::string& word = t[0].text;
  if (word == "DIALOG") {
    if (*have_dialog) {
      *error = "a second DIALOG line";
      return false;
    }
    // The count is tested first, since the rest of the condition indexes up to t[4].
    if (t.size() != 5 || !t[2].quoted || !ToInt(t[1].text, &d->id) ||
        !ToInt(t[3].text, &d->width) || !ToInt(t[4].text, &d->height)) {
      *error = "expected DIALOG <id> \"<caption>\" <width> <height>";
      return false;
    }
    if (d->width <= 0 || d->height <= 0) {
      *error = "the dialog's width and height must be positive";
      return false;
    }
    d->caption = FromUtf8(t[2].text);
    *have_dialog = true;
    return true;
  }
  if (!*have_dialog) {
    *error = word + " before the DIALOG line";
    return false;
  }
  if (word == "FONT") {
    if (t.size() != 3 || !t[2].quoted || !ToInt(t[1].text, &d->font_points) ||
        d->font_points <= 0) {
      *error = "expected FONT <points> \"<face>\"";
      return false;
    }
    d->font_face = FromUtf8(t[2].text);
    return true;
  }
  if (word == "STYLE") {
    // Styles add up: a second STYLE line adds its words and clears none of the earlier ones.
    for (size_t i = 1; i < t.size(); ++i) {
      const std::string& s = t[i].text;
      if (s == "modal")
        d->modal = true;
      else if (s == "caption")
        d->caption_bar = true;
      else if (s == "sysmenu")
        d->sysmenu = true;
      else if (s == "child")
        d->child = true;
      else if (s == "border")
        d->border = true;
      else if (s == "resizable")
        d->resizable = true;
      else if (s == "sysmodal")
        d->sysmodal = true;
      else {
        *error = "unknown style " + s;
        return false;
      }
    }
    return true;
  }
  if (word == "CONTROL") {
    ControlTemplate c;
    c.line = line_no;
    // Eight tokens come before the flags: the keyword, kind, id, text and four rectangle numbers.
    // The code below relies on this when it reads up to t[7].
    if (t.size() < 8 || !t[3].quoted) {
      *error = "expected CONTROL <kind> <id> \"<text>\" <x> <y> <w> <h> [flags...]";
      return false;
    }
    bool known = false;
    for (const Kind& k : kKinds) {
      if (t[1].text == k.name) {
        c.kind = k.kind;
        known = true;
      }
    }
    if (!known) {
      *error = "unknown control kind " + t[1].text;
      return false;
    }
    if (!ToInt(t[2].text, &c.id) || !ToInt(t[4].text, &c.x) || !ToInt(t[5].text, &c.y) ||
        !ToInt(t[6].text, &c.w) || !ToInt(t[7].text, &c.h)) {
      *error = "the control's id and rectangle must be whole numbers";
      return false;
    }
    // Zero sizes pass, and so do a negative x or y and an id of -1, which labels without an id of
    // their own use.
    if (c.w < 0 || c.h < 0) {
      *error = "the control's width and height must not be negative";
      return false;
    }
    c.text = FromUtf8(t[3].text);
    for (size_t i = 8; i < t.size(); ++i) {
      if (!ApplyFlag(t[i].text, &c, error)) return false;
    }
    d->controls.push_back(std::move(c));
    return true;
  }
  *error = "unknown keyword " + word;
  return false;
}

}  // namespace

const char* ControlKindName(ControlKind kind) {
  for (const Kind& k : kKinds) {
    if (k.kind == kind) return k.name;
  }
  return "?";
}

bool ControlTemplate::TakesTabStop() const {
  // An explicit tabstop wins for every kind. It is the only way for a radio button, which the list
  // below leaves out.
  if (tabstop) return true;
  switch (kind) {
    case ControlKind::kEdit:
    case ControlKind::kButton:
    case ControlKind::kDefButton:
    case ControlKind::kCheckBox:
    case ControlKind::kCombo:
    case ControlKind::kListView:
    case ControlKind::kGrid:
      return true;
    default:
      return false;
  }
}

// The pointer leads into controls, so it is valid only while that vector is unchanged and the
// template lives. Ids may repeat: Find(-1) gives the first unnamed control.
const ControlTemplate* DialogTemplate::Find(int control_id) const {
  for (const ControlTemplate& c : controls) {
    if (c.id == control_id) return &c;
  }
  return nullptr;
}

std::optional<DialogTemplate> LoadDialogTemplate(const std::string& utf8_text, std::string* error) {
  DialogTemplate d;
  bool have_dialog = false;
  size_t pos = 0;
  int line_no = 0;
  // Filled in by the helpers without a null check; it is copied to the caller's error only when
  // that is given.
  std::string problem;
  std::string text = utf8_text;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // byte-order mark
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    ++line_no;
    std::vector<Token> tokens;
    bool ok = Tokenize(line, &tokens, &problem) &&
              (tokens.empty() || ParseLine(tokens, &d, &have_dialog, line_no, &problem));
    if (!ok) {
      if (error) *error = "line " + std::to_string(line_no) + ": " + problem;
      return std::nullopt;
    }
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  if (!have_dialog) {
    if (error) *error = "line " + std::to_string(line_no) + ": no DIALOG line";
    return std::nullopt;
  }
  return d;
}

}  // namespace orv::ui
