#include "calibration/ini_file.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <type_traits>

#include "calibration/number_text.h"
#include "platform/debug_sink.h"
#include "platform/files.h"
#include "platform/numconv.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text_codec.h"
#include "platform/write_rule.h"

namespace {

constexpr int64_t kLockWaitMs = 5000;

// The host's own parameter files are rewritten by the host alone.
const wchar_t* const kNoSaveOnDestroy[] = {L"config/KmtCustom.cfg", L"config/LmcPar.cfg",
                                           L"config/DlgPar.cfg"};

// The text helpers work on the loaded text's own units: bytes of UTF-8 (char) or wide
// characters. Every character they look for is ASCII, which a UTF-8 sequence never holds.
template <class C>
bool IsSpace(C c) {
  return c == C(' ') || c == C('\t') || c == C('\r') || c == C('\n') || c == C('\v') ||
         c == C('\f');
}

template <class C>
C LowerAscii(C c) {
  return (c >= C('A') && c <= C('Z')) ? C(c - C('A') + C('a')) : c;
}

// Code-unit order: UTF-8 bytes unsigned (their order is the code points'), wide characters as
// std::wstring orders them.
inline bool UnitLess(char a, char b) {
  return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
}
inline bool UnitLess(wchar_t a, wchar_t b) {
  return a < b;
}

template <class C>
std::basic_string_view<C> Trimmed(std::basic_string_view<C> text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::wstring Lower(std::wstring_view text) {
  return orv::AsciiLower(std::wstring(text));
}

template <class C>
bool SameName(std::basic_string_view<C> a, std::basic_string_view<C> b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// Whether a name is "FileEnd", ignoring case.
template <class C>
bool IsFileEnd(std::basic_string_view<C> name) {
  static const char kName[] = "fileend";
  if (name.size() != sizeof kName - 1) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (LowerAscii(name[i]) != C(kName[i])) return false;
  }
  return true;
}

// -1, 0, 1 as stored (lower-cased as it is compared) orders before, with or after lower.
template <class C>
int CompareLower(std::basic_string_view<C> stored, std::basic_string_view<C> lower) {
  const size_t n = std::min(stored.size(), lower.size());
  for (size_t i = 0; i < n; ++i) {
    const C a = LowerAscii(stored[i]), b = lower[i];
    if (a != b) return UnitLess(a, b) ? -1 : 1;
  }
  return stored.size() < lower.size() ? -1 : (stored.size() > lower.size() ? 1 : 0);
}

// The same for two stored names.
template <class C>
int CompareStored(std::basic_string_view<C> a, std::basic_string_view<C> b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const C x = LowerAscii(a[i]), y = LowerAscii(b[i]);
    if (x != y) return UnitLess(x, y) ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The first CR LF of text at or after from, or npos.
template <class C>
size_t FindLineEnd(std::basic_string_view<C> text, size_t from) {
  for (;;) {
    const size_t r = text.find(C('\r'), from);
    if (r == std::basic_string_view<C>::npos || r + 1 >= text.size()) {
      return std::basic_string_view<C>::npos;
    }
    if (text[r + 1] == C('\n')) return r;
    from = r + 1;
  }
}

// Appends UTF-8 bytes as wide text: plain ASCII widened here, anything else decoded.
void AppendWide(std::string_view utf8, std::wstring* out) {
  const size_t old = out->size();
  out->resize(old + utf8.size());
  wchar_t* w = out->data() + old;
  unsigned char high = 0;
  for (char c : utf8) {
    high |= static_cast<unsigned char>(c);
    *w++ = static_cast<wchar_t>(c);
  }
  if (high < 0x80) return;
  out->resize(old);
  orv::AppendWideOfUtf8(utf8, out);
}

void AppendWide(std::wstring_view wide, std::wstring* out) {
  out->append(wide);
}

// A name lower-cased for a look-up, on the stack when it is short, so that a look-up allocates
// nothing.
class LowerName {
 public:
  // Names of up to 64 characters are folded in the fixed buffer, longer ones in long_. Both ways
  // must fold like Lower, which makes the tree's keys in LoadText, or look-ups would miss them.
  explicit LowerName(std::wstring_view name) {
    if (name.size() <= kShort) {
      for (size_t i = 0; i < name.size(); ++i) short_[i] = LowerAscii(name[i]);
      view_ = std::wstring_view(short_, name.size());
    } else {
      long_ = Lower(name);
      view_ = long_;
    }
  }
  // view_ points into the object's own buffer or string, so a copy would refer to the source's
  // memory.
  LowerName(const LowerName&) = delete;
  LowerName& operator=(const LowerName&) = delete;
  std::wstring_view view() const { return view_; }

 private:
  static constexpr size_t kShort = 64;
  wchar_t short_[kShort];
  std::wstring long_;
  std::wstring_view view_;
};

// Whether name, lower-cased, is lower.
bool IsLowerOf(std::wstring_view name, std::wstring_view lower) {
  if (name.size() != lower.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (LowerAscii(name[i]) != lower[i]) return false;
  }
  return true;
}

// The first units of a name, lower-cased, as one number, zero-padded: names that differ within
// them order as these numbers do (a tie says nothing). Eight bytes of UTF-8, or four or two wide
// characters (of 16 or 32 bits, signed ones moved into unsigned order).
template <class C>
uint64_t PrefixOf(std::basic_string_view<C> name) {
  using Unit = std::make_unsigned_t<C>;
  constexpr int kBits = 8 * sizeof(C) > 32 ? 32 : 8 * sizeof(C);
  constexpr size_t kUnits = 64 / kBits;
  constexpr uint64_t kFlip = sizeof(C) > 1 && std::is_signed_v<C> ? uint64_t{1} << (kBits - 1) : 0;
  uint64_t v = 0;
  const size_t n = std::min(name.size(), kUnits);
  for (size_t i = 0; i < n; ++i)
    v = (v << kBits) | (static_cast<Unit>(LowerAscii(name[i])) ^ kFlip);
  if (n == 0) return 0;
  return n == kUnits ? v : v << (kBits * (kUnits - n));
}

// The hash of a key in its section (named by the place of its first entry): FNV-1a over the
// lower-cased units, then mixed, as FNV's low bits alone spread poorly over the slots.
class KeyHash {
 public:
  explicit KeyHash(size_t section)
      : h_(1469598103934665603ull ^ (section * 0x9E3779B97F4A7C15ull)) {}
  template <class C>
  void Add(C lower) {
    h_ = (h_ ^ static_cast<std::make_unsigned_t<C>>(lower)) * 1099511628211ull;
  }
  uint64_t Value() const {
    uint64_t h = h_ ^ (h_ >> 33);
    h *= 0xff51afd7ed558ccdull;
    return h ^ (h >> 33);
  }

 private:
  uint64_t h_;
};

template <class C>
uint64_t HashOfKey(size_t section, std::basic_string_view<C> key) {
  KeyHash h(section);
  for (C c : key) h.Add(LowerAscii(c));
  return h.Value();
}

// A key lower-cased in the units of the store's text, with its hash in a section. For a text of
// UTF-8, a key that holds what no well-formed UTF-8 reads as (a lone surrogate, a value beyond
// U+10FFFF) matches nothing (Matches() false).
template <class C>
class KeyQuery {
 public:
  KeyQuery(std::wstring_view key, size_t section) {
    KeyHash h(section);
    bool plain = key.size() <= kShort;
    for (size_t i = 0; plain && i < key.size(); ++i) {
      const wchar_t c = LowerAscii(key[i]);
      // A character of the text's own units: any wide one, or ASCII for UTF-8.
      plain = sizeof(C) == sizeof(wchar_t) || static_cast<uint32_t>(c) < 0x80;
      short_[i] = static_cast<C>(c);
      h.Add(short_[i]);
    }
    if (plain) {
      view_ = std::basic_string_view<C>(short_, key.size());
      hash_ = h.Value();
      return;
    }
    if constexpr (sizeof(C) == sizeof(wchar_t)) {
      long_ = Lower(key);
    } else {
      for (wchar_t c : key) {
        const uint32_t u = static_cast<uint32_t>(c);
        // Wide text of 16 bits is held as UTF-8 only when it is ASCII.
        if (sizeof(wchar_t) == 2 ? u >= 0x80 : (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))) {
          matches_ = false;
          return;
        }
      }
      long_ = orv::ToUtf8(Lower(key));
    }
    view_ = long_;
    hash_ = HashOfKey(section, view_);
  }
  KeyQuery(const KeyQuery&) = delete;
  KeyQuery& operator=(const KeyQuery&) = delete;
  bool Matches() const { return matches_; }
  std::basic_string_view<C> view() const { return view_; }
  uint64_t hash() const { return hash_; }

 private:
  static constexpr size_t kShort = 64;
  C short_[kShort];
  std::basic_string<C> long_;
  std::basic_string_view<C> view_;
  uint64_t hash_ = 0;
  bool matches_ = true;
};

// A place in the loaded text.
struct Span {
  size_t pos = 0;
  size_t len = 0;
};

struct LoadedEntry {
  Span key;  // as first met
  Span value;
};

struct AddedEntry {
  std::wstring key;  // as first stored
  std::wstring value;
};

struct Section {
  std::wstring name;  // as first met
  // Its loaded entries, [begin, end) of the body's, in the order met.
  size_t begin = 0;
  size_t end = 0;
  std::map<std::wstring, AddedEntry, std::less<>> added;  // stored since, by lower-cased key
  bool HasKeys() const { return end > begin || !added.empty(); }
};

// Where a look-up found a key.
struct Hit {
  Section* section = nullptr;
  size_t entry = static_cast<size_t>(-1);  // a loaded one
  AddedEntry* added = nullptr;
  bool Found() const { return added != nullptr || entry != static_cast<size_t>(-1); }
};

}  // namespace

namespace {

// The splitting rule at one separator character, past the leading separators of a trimmed text
// that holds one.
template <class C>
void SplitAt(std::basic_string_view<C> text, C sep, size_t max_pieces,
             std::vector<std::basic_string_view<C>>* pieces) {
  while (!text.empty() && text.front() == sep) text.remove_prefix(1);
  // Cutting at each separator of "text + sep": the last piece runs to the end.
  const C* p = text.data();
  const C* const end = p + text.size();
  size_t count = 0;
  while (p != end && count < max_pieces) {
    const C* cut = p;
    while (cut != end && *cut != sep) ++cut;
    // The piece, trimmed.
    const C* a = p;
    const C* b = cut;
    while (a != b && IsSpace(*a)) ++a;
    while (b != a && IsSpace(b[-1])) --b;
    if (a != b) {
      pieces->emplace_back(a, static_cast<size_t>(b - a));
      ++count;
    }
    p = cut == end ? end : cut + 1;
  }
}

}  // namespace

void orv::SplitIniPieces(std::wstring_view text, std::wstring_view sep, size_t max_pieces,
                         std::vector<std::wstring_view>* pieces) {
  text = Trimmed(text);
  if (text.empty() || max_pieces == 0) return;
  if (sep.empty() || text.find(sep) == std::wstring_view::npos) {
    pieces->push_back(text);
    return;
  }
  if (sep.size() == 1) return SplitAt(text, sep[0], max_pieces, pieces);
  while (text.substr(0, sep.size()) == sep) text.remove_prefix(sep.size());
  // Cutting at each separator of "text + sep": the last piece runs to the end.
  size_t count = 0;
  while (!text.empty() && count < max_pieces) {
    const size_t cut = text.find(sep);
    const std::wstring_view part = Trimmed(text.substr(0, cut));
    if (!part.empty()) {
      pieces->push_back(part);
      ++count;
    }
    text.remove_prefix(cut == std::wstring_view::npos ? text.size() : cut + sep.size());
  }
}

void orv::SplitIniPieces(std::string_view text, char sep, size_t max_pieces,
                         std::vector<std::string_view>* pieces) {
  text = Trimmed(text);
  if (text.empty() || max_pieces == 0) return;
  if (text.find(sep) == std::string_view::npos) {
    pieces->push_back(text);
    return;
  }
  SplitAt(text, sep, max_pieces, pieces);
}

std::vector<std::wstring> orv::SplitIniText(std::wstring_view text, std::wstring_view sep) {
  std::vector<std::wstring_view> views;
  SplitIniPieces(text, sep, static_cast<size_t>(-1), &views);
  return std::vector<std::wstring>(views.begin(), views.end());
}

// What a store keeps beyond the shared layout.
struct CIniFile::Body {
  std::map<std::wstring, Section, std::less<>> sections;  // by lower-cased name
  // The loaded text: the file's bytes where they read one to one as UTF-8, else its wide text.
  bool utf8 = true;
  std::string bytes;
  std::wstring wide;
  std::vector<LoadedEntry> entries;
  // The loaded entries by hash of section and lower-cased key: open addressing, entry + 1 per
  // slot, 0 for none; a power of two slots, at least twice the text's lines. A slot of a section
  // that was dropped while loading may name an entry of a later one; a look-up checks the key.
  std::vector<size_t> index;
  // New values of loaded entries, by entry; empty until one changes.
  std::vector<std::unique_ptr<std::wstring>> changed;
  // The section of the last look-up and its lower-cased name: a reader asks one section for key
  // after key.
  Section* last = nullptr;
  std::wstring last_name;

  std::shared_ptr<orv::Event> lock;  // the reference behind m_hLock
  bool read_only = false;
  int failed_writes = 0;  // direct-mode writes that did not reach the file
  std::function<void(const std::string&)> on_saved;
  std::function<void()> on_changed;
  std::unique_ptr<orv::ProfileBatch> batch;  // direct-mode writes gathered since BeginWrites
  const orv::WrittenKind* kind = &orv::kAnyFile;  // what its writes may replace
  std::string read_error;  // why the last Load could not read the file (not for a missing one)

  template <class C>
  std::basic_string_view<C> Text() const {
    if constexpr (sizeof(C) == 1) {
      return bytes;
    } else {
      return wide;
    }
  }
  template <class C>
  std::basic_string_view<C> At(Span s) const {
    return Text<C>().substr(s.pos, s.len);
  }

  void Clear() {
    last = nullptr;
    sections.clear();
    entries.clear();
    index.clear();
    changed.clear();
    bytes.clear();
    wide.clear();
  }

  template <class C>
  std::basic_string_view<C> KeyAt(const LoadedEntry& e) const {
    return std::basic_string_view<C>(Text<C>().data() + e.key.pos, e.key.len);
  }
  template <class C>
  void Parse(std::basic_string_view<C> text, int* result);
  // The loaded entry in [first, end) whose key is the lower-cased key of that hash (in the
  // section of entry first), or npos; *slot: the free slot the probe then reached.
  template <class C>
  size_t Probe(size_t first, size_t end, std::basic_string_view<C> lower, uint64_t hash,
               size_t* slot) const;
  template <class C>
  size_t FindLoaded(const Section& s, std::wstring_view key) const;
  Hit Find(std::wstring_view section, std::wstring_view key);
  // The value found, appended to *out, or as a view (into the text, a value stored since, or
  // *scratch).
  void AppendValue(const Hit& h, std::wstring* out) const;
  std::wstring_view ValueView(const Hit& h, std::wstring* scratch) const;
  std::wstring KeyOf(const LoadedEntry& e) const;
  std::wstring BuildText() const;
};

// The loading rules: lines split at CR LF, trimmed, empty ones dropped; each line a key=value
// pair, a section header or nothing; the first occurrence of a key in a section wins, a
// repeated section is dropped whole, and keys met before the first header join it.
template <class C>
void CIniFile::Body::Parse(std::basic_string_view<C> text, int* result) {
  using View = std::basic_string_view<C>;
  constexpr size_t npos = View::npos;
  size_t lines = 1;
  for (size_t at = text.find(C('\n')); at != npos; at = text.find(C('\n'), at + 1)) ++lines;
  entries.reserve(lines);
  size_t slots = 16;
  while (slots < 2 * lines) slots *= 2;
  index.assign(slots, 0);
  const C* base = text.data();
  auto span = [base](View v) {
    return v.empty() ? Span{} : Span{static_cast<size_t>(v.data() - base), v.size()};
  };
  View pending_name;
  size_t pending = 0;  // the pending section's first entry
  std::basic_string<C> lower;
  auto add_key = [&](View key, View value) {
    KeyHash h(pending);
    lower.resize(key.size());
    for (size_t i = 0; i < key.size(); ++i) h.Add(lower[i] = LowerAscii(key[i]));
    size_t slot = 0;
    // The first occurrence of a key wins.
    if (Probe<C>(pending, entries.size(), lower, h.Value(), &slot) != npos) return;
    index[slot] = entries.size() + 1;
    entries.push_back({span(key), span(value)});
  };
  auto commit = [&]() {
    std::wstring name;
    AppendWide(pending_name, &name);
    // A repeated section keeps its first block; the later one is dropped whole.
    auto [it, added] = sections.try_emplace(Lower(name));
    if (added) {
      it->second.name = std::move(name);
      it->second.begin = pending;
      it->second.end = entries.size();
    } else {
      entries.resize(pending);
    }
    pending = entries.size();
  };

  text = Trimmed(text);
  while (!text.empty()) {
    const size_t cut = FindLineEnd(text, 0);
    const View line = Trimmed(text.substr(0, cut));
    text.remove_prefix(cut == npos ? text.size() : cut + 2);
    if (line.empty()) continue;
    // The line's pieces at "=" (at most two), by the splitting rule.
    View parts[2];
    size_t count = 0;
    const bool has_equals = line.find(C('=')) != npos;
    if (!has_equals) {
      parts[count++] = line;
    } else {
      View rest = line;
      while (!rest.empty() && rest.front() == C('=')) rest.remove_prefix(1);
      while (!rest.empty() && count < 2) {
        const size_t eq = rest.find(C('='));
        const View part = Trimmed(rest.substr(0, eq));
        if (!part.empty()) parts[count++] = part;
        rest.remove_prefix(eq == npos ? rest.size() : eq + 1);
      }
    }
    if (count == 2) {
      add_key(parts[0], parts[1]);
      continue;
    }
    if (line.front() == C('[') && line.find(C(']')) == line.size() - 1) {
      const View name = line.substr(1, line.size() - 2);
      if (!SameName(name, pending_name)) {
        // Keys met before the first header move on into that section.
        if (!pending_name.empty()) commit();
        pending_name = name;
      }
      if (IsFileEnd(name)) *result = 1;
      continue;
    }
    if (count == 1 && has_equals) add_key(parts[0], View());
  }
  if (entries.size() > pending) commit();
}

template <class C>
size_t CIniFile::Body::Probe(size_t first, size_t end, std::basic_string_view<C> key, uint64_t hash,
                             size_t* free_slot) const {
  const size_t mask = index.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const size_t v = index[slot];
    if (v == 0) {
      *free_slot = slot;
      return static_cast<size_t>(-1);
    }
    const size_t i = v - 1;
    if (i >= first && i < end && CompareLower(KeyAt<C>(entries[i]), key) == 0) return i;
  }
}

template <class C>
size_t CIniFile::Body::FindLoaded(const Section& s, std::wstring_view key) const {
  const KeyQuery<C> query(key, s.begin);
  size_t slot = 0;
  if (!query.Matches() || index.empty()) return static_cast<size_t>(-1);
  return Probe<C>(s.begin, s.end, query.view(), query.hash(), &slot);
}

Hit CIniFile::Body::Find(std::wstring_view section, std::wstring_view key) {
  Hit h;
  if (last == nullptr || !IsLowerOf(section, last_name)) {
    const LowerName lower(section);
    auto s = sections.find(lower.view());
    if (s == sections.end()) return h;
    last = &s->second;
    last_name = lower.view();
  }
  Section& s = *last;
  h.section = &s;
  if (s.end > s.begin) h.entry = utf8 ? FindLoaded<char>(s, key) : FindLoaded<wchar_t>(s, key);
  if (h.Found() || s.added.empty()) return h;
  auto a = s.added.find(LowerName(key).view());
  if (a != s.added.end()) h.added = &a->second;
  return h;
}

void CIniFile::Body::AppendValue(const Hit& h, std::wstring* out) const {
  if (h.added != nullptr) {
    out->append(h.added->value);
  } else if (!changed.empty() && changed[h.entry]) {
    out->append(*changed[h.entry]);
  } else if (utf8) {
    AppendWide(At<char>(entries[h.entry].value), out);
  } else {
    out->append(At<wchar_t>(entries[h.entry].value));
  }
}

std::wstring_view CIniFile::Body::ValueView(const Hit& h, std::wstring* scratch) const {
  if (h.added != nullptr) return h.added->value;
  if (!changed.empty() && changed[h.entry]) return *changed[h.entry];
  if (!utf8) return At<wchar_t>(entries[h.entry].value);
  scratch->clear();
  AppendWide(At<char>(entries[h.entry].value), scratch);
  return *scratch;
}

std::wstring CIniFile::Body::KeyOf(const LoadedEntry& e) const {
  std::wstring key;
  if (utf8) {
    AppendWide(At<char>(e.key), &key);
  } else {
    key = At<wchar_t>(e.key);
  }
  return key;
}

std::wstring CIniFile::Body::BuildText() const {
  std::wstring text;
  if (sections.empty()) return text;
  text.reserve(bytes.size() + wide.size() + 24);
  text += L"[FileBegin]\r\n";
  struct Order {
    uint64_t prefix;
    size_t entry;
  };
  std::vector<Order> order;
  for (const auto& [lower, section] : sections) {
    if (!section.HasKeys()) continue;
    text += L'[';
    text += section.name;
    text += L"]\r\n";
    // The loaded entries in key order (their prefixes first, the whole keys on a tie)...
    order.clear();
    for (size_t i = section.begin; i < section.end; ++i) {
      order.push_back(
          {utf8 ? PrefixOf(KeyAt<char>(entries[i])) : PrefixOf(KeyAt<wchar_t>(entries[i])), i});
    }
    std::sort(order.begin(), order.end(), [this](const Order& a, const Order& b) {
      if (a.prefix != b.prefix) return a.prefix < b.prefix;
      const LoadedEntry& x = entries[a.entry];
      const LoadedEntry& y = entries[b.entry];
      return (utf8 ? CompareStored(KeyAt<char>(x), KeyAt<char>(y))
                   : CompareStored(KeyAt<wchar_t>(x), KeyAt<wchar_t>(y))) < 0;
    });
    // ... merged with those stored since (no key is in both).
    auto added = section.added.begin();
    for (size_t k = 0; k <= order.size(); ++k) {
      std::wstring key;
      if (k < order.size()) key = KeyOf(entries[order[k].entry]);
      for (; added != section.added.end() &&
             (k == order.size() || CompareLower<wchar_t>(key, added->first) > 0);
           ++added) {
        text += added->second.key;
        text += L'=';
        text += added->second.value;
        text += L"\r\n";
      }
      if (k == order.size()) break;
      text += key;
      text += L'=';
      Hit h;
      h.entry = order[k].entry;
      AppendValue(h, &text);
      text += L"\r\n";
    }
  }
  text += L"[FileEnd]\r\n";
  return text;
}

void CIniFile::Recount() {
  m_Sections.count = m_Sections.root->sections.size();
}

// With bAbsolute the name is the whole path and nothing is loaded here. Otherwise the name is
// taken below the data folder and loaded at once; a result other than 1, such as a file without
// its [FileEnd] line, sends the constructor to the backup.
CIniFile::CIniFile(CString name, bool bAbsolute) {
  m_Sections.root = new Body;
  if (bAbsolute) {
    m_strPath = name;
    return;
  }
  m_strDir = CString(orv::DataFolder());
  m_strPath = m_strDir + name;
  if (Load() == 1) return;
  const CString main = m_strPath;
  CString backup = main;
  // The backup lies in an AutoSave folder beside the file: config/a.cfg has config/AutoSave/a.cfg.
  backup.Insert(backup.ReverseFind(orv::kPathSep) + 1, L"AutoSave/");
  m_strPath = backup;
  // Load reads whatever m_strPath names, hence the switch of path and the return to the main one
  // afterwards. Only a backup with its end mark replaces the main file; one that cannot be read
  // leaves in memory what the main file gave.
  if (Load() == 1) orv::Fs().CopyFileReplace(backup.str(), main.str());
  m_strPath = main;
}

CIniFile::~CIniFile() {
  bool excluded = false;
  for (const wchar_t* name : kNoSaveOnDestroy) {
    // Matched anywhere in the path, since the data folder stands before these names.
    if (m_strPath.Find(name) >= 0) excluded = true;
  }
  // The final save still runs under the lock; the handle is closed after it.
  if (!excluded) Save();
  m_hLock = nullptr;
  delete m_Sections.root;  // closes the lock handle and frees the map
}

void CIniFile::SetLock(std::shared_ptr<orv::Event> lock) {
  // m_hLock is a bare pointer that the shared reference in Body keeps alive, so the two must
  // change together. It is taken before the move, which empties lock.
  m_hLock = lock.get();
  m_Sections.root->lock = std::move(lock);
}

void CIniFile::SetReadOnly(bool read_only) {
  m_Sections.root->read_only = read_only;
}

void CIniFile::Unload() {
  m_Sections.root->Clear();
  Recount();
  m_bLoaded = false;
}

void CIniFile::SetWrittenKind(const orv::WrittenKind& kind) {
  m_Sections.root->kind = &kind;
}

void CIniFile::SetChangeObserver(std::function<void()> observer) {
  m_Sections.root->on_changed = std::move(observer);
}

void CIniFile::SetSaveObserver(std::function<void(const std::string& bytes)> observer) {
  m_Sections.root->on_saved = std::move(observer);
}

const std::string& CIniFile::ReadError() const {
  return m_Sections.root->read_error;
}

// The count never goes down; a caller compares it before and after its writes, as WriteCorFile
// does.
int CIniFile::FailedDirectWrites() const {
  return m_Sections.root->failed_writes;
}

void CIniFile::WaitLock() {
  // A lock that is not released in time is passed: the file work goes on regardless.
  if (m_hLock) m_hLock->Wait(kLockWaitMs);
}

void CIniFile::SignalLock() {
  if (m_hLock) m_hLock->Set();
}

bool CIniFile::ReadBytes(std::string* bytes) {
  WaitLock();
  // Within the text files' cap (far above the largest correction file): a larger file is not
  // read at all, and said so in the debugger output with its name.
  orv::Fault why;
  const bool ok = orv::Fs().ReadRegularFile(m_strPath.str(), orv::kMaxTextFileBytes, bytes, &why);
  Body& body = *m_Sections.root;
  body.read_error = ok || orv::IsNoSuchFile(why) ? std::string() : orv::EnglishText(why);
  SignalLock();
  if (!body.read_error.empty())
    DebugTrace("CIniFile: %s: %s\n", orv::ToUtf8(m_strPath.str()).c_str(), body.read_error.c_str());
  return ok;
}

int CIniFile::Load() {
  std::string bytes;
  if (!ReadBytes(&bytes)) return -1;
  return LoadBytes(std::move(bytes), true);
}

int CIniFile::LoadFromBytes(const std::string& bytes) {
  return LoadBytes(bytes, true);
}

int CIniFile::LoadFromBytes(std::string&& bytes) {
  return LoadBytes(std::move(bytes), true);
}

std::string CIniFile::SavedFormOf(const std::string& bytes) {
  CIniFile store(CString(), true);
  store.SetReadOnly(true);
  store.LoadBytes(bytes, false);
  return orv::ToAnsi(store.m_Sections.root->BuildText());
}

int CIniFile::LoadBytes(std::string bytes, bool utf16_mark) {
  Body& body = *m_Sections.root;
  int result = 0;
  if (orv::AnsiReadsAsUtf8(bytes)) {
    if (bytes.empty()) return -1;
    body.Clear();
    body.utf8 = true;
    body.bytes = std::move(bytes);
    body.Parse<char>(body.bytes, &result);
  } else {
    std::wstring text = utf16_mark ? orv::TextOfFile(bytes) : orv::FromAnsi(bytes);
    if (text.empty()) return -1;
    body.Clear();
    body.utf8 = false;
    body.wide = std::move(text);
    body.Parse<wchar_t>(body.wide, &result);
  }
  Recount();
  m_bLoaded = true;
  return result;
}

bool CIniFile::Save() {
  WaitLock();
  bool ok = false;
  Body& body = *m_Sections.root;
  if (m_bLoaded && !body.read_only) {
    const std::string bytes = orv::ToAnsi(body.BuildText());
    // The store rewrites the file it read, by the rule for the kind its owner set.
    std::string error;
    ok = orv::WriteOwnFile(m_strPath.str(), bytes, *body.kind, &error);
    if (ok && body.on_saved) body.on_saved(bytes);
  }
  SignalLock();
  return ok;
}

bool CIniFile::Find(std::wstring_view section, std::wstring_view key, std::wstring* scratch,
                    std::wstring_view* value) const {
  const Hit h = m_Sections.root->Find(section, key);
  if (!h.Found()) return false;
  *value = m_Sections.root->ValueView(h, scratch);
  return true;
}

CString CIniFile::GetString(const CString& section, const CString& key, const CString& def) {
  if (!m_bLoaded) {
    return CString(orv::ProfileGetString(section.str(), key.str(), def.str(), m_strPath.str()));
  }
  const Hit h = m_Sections.root->Find(section.str(), key.str());
  if (!h.Found()) return def;
  std::wstring value;
  m_Sections.root->AppendValue(h, &value);
  return CString(std::move(value));
}

bool CIniFile::PeekUtf8(std::wstring_view section, std::wstring_view key, std::string_view* bytes) {
  Body& body = *m_Sections.root;
  if (!m_bLoaded || !body.utf8) return false;
  const Hit h = body.Find(section, key);
  if (h.added != nullptr || !h.Found() || (!body.changed.empty() && body.changed[h.entry]))
    return false;
  *bytes = body.At<char>(body.entries[h.entry].value);
  return true;
}

std::wstring_view CIniFile::GetView(std::wstring_view section, std::wstring_view key,
                                    std::wstring_view def, std::wstring* scratch) {
  if (!m_bLoaded) {
    *scratch = orv::ProfileGetString(std::wstring(section), std::wstring(key), std::wstring(def),
                                     m_strPath.str());
    return *scratch;
  }
  std::wstring_view value;
  return Find(section, key, scratch, &value) ? value : def;
}

int CIniFile::GetInt(const CString& section, const CString& key, int def) {
  if (!m_bLoaded) return orv::ProfileGetInt(section.str(), key.str(), def, m_strPath.str());
  std::wstring scratch;
  std::wstring_view value;
  if (!Find(section.str(), key.str(), &scratch, &value)) return def;
  // The conversion reads to the first NUL, as it did the stored string's.
  return orv::wtoi(std::wstring(value).c_str());
}

float CIniFile::GetFloat(const CString& section, const CString& key, float def) {
  double value;
  if (!m_bLoaded) {
    const std::wstring text = orv::ProfileGetString(section.str(), key.str(), L"", m_strPath.str());
    if (text.empty()) return def;
    value = orv::wtof(text.c_str());
  } else {
    std::wstring scratch;
    std::wstring_view text;
    if (!Find(section.str(), key.str(), &scratch, &text)) return def;
    value = orv::wtof(std::wstring(text).c_str());
  }
  // IEEE narrowing: values beyond the float range become infinities, NaN stays NaN.
  return static_cast<float>(value);
}

// Does nothing for a cached store, and a second call keeps the batch already open, with its
// writes.
void CIniFile::BeginWrites() {
  Body& body = *m_Sections.root;
  if (!m_bLoaded && !body.batch) body.batch = std::make_unique<orv::ProfileBatch>(m_strPath.str());
}

bool CIniFile::CommitWrites() {
  Body& body = *m_Sections.root;
  if (!body.batch) return true;
  WaitLock();
  const bool ok = body.batch->Commit(body.kind);
  SignalLock();
  body.batch.reset();
  if (!ok) ++body.failed_writes;
  return ok;
}

void CIniFile::SetString(const CString& section, const CString& key, const CString& value) {
  Body& body = *m_Sections.root;
  if (!m_bLoaded) {
    const bool ok = body.batch ? body.batch->WriteString(section.str(), key.str(), value.str())
                               : orv::ProfileWriteString(section.str(), key.str(), value.str(),
                                                         m_strPath.str());
    if (!ok) ++body.failed_writes;
    if (body.on_changed) body.on_changed();
    return;
  }
  const LowerName lower_section(section.str());
  auto s = body.sections.find(lower_section.view());
  if (s == body.sections.end()) {
    Section fresh;
    fresh.name = section.str();
    s = body.sections.emplace(std::wstring(lower_section.view()), std::move(fresh)).first;
    Recount();
  }
  Hit h = body.Find(section.str(), key.str());
  if (h.added != nullptr) {
    if (h.added->value == value.str()) return;  // no change
    h.added->value = value.str();
  } else if (h.Found()) {
    std::wstring scratch;
    if (body.ValueView(h, &scratch) == value.str()) return;  // no change
    if (body.changed.empty()) body.changed.resize(body.entries.size());
    body.changed[h.entry] = std::make_unique<std::wstring>(value.str());
  } else {
    s->second.added.emplace(Lower(key.str()), AddedEntry{key.str(), value.str()});
  }
  if (body.on_changed) body.on_changed();
}

void CIniFile::SetInt(const CString& section, const CString& key, int value) {
  SetString(section, key, CString(orv::IntText(value)));
}

void CIniFile::SetFloat(const CString& section, const CString& key, float value) {
  SetString(section, key, CString(orv::ExpText(static_cast<double>(value))));
}

int CIniFile::DeleteSection(const CString& section) {
  Body& body = *m_Sections.root;
  if (!m_bLoaded) {
    const bool ok = body.batch ? body.batch->DeleteSection(section.str())
                               : orv::ProfileDeleteSection(section.str(), m_strPath.str());
    if (body.on_changed) body.on_changed();
    if (ok) return 1;
    ++body.failed_writes;
    return 0;
  }
  auto s = body.sections.find(LowerName(section.str()).view());
  if (s == body.sections.end()) return 0;
  if (body.last == &s->second) body.last = nullptr;
  body.sections.erase(s);
  Recount();
  if (body.on_changed) body.on_changed();
  return 1;
}
