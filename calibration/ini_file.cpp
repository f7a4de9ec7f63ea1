#include "calibration/ini_file.h"

#include <algorithm>

#include "calibration/number_text.h"
#include "platform/files.h"
#include "platform/debug_sink.h"
#include "platform/write_rule.h"
#include "platform/numconv.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text_codec.h"

namespace {

constexpr int64_t kLockWaitMs = 5000;

// The host's own parameter files are rewritten by the host alone.
const wchar_t* const kNoSaveOnDestroy[] = {L"config/KmtCustom.cfg", L"config/LmcPar.cfg",
                                           L"config/DlgPar.cfg"};

bool IsSpace(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

wchar_t LowerAscii(wchar_t c) {
  return (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c;
}

std::wstring_view Trimmed(std::wstring_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::wstring Lower(std::wstring_view text) {
  return orv::AsciiLower(std::wstring(text));
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// The lower-cased form of a name for a look-up, on the stack when the name is short, so that a
// look-up allocates nothing.
class LowerName {
 public:
  explicit LowerName(std::wstring_view name) {
    if (name.size() <= kShort) {
      for (size_t i = 0; i < name.size(); ++i) short_[i] = LowerAscii(name[i]);
      view_ = std::wstring_view(short_, name.size());
    } else {
      long_ = Lower(name);
      view_ = long_;
    }
  }
  LowerName(const LowerName&) = delete;
  LowerName& operator=(const LowerName&) = delete;
  std::wstring_view view() const { return view_; }

 private:
  static constexpr size_t kShort = 64;
  wchar_t short_[kShort];
  std::wstring long_;
  std::wstring_view view_;
};

}  // namespace

void orv::SplitIniPieces(std::wstring_view text, std::wstring_view sep, size_t max_pieces,
                    std::vector<std::wstring_view>* pieces) {
  text = Trimmed(text);
  if (text.empty() || max_pieces == 0) return;
  if (sep.empty() || text.find(sep) == std::wstring_view::npos) {
    pieces->push_back(text);
    return;
  }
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

std::vector<std::wstring> orv::SplitIniText(std::wstring_view text, std::wstring_view sep) {
  std::vector<std::wstring_view> views;
  SplitIniPieces(text, sep, static_cast<size_t>(-1), &views);
  return std::vector<std::wstring>(views.begin(), views.end());
}

// What a store keeps beyond the shared layout.
struct CIniFile::Body {
  SectionTree sections;
  std::shared_ptr<orv::Event> lock;  // the reference behind m_hLock
  bool read_only = false;
  int failed_writes = 0;  // direct-mode writes that did not reach the file
  std::function<void(const std::string&)> on_saved;
  std::function<void()> on_changed;
  std::unique_ptr<orv::ProfileBatch> batch;  // direct-mode writes gathered since BeginWrites
  const orv::WrittenKind* kind = &orv::kAnyFile;  // what its writes may replace
  std::string read_error;  // why the last Load could not read the file (not for a missing one)
};

CIniFile::SectionTree& CIniFile::Sections() {
  return m_Sections.root->sections;
}

const CIniFile::SectionTree& CIniFile::Sections() const {
  return m_Sections.root->sections;
}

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
  backup.Insert(backup.ReverseFind(orv::kPathSep) + 1, L"AutoSave/");
  m_strPath = backup;
  if (Load() == 1) orv::Fs().CopyFileReplace(backup.str(), main.str());
  m_strPath = main;
}

CIniFile::~CIniFile() {
  bool excluded = false;
  for (const wchar_t* name : kNoSaveOnDestroy) {
    if (m_strPath.Find(name) >= 0) excluded = true;
  }
  // The final save still runs under the lock; the handle is closed after it.
  if (!excluded) Save();
  m_hLock = nullptr;
  delete m_Sections.root;  // closes the lock handle and frees the map
}

void CIniFile::SetLock(std::shared_ptr<orv::Event> lock) {
  m_hLock = lock.get();
  m_Sections.root->lock = std::move(lock);
}

void CIniFile::SetReadOnly(bool read_only) {
  m_Sections.root->read_only = read_only;
}

void CIniFile::Unload() {
  Sections().clear();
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

bool CIniFile::ReadText(std::wstring* text) {
  WaitLock();
  // Within the text files' cap (far above the largest correction file): a larger file is not
  // read at all, and said so in the debugger output with its name.
  std::string bytes;
  orv::Fault why;
  const bool ok = orv::Fs().ReadRegularFile(m_strPath.str(), orv::kMaxTextFileBytes, &bytes, &why);
  Body& body = *m_Sections.root;
  body.read_error = ok || orv::IsNoSuchFile(why) ? std::string() : orv::EnglishText(why);
  if (ok) *text = orv::TextOfFile(bytes);
  SignalLock();
  if (!body.read_error.empty())
    DebugTrace("CIniFile: %s: %s\n", orv::ToUtf8(m_strPath.str()).c_str(), body.read_error.c_str());
  return ok;
}

int CIniFile::Load() {
  std::wstring text;
  if (!ReadText(&text) || text.empty()) return -1;
  return LoadText(text);
}

int CIniFile::LoadFromBytes(const std::string& bytes) {
  const std::wstring text = orv::TextOfFile(bytes);
  if (text.empty()) return -1;
  return LoadText(text);
}

std::string CIniFile::SavedFormOf(const std::string& bytes) {
  CIniFile store(CString(), true);
  store.SetReadOnly(true);
  const std::wstring text = orv::FromAnsi(bytes);
  if (!text.empty()) store.LoadText(text);
  return orv::ToAnsi(store.BuildText());
}

int CIniFile::LoadText(const std::wstring& text) {
  SectionTree& sections = Sections();
  sections.clear();
  int result = 0;
  std::wstring_view pending_name;
  std::map<std::wstring, orv::IniEntry, std::less<>> pending;
  auto add_key = [&pending](std::wstring_view key, std::wstring_view value) {
    // The first occurrence of a key wins. Saved files are sorted, so the end is usually the
    // right place: the hint saves the search.
    const size_t before = pending.size();
    auto it = pending.try_emplace(pending.end(), Lower(key));
    if (pending.size() != before) {
      it->second = orv::IniEntry{CString(std::wstring(key)), CString(std::wstring(value))};
    }
  };
  auto commit = [&sections, &pending_name, &pending]() {
    // A repeated section keeps its first block; the later one is dropped whole.
    auto [it, added] = sections.try_emplace(Lower(pending_name));
    if (added) it->second = orv::IniSection{CString(std::wstring(pending_name)), std::move(pending)};
    pending.clear();
  };

  std::vector<std::wstring_view> lines;
  orv::SplitIniPieces(text, L"\r\n", static_cast<size_t>(-1), &lines);
  std::vector<std::wstring_view> parts;
  for (std::wstring_view line : lines) {
    parts.clear();
    orv::SplitIniPieces(line, L"=", 2, &parts);
    if (parts.size() == 2) {
      add_key(parts[0], parts[1]);
      continue;
    }
    if (line.front() == L'[' && line.find(L']') == line.size() - 1) {
      const std::wstring_view name = line.substr(1, line.size() - 2);
      if (!SameName(name, pending_name)) {
        // Keys met before the first header move on into that section.
        if (!pending_name.empty()) commit();
        pending_name = name;
      }
      if (SameName(name, L"FileEnd")) result = 1;
      continue;
    }
    if (parts.size() == 1 && line.find(L'=') != std::wstring_view::npos) add_key(parts[0], L"");
  }
  if (!pending.empty()) commit();
  Recount();
  m_bLoaded = true;
  return result;
}

std::wstring CIniFile::BuildText() const {
  std::wstring text;
  const SectionTree& sections = Sections();
  if (sections.empty()) return text;
  size_t size = 24;
  for (const auto& [lower, section] : sections) {
    size += section.name.str().size() + 4;
    for (const auto& [lower_key, entry] : section.entries) {
      size += entry.key.str().size() + entry.value.str().size() + 3;
    }
  }
  text.reserve(size);
  text += L"[FileBegin]\r\n";
  for (const auto& [lower, section] : sections) {
    if (section.entries.empty()) continue;
    text += L'[';
    text += section.name.str();
    text += L"]\r\n";
    for (const auto& [lower_key, entry] : section.entries) {
      text += entry.key.str();
      text += L'=';
      text += entry.value.str();
      text += L"\r\n";
    }
  }
  text += L"[FileEnd]\r\n";
  return text;
}

bool CIniFile::Save() {
  WaitLock();
  bool ok = false;
  Body& body = *m_Sections.root;
  if (m_bLoaded && !body.read_only) {
    const std::string bytes = orv::ToAnsi(BuildText());
    // The store rewrites the file it read, by the rule for the kind its owner set.
    std::string error;
    ok = orv::WriteOwnFile(m_strPath.str(), bytes, *body.kind, &error);
    if (ok && body.on_saved) body.on_saved(bytes);
  }
  SignalLock();
  return ok;
}

const orv::IniEntry* CIniFile::Find(const CString& section, const CString& key) const {
  const SectionTree& sections = Sections();
  auto s = sections.find(LowerName(section.str()).view());
  if (s == sections.end()) return nullptr;
  auto e = s->second.entries.find(LowerName(key.str()).view());
  return e == s->second.entries.end() ? nullptr : &e->second;
}

CString CIniFile::GetString(const CString& section, const CString& key, const CString& def) {
  if (!m_bLoaded) {
    return CString(orv::ProfileGetString(section.str(), key.str(), def.str(), m_strPath.str()));
  }
  const orv::IniEntry* entry = Find(section, key);
  return entry ? entry->value : def;
}

int CIniFile::GetInt(const CString& section, const CString& key, int def) {
  if (!m_bLoaded) return orv::ProfileGetInt(section.str(), key.str(), def, m_strPath.str());
  const orv::IniEntry* entry = Find(section, key);
  return entry ? orv::wtoi(entry->value.GetString()) : def;
}

float CIniFile::GetFloat(const CString& section, const CString& key, float def) {
  double value;
  if (!m_bLoaded) {
    const std::wstring text = orv::ProfileGetString(section.str(), key.str(), L"", m_strPath.str());
    if (text.empty()) return def;
    value = orv::wtof(text.c_str());
  } else {
    const orv::IniEntry* entry = Find(section, key);
    if (entry == nullptr) return def;
    value = orv::wtof(entry->value.GetString());
  }
  // IEEE narrowing: values beyond the float range become infinities, NaN stays NaN.
  return static_cast<float>(value);
}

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
    s = body.sections.emplace(std::wstring(lower_section.view()), orv::IniSection{section, {}}).first;
    Recount();
  }
  const LowerName lower_key(key.str());
  auto e = s->second.entries.find(lower_key.view());
  if (e == s->second.entries.end()) {
    s->second.entries.emplace(std::wstring(lower_key.view()), orv::IniEntry{key, value});
  } else if (e->second.value == value) {
    return;  // no change
  } else {
    e->second.value = value;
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
  body.sections.erase(s);
  Recount();
  if (body.on_changed) body.on_changed();
  return 1;
}
