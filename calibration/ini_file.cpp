#include "calibration/ini_file.h"

#include "platform/files.h"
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

// Trimmed [begin, end) of text.
void TrimRange(const std::wstring& text, size_t* begin, size_t* end) {
  while (*begin < *end && IsSpace(text[*begin])) ++*begin;
  while (*end > *begin && IsSpace(text[*end - 1])) --*end;
}

std::wstring Lower(const CString& text) {
  return orv::AsciiLower(text.str());
}

}  // namespace

std::vector<std::wstring> SplitIniText(const std::wstring& text, const std::wstring& sep) {
  std::vector<std::wstring> pieces;
  size_t begin = 0, end = text.size();
  TrimRange(text, &begin, &end);
  if (begin == end) return pieces;
  const size_t first = sep.empty() ? std::wstring::npos : text.find(sep, begin);
  if (first == std::wstring::npos || first + sep.size() > end) {
    pieces.emplace_back(text, begin, end - begin);
    return pieces;
  }
  while (text.compare(begin, sep.size(), sep) == 0 && begin + sep.size() <= end) {
    begin += sep.size();
  }
  // Cutting at each separator of "text + sep": the last piece runs to the end.
  while (begin < end) {
    size_t cut = text.find(sep, begin);
    if (cut == std::wstring::npos || cut + sep.size() > end) cut = end;
    size_t b = begin, e = cut;
    TrimRange(text, &b, &e);
    if (b < e) pieces.emplace_back(text, b, e - b);
    begin = cut == end ? end : cut + sep.size();
  }
  return pieces;
}

CIniFile::CIniFile(CString name, bool bAbsolute) {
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
  m_hLock.reset();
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
  std::string bytes;
  const bool ok = orv::Fs().ReadFile(m_strPath.str(), &bytes);
  if (ok) *text = orv::FromAnsi(bytes);
  SignalLock();
  return ok;
}

int CIniFile::Load() {
  std::wstring text;
  if (!ReadText(&text) || text.empty()) return -1;

  m_Sections.clear();
  int result = 0;
  CString pending_name;
  std::map<std::wstring, IniEntry> pending;
  auto add_key = [&pending](const std::wstring& key, const std::wstring& value) {
    pending.try_emplace(orv::AsciiLower(key), IniEntry{CString(key), CString(value)});
  };
  auto commit = [this, &pending_name, &pending]() {
    // A repeated section keeps its first block; the later one is dropped whole.
    auto [it, added] = m_Sections.try_emplace(Lower(pending_name), IniSection{pending_name, {}});
    if (added) it->second.entries = std::move(pending);
    pending.clear();
  };

  for (const std::wstring& line : SplitIniText(text, L"\r\n")) {
    std::vector<std::wstring> parts = SplitIniText(line, L"=");
    if (parts.size() >= 2) {
      add_key(parts[0], parts[1]);
      continue;
    }
    if (line.front() == L'[' && line.find(L']') == line.size() - 1) {
      const CString name(line.substr(1, line.size() - 2));
      if (name.CompareNoCase(pending_name) != 0) {
        // Keys met before the first header move on into that section.
        if (!pending_name.IsEmpty()) commit();
        pending_name = name;
      }
      if (name.CompareNoCase(L"FileEnd") == 0) result = 1;
      continue;
    }
    if (parts.size() == 1 && line.find(L'=') != std::wstring::npos) add_key(parts[0], L"");
  }
  if (!pending.empty()) commit();
  m_bLoaded = true;
  return result;
}

std::wstring CIniFile::BuildText() const {
  std::wstring text;
  if (m_Sections.empty()) return text;
  text += L"[FileBegin]\r\n";
  for (const auto& [lower, section] : m_Sections) {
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
  if (m_bLoaded && !m_bReadOnly) {
    ok = orv::Fs().WriteFileAtomic(m_strPath.str(), orv::ToAnsi(BuildText()));
  }
  SignalLock();
  return ok;
}

CString CIniFile::GetString(CString section, CString key, CString def) {
  if (!m_bLoaded) {
    return CString(orv::ProfileGetString(section.str(), key.str(), def.str(), m_strPath.str()));
  }
  auto s = m_Sections.find(Lower(section));
  if (s == m_Sections.end()) return def;
  auto e = s->second.entries.find(Lower(key));
  if (e == s->second.entries.end()) return def;
  return e->second.value;
}

int CIniFile::GetInt(CString section, CString key, int def) {
  if (!m_bLoaded) return orv::ProfileGetInt(section.str(), key.str(), def, m_strPath.str());
  auto s = m_Sections.find(Lower(section));
  if (s == m_Sections.end()) return def;
  auto e = s->second.entries.find(Lower(key));
  if (e == s->second.entries.end()) return def;
  return orv::wtoi(e->second.value.GetString());
}

float CIniFile::GetFloat(CString section, CString key, float def) {
  CString text;
  if (!m_bLoaded) {
    text = CString(orv::ProfileGetString(section.str(), key.str(), L"", m_strPath.str()));
    if (text.IsEmpty()) return def;
  } else {
    auto s = m_Sections.find(Lower(section));
    if (s == m_Sections.end()) return def;
    auto e = s->second.entries.find(Lower(key));
    if (e == s->second.entries.end()) return def;
    text = e->second.value;
  }
  // IEEE narrowing: values beyond the float range become infinities, NaN stays NaN.
  return static_cast<float>(orv::wtof(text.GetString()));
}

void CIniFile::SetString(CString section, CString key, CString value) {
  if (!m_bLoaded) {
    orv::ProfileWriteString(section.str(), key.str(), value.str(), m_strPath.str());
    return;
  }
  IniSection& s = m_Sections.try_emplace(Lower(section), IniSection{section, {}}).first->second;
  auto [it, added] = s.entries.try_emplace(Lower(key), IniEntry{key, value});
  if (!added) it->second.value = value;
}

void CIniFile::SetInt(CString section, CString key, int value) {
  CString text;
  text.Format(L"%d", value);
  SetString(section, key, text);
}

void CIniFile::SetFloat(CString section, CString key, float value) {
  CString text;
  text.Format(L"%e", static_cast<double>(value));
  SetString(section, key, text);
}

int CIniFile::DeleteSection(CString section) {
  if (!m_bLoaded) return orv::ProfileDeleteSection(section.str(), m_strPath.str()) ? 1 : 0;
  return m_Sections.erase(Lower(section)) > 0 ? 1 : 0;
}
