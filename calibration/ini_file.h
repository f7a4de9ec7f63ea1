// CIniFile: the keyed text store of the correction files and the configuration file: sections of
// key=value lines. Cached mode (after a Load that read text): the whole file sits in an ordered,
// case-insensitive map and Save rewrites it in one go between "[FileBegin]" and "[FileEnd]".
// Direct mode (nothing loaded): every read and write goes to the private-profile functions.
//
// The object owns its map and its handle on the lock; the lock event itself is shared by the
// users of one file. One object is used by one thread at a time.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calibration/orvcali_api.h"
#include "platform/cstring.h"
#include "platform/event.h"

struct IniEntry {
  CString key;  // as first met
  CString value;
};

struct IniSection {
  CString name;                              // as first met
  std::map<std::wstring, IniEntry> entries;  // by lower-cased key
};

class ORVCALI_API CIniFile {
 public:
  // bAbsolute: name is a full path and nothing is read. Otherwise name is relative to the data
  // folder, the file is loaded, and a complete backup under "AutoSave/" replaces a main file that
  // is missing or lacks "[FileEnd]".
  CIniFile(CString name, bool bAbsolute);
  CIniFile(const CIniFile&) = delete;
  CIniFile& operator=(const CIniFile&) = delete;
  // Saves a cached store (except the host's own parameter files), then closes the lock handle.
  virtual ~CIniFile();

  // -1: unreadable or empty, nothing changed; 1: read and "[FileEnd]" met; 0: read without it.
  int Load();
  // Cached mode only; false when not cached, read-only, or the file could not be written (the old
  // file is then left whole).
  bool Save();

  CString GetString(CString section, CString key, CString def);
  int GetInt(CString section, CString key, int def);
  float GetFloat(CString section, CString key, float def);
  void SetString(CString section, CString key, CString value);
  void SetInt(CString section, CString key, int value);
  void SetFloat(CString section, CString key, float value);
  // Non-zero when done (cached: the section existed).
  int DeleteSection(CString section);

  // The lock around whole-file reads and writes, set by the creator; shared with other stores of
  // the same file.
  void SetLock(std::shared_ptr<orv::Event> lock) { m_hLock = std::move(lock); }
  // A read-only store never writes its file: Save fails and destruction leaves the file alone.
  void SetReadOnly(bool read_only) { m_bReadOnly = read_only; }

  // Drops the cached content: the store is back in the direct mode, as if nothing was loaded.
  // For the owner of a store whose file has gone.
  void Unload() {
    m_Sections.clear();
    m_bLoaded = false;
  }

  const CString& GetPath() const { return m_strPath; }
  bool IsCached() const { return m_bLoaded; }

 private:
  void WaitLock();
  void SignalLock();
  bool ReadText(std::wstring* text);
  std::wstring BuildText() const;

  CString m_strDir;
  CString m_strPath;
  std::shared_ptr<orv::Event> m_hLock;
  bool m_bLoaded = false;
  std::map<std::wstring, IniSection> m_Sections;  // by lower-cased name
  bool m_bReadOnly = false;
};

// The store's splitting rule, also used for the points of a correction file: trim the text; empty
// gives nothing, no separator gives the text itself; otherwise leading separators are dropped and
// the text is cut at each separator, pieces trimmed and empty ones dropped. Linear in the length.
std::vector<std::wstring> SplitIniText(const std::wstring& text, const std::wstring& sep);
