// The text engine of the private-profile functions: the POSIX back end's direct mode and, on
// every system, the batch.
#include "platform/profile_text.h"

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/cstring.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace orv {
namespace {

// Reads give at most this many characters, like a 256-character buffer with its terminator.
constexpr size_t kMaxRead = 255;
// Files kept parsed at once; more are dropped and re-read when used again.
constexpr size_t kMaxCachedFiles = 32;

bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\v' || c == L'\f';
}

std::wstring Trim(const std::wstring& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// One line of the file. raw holds its bytes as stored, without the LF (a CR before the LF stays
// in raw), so that a rewrite gives back every line we did not change byte for byte.
struct Line {
  enum Kind { kOther, kHeader, kKey };
  std::string raw;
  Kind kind = kOther;
  std::wstring name;   // section name or key, trimmed
  std::wstring value;  // key lines: the value, trimmed, quotes kept
};

struct Section {
  size_t header = 0;    // line index of the header
  size_t last_key = 0;  // line index of the last key line, or of the header when none
  std::unordered_map<std::wstring, size_t> keys;  // lower-cased key -> line; the first wins
};

// The parsed copy of one file, valid while the file's stamp is unchanged.
struct Profile {
  FileStamp stamp;
  bool readable = true;  // false: the file exists but could not be read
  // The file was read within a clock tick of its last change, so a same-size change made in
  // place right after could carry the same stamp: the stamp alone does not prove the copy good.
  bool racy = false;
  std::vector<Line> lines;
  bool ends_with_newline = true;                           // false: the last line has no LF
  std::vector<Section> sections;                           // in file order
  std::unordered_map<std::wstring, size_t> section_index;  // lower-cased name -> first section
};

Line ParseLine(std::string raw) {
  Line line;
  line.raw = std::move(raw);
  size_t size = line.raw.size();
  if (size > 0 && line.raw[size - 1] == '\r') --size;
  std::wstring text = FromAnsi(line.raw.substr(0, size));
  size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  if (first < text.size() && text[first] == L'[') {
    size_t close = text.find(L']', first + 1);
    size_t end = close == std::wstring::npos ? text.size() : close;
    line.kind = Line::kHeader;
    line.name = Trim(text.substr(first + 1, end - first - 1));
    return line;
  }
  size_t eq = text.find(L'=');
  if (eq != std::wstring::npos) {
    line.kind = Line::kKey;
    line.name = Trim(text.substr(0, eq));
    line.value = Trim(text.substr(eq + 1));
  }
  return line;
}

// Adds line i (already in p->lines) to the indexes; lines must be indexed in file order.
void IndexLine(Profile* p, size_t i) {
  const Line& line = p->lines[i];
  if (line.kind == Line::kHeader) {
    Section s;
    s.header = s.last_key = i;
    p->sections.push_back(std::move(s));
    p->section_index.emplace(AsciiLower(line.name), p->sections.size() - 1);
  } else if (line.kind == Line::kKey && !p->sections.empty()) {
    // Key lines before the first header belong to no section.
    Section& s = p->sections.back();
    s.keys.emplace(AsciiLower(line.name), i);
    s.last_key = i;
  }
}

void Reindex(Profile* p) {
  p->sections.clear();
  p->section_index.clear();
  for (size_t i = 0; i < p->lines.size(); ++i) IndexLine(p, i);
}

void Parse(const std::string& bytes, Profile* p) {
  size_t start = 0;
  while (start < bytes.size()) {
    size_t lf = bytes.find('\n', start);
    if (lf == std::string::npos) {
      p->lines.push_back(ParseLine(bytes.substr(start)));
      p->ends_with_newline = false;
      break;
    }
    p->lines.push_back(ParseLine(bytes.substr(start, lf - start)));
    start = lf + 1;
  }
  Reindex(p);
}

std::string Serialize(const Profile& p) {
  size_t total = 0;
  for (const Line& line : p.lines) total += line.raw.size() + 1;
  std::string text;
  text.reserve(total);
  for (size_t i = 0; i < p.lines.size(); ++i) {
    text += p.lines[i].raw;
    if (i + 1 < p.lines.size() || p.ends_with_newline) text += '\n';
  }
  return text;
}

// Every call works under one lock: the cache is shared by all threads, and the file operations
// of one call must not interleave with another's.
std::mutex g_mu;
std::unordered_map<std::wstring, std::unique_ptr<Profile>> g_cache;
// The file last appended to stays open, since a writer fills one file key after key. It serves
// only while the path still names the file it has open.
std::unique_ptr<FileAppender> g_appender;
std::wstring g_appender_path;
FileStamp g_appender_stamp;
FileSystem* g_appender_fs = nullptr;  // the file system that opened it (tests swap them)

void CloseAppender() {
  g_appender.reset();
  g_appender_path.clear();
  g_appender_stamp = FileStamp{};
  g_appender_fs = nullptr;
}

// A stamp this recent may not show a change made in the same clock tick of the file system.
bool RecentlyChanged(const FileStamp& stamp) {
  constexpr int64_t kTickNs = 20 * 1000 * 1000;
  const int64_t now_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
  // A time stamp in the future (another machine's clock) is not taken for a recent one: that
  // would re-read the file at every call.
  const int64_t age = now_ns - stamp.mtime_ns;
  return age > -kTickNs && age < kTickNs;
}

// The parsed file at path, re-read when the file changed since it was parsed (or when it was
// parsed so soon after a change that its stamp cannot tell).
Profile& Load(const std::wstring& path) {
  FileStamp now = Fs().Stamp(path);
  auto it = g_cache.find(path);
  if (it != g_cache.end() && it->second->stamp == now && !it->second->racy) return *it->second;
  if (it == g_cache.end() && g_cache.size() >= kMaxCachedFiles) g_cache.clear();
  auto p = std::make_unique<Profile>();
  p->stamp = now;
  if (now.exists) {
    // Within the text files' cap: a larger file is unreadable here (reads give their defaults,
    // writes are refused), never read whole into memory.
    std::string bytes;
    Fault why;
    if (Fs().ReadRegularFile(path, kMaxTextFileBytes, &bytes, &why))
      Parse(bytes, p.get());
    else
      p->readable = false;
    p->racy = RecentlyChanged(now);
  }
  std::unique_ptr<Profile>& slot = g_cache[path];
  slot = std::move(p);
  return *slot;
}

void Forget(const std::wstring& path) {
  g_cache.erase(path);
  if (g_appender_path == path) CloseAppender();
}

const Section* FindSection(const Profile& p, const std::wstring& section) {
  auto it = p.section_index.find(AsciiLower(Trim(section)));
  return it == p.section_index.end() ? nullptr : &p.sections[it->second];
}

const Line* FindKey(const Profile& p, const std::wstring& section, const std::wstring& key) {
  const Section* s = FindSection(p, section);
  if (s == nullptr) return nullptr;
  auto it = s->keys.find(AsciiLower(Trim(key)));
  return it == s->keys.end() ? nullptr : &p.lines[it->second];
}

std::wstring Unquote(const std::wstring& value) {
  size_t n = value.size();
  if (n >= 2 && (value[0] == L'"' || value[0] == L'\'') && value[n - 1] == value[0])
    return value.substr(1, n - 2);
  return value;
}

std::wstring Cut(std::wstring text) {
  if (text.size() > kMaxRead) text.resize(kMaxRead);
  return text;
}

bool HasLineBreak(const std::wstring& s) {
  return s.find_first_of(L"\r\n") != std::wstring::npos;
}

// Names and values that would change the file's structure when written (a line break starts a
// new line, '=' in a key or ']' in a section name moves the split) are refused.
bool WritableNames(const std::wstring& section, const std::wstring& key) {
  return !section.empty() && !key.empty() && !HasLineBreak(section) && !HasLineBreak(key) &&
         section.find(L']') == std::wstring::npos && key.find(L'=') == std::wstring::npos &&
         key[0] != L'[';
}

// Replaces the whole file with the cached lines; on failure the cached copy is dropped, so the
// next call reads the file as it is.
bool Rewrite(const std::wstring& path, Profile* p) {
  if (g_appender_path == path) CloseAppender();  // the file it has open is about to go
  if (!Fs().WriteFileAtomic(path, Serialize(*p))) {
    Forget(path);
    return false;
  }
  p->stamp = Fs().Stamp(path);
  p->racy = false;  // we wrote what the file holds
  return true;
}

// Opens the appender for path unless it is open on the file the path names now: the file whose
// stamp it left after its last append.
FileAppender* AppenderFor(const std::wstring& path, const Profile& p) {
  if (g_appender && g_appender_path == path && g_appender_stamp == p.stamp &&
      g_appender_fs == &Fs())
    return g_appender.get();
  CloseAppender();
  g_appender = Fs().OpenAppender(path);
  if (g_appender) {
    g_appender_path = path;
    g_appender_fs = &Fs();
  }
  return g_appender.get();
}

// What one write or deletion does to a file's text.
enum class Change {
  kRefused,  // not written: a name or value that would break the file, or an unreadable file
  kNone,     // the file says so already
  kAppend,   // new lines at the end of the file
  kRewrite,  // anything else: the whole file is written again
};

// Adds lines at the end of p, ending an unterminated last line first; *tail gets the bytes that
// the file grows by.
void AppendLines(Profile* p, std::initializer_list<std::string*> raws, std::string* tail) {
  if (!p->lines.empty() && !p->ends_with_newline) {
    Line& last = p->lines.back();
    if (last.raw.empty() || last.raw.back() != '\r') {
      last.raw += '\r';
      *tail += '\r';
    }
    *tail += '\n';
  }
  for (std::string* raw : raws) {
    *tail += *raw;
    *tail += '\n';
    p->lines.push_back(ParseLine(std::move(*raw)));
    IndexLine(p, p->lines.size() - 1);
  }
  p->ends_with_newline = true;
}

// WritePrivateProfileString's change to the text p: an existing key keeps its place (and its
// spelling), a new key goes after the last key of its section, a new section to the end.
Change ApplyWrite(Profile* p, const std::wstring& section_name, const std::wstring& key_name,
                  const std::wstring& value, std::string* tail) {
  const std::wstring section = Trim(section_name), key = Trim(key_name);
  if (!ProfileWriteAllowed(section_name, key_name, value) || !p->readable) return Change::kRefused;
  std::string raw = ToAnsi(key + L"=" + value);
  raw += '\r';

  auto sit = p->section_index.find(AsciiLower(section));
  if (sit == p->section_index.end()) {
    std::string header = ToAnsi(L"[" + section + L"]");
    header += '\r';
    AppendLines(p, {&header, &raw}, tail);
    return Change::kAppend;
  }

  Section& s = p->sections[sit->second];
  auto kit = s.keys.find(AsciiLower(key));
  if (kit != s.keys.end()) {
    Line& line = p->lines[kit->second];
    // The key keeps the spelling it has in the file.
    if (line.name != key) {
      raw = ToAnsi(line.name + L"=" + value);
      raw += '\r';
    }
    if (raw == line.raw) return Change::kNone;
    line = ParseLine(std::move(raw));
    return Change::kRewrite;
  }

  const size_t at = s.last_key + 1;
  if (at == p->lines.size()) {
    AppendLines(p, {&raw}, tail);
    return Change::kAppend;
  }
  p->lines.insert(p->lines.begin() + static_cast<std::ptrdiff_t>(at), ParseLine(std::move(raw)));
  Reindex(p);
  return Change::kRewrite;
}

// WritePrivateProfileSection with no content: the header and every line up to the next header go.
Change ApplyDeleteSection(Profile* p, const std::wstring& section) {
  if (!p->readable) return Change::kRefused;
  auto sit = p->section_index.find(AsciiLower(Trim(section)));
  if (sit == p->section_index.end()) return Change::kNone;
  const size_t begin = p->sections[sit->second].header;
  size_t end = begin + 1;
  while (end < p->lines.size() && p->lines[end].kind != Line::kHeader) ++end;
  if (end == p->lines.size()) p->ends_with_newline = true;  // the new last line kept its LF
  p->lines.erase(p->lines.begin() + static_cast<std::ptrdiff_t>(begin),
                 p->lines.begin() + static_cast<std::ptrdiff_t>(end));
  Reindex(p);
  return Change::kRewrite;
}

// Appends tail, the bytes ApplyWrite added to p, to the file that p.stamp describes.
bool AppendTail(const std::wstring& path, Profile* p, const std::string& tail) {
  const uint64_t expected_size = p->stamp.size + tail.size();
  // Plain write(2), no flush to the disk: the bytes are in the file for every reader when the
  // call returns. A flush per key would cost milliseconds each, far too much for a record of
  // thousands of keys.
  FileAppender* appender = AppenderFor(path, *p);
  FileStamp after;
  if (appender == nullptr || !appender->Append(tail, &after)) {
    Forget(path);
    return false;
  }
  g_appender_stamp = after;
  if (after.size != expected_size || (p->stamp.exists && after.inode != p->stamp.inode)) {
    // Someone else changed the file meanwhile: our copy is stale.
    Forget(path);
    return true;
  }
  p->stamp = after;
  p->racy = false;  // we wrote what the file holds
  return true;
}

// Brings the file at path in line with the change made to its cached copy p.
bool Store(const std::wstring& path, Profile* p, Change change, const std::string& tail) {
  switch (change) {
    case Change::kRefused:
      return false;
    case Change::kNone:
      return true;
    case Change::kAppend:
      return AppendTail(path, p, tail);
    case Change::kRewrite:
      return Rewrite(path, p);
  }
  return false;
}

// GetPrivateProfileInt's number: blanks, a sign, "0x" hex or decimal digits up to the first other
// character. The value wraps around in 32 bits on overflow, as the system's conversion does.
int ParseProfileInt(const std::wstring& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
  uint32_t value = 0;
  if (i + 1 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X')) {
    for (i += 2; i < text.size(); ++i) {
      wchar_t c = text[i];
      uint32_t d;
      if (c >= L'0' && c <= L'9')
        d = c - L'0';
      else if (c >= L'a' && c <= L'f')
        d = c - L'a' + 10;
      else if (c >= L'A' && c <= L'F')
        d = c - L'A' + 10;
      else
        break;
      value = value * 16 + d;
    }
  } else {
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
      value = value * 10 + static_cast<uint32_t>(text[i] - L'0');
  }
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

}  // namespace

bool ProfileWriteAllowed(const std::wstring& section, const std::wstring& key,
                         const std::wstring& value) {
  return WritableNames(Trim(section), Trim(key)) && !HasLineBreak(value);
}

std::wstring TextProfileGetString(const std::wstring& section, const std::wstring& key,
                              const std::wstring& def, const std::wstring& path) {
  std::lock_guard<std::mutex> lock(g_mu);
  const Line* line = FindKey(Load(path), section, key);
  return Cut(line != nullptr ? Unquote(line->value) : def);
}

int TextProfileGetInt(const std::wstring& section, const std::wstring& key, int def,
                  const std::wstring& path) {
  std::wstring text;
  {
    std::lock_guard<std::mutex> lock(g_mu);
    const Line* line = FindKey(Load(path), section, key);
    if (line == nullptr) return def;
    text = Cut(Unquote(line->value));
  }
  return text.empty() ? def : ParseProfileInt(text);
}

bool TextProfileWriteString(const std::wstring& section, const std::wstring& key,
                        const std::wstring& value, const std::wstring& path) {
  std::lock_guard<std::mutex> lock(g_mu);
  Profile& p = Load(path);
  std::string tail;
  const Change change = ApplyWrite(&p, section, key, value, &tail);
  return Store(path, &p, change, tail);
}

bool TextProfileDeleteSection(const std::wstring& section, const std::wstring& path) {
  std::lock_guard<std::mutex> lock(g_mu);
  Profile& p = Load(path);
  if (!p.stamp.exists) return true;
  return Store(path, &p, ApplyDeleteSection(&p, section), std::string());
}

struct ProfileBatch::Text {
  Profile profile;
  bool changed = false;
};

ProfileBatch::ProfileBatch(const std::wstring& path) : path_(path), text_(new Text) {
  // Read afresh, not from the cache: the batch replaces exactly the file it read.
  Profile& p = text_->profile;
  p.stamp = Fs().Stamp(path);
  if (p.stamp.exists) {
    std::string bytes;
    Fault why;
    if (Fs().ReadRegularFile(path, kMaxTextFileBytes, &bytes, &why))
      Parse(bytes, &p);
    else
      p.readable = false;
  }
}

ProfileBatch::~ProfileBatch() = default;

bool ProfileBatch::WriteString(const std::wstring& section, const std::wstring& key,
                               const std::wstring& value) {
  std::string tail;
  const Change change = ApplyWrite(&text_->profile, section, key, value, &tail);
  if (change == Change::kAppend || change == Change::kRewrite) text_->changed = true;
  return change != Change::kRefused;
}

bool ProfileBatch::DeleteSection(const std::wstring& section) {
  const Change change = ApplyDeleteSection(&text_->profile, section);
  if (change == Change::kRewrite) text_->changed = true;
  return change != Change::kRefused;
}

bool ProfileBatch::Commit(const WrittenKind* kind) {
  if (!text_->changed) return text_->profile.readable;
  std::lock_guard<std::mutex> lock(g_mu);
  if (g_appender_path == path_) CloseAppender();  // the file it has open is about to go
  WriteRefusal refusal;
  const bool ok = kind == nullptr ? Fs().WriteFileAtomic(path_, Serialize(text_->profile))
                                  : Fs().ReplaceOwnFile(path_, Serialize(text_->profile), *kind,
                                                        &refusal);
  Forget(path_);  // the next call reads the file as it is now
  if (ok) text_->changed = false;
  return ok;
}

void TextProfileFlushCache() {
  std::lock_guard<std::mutex> lock(g_mu);
  g_cache.clear();
  CloseAppender();
}

}  // namespace orv
