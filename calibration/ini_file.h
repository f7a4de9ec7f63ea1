// CIniFile: the keyed text store of the correction files and the configuration file: sections of
// key=value lines. Cached mode (after a Load that read text): the whole file sits in an ordered,
// case-insensitive map and Save rewrites it in one go between "[FileBegin]" and "[FileEnd]".
// Direct mode (nothing loaded): every read and write goes to the private-profile functions.
// Files are text in the system code page; Load reads a file that starts with the UTF-16 LE
// byte-order mark as UTF-16, as those functions do (the Windows package's language tables), and
// Save writes the code page.
//
// The object's layout is shared with the host, which creates most stores (28 bytes in the 32-bit
// layout): the table of virtual operations, m_strDir, m_strPath, m_hLock, m_bLoaded and the
// section map as its root pointer and element count. What else a store keeps (the sections
// themselves, its reference on the lock, its read-only flag, gathered direct-mode writes) lives
// in the body that the map's root points to. The body keeps the text it loaded and, for each
// section, its entries as places in that text, sorted by key: loading makes no string per key or
// value, and a look-up is a binary search. The text is the file's bytes where they read one to one
// as UTF-8 (platform/text_codec.h: plain ASCII, or UTF-8 under the UTF-8 code page), else the
// decoded wide text; values set later are kept beside it.
//
// The object owns its map and its handle on the lock; the lock event itself is shared by the
// users of one file. One object is used by one thread at a time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calibration/calibration_api.h"
#include "platform/cstring.h"
#include "platform/event.h"
#include "platform/written_kind.h"

class ORV_CALIBRATION_API CIniFile {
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
  // Load from the bytes of the file as read elsewhere (a checked read): the same as Load of a file
  // that holds them. The second form keeps the bytes it is given as its text where it can.
  int LoadFromBytes(const std::string& bytes);
  int LoadFromBytes(std::string&& bytes);
  // Cached mode only; false when not cached, read-only, or the file could not be written (the old
  // file is then left whole).
  bool Save();

  CString GetString(const CString& section, const CString& key, const CString& def);
  // What GetString gives, as a view that lasts until the store changes or *scratch is used
  // again: for readers of many values (the points of a correction file), without a string each.
  std::wstring_view GetView(std::wstring_view section, std::wstring_view key, std::wstring_view def,
                            std::wstring* scratch);
  // The value as the UTF-8 bytes of the file, a view into the store that lasts until it changes:
  // true where the store holds the file's bytes as its text and the value is the one loaded.
  // Otherwise false (also for a missing key), and GetView tells.
  bool PeekUtf8(std::wstring_view section, std::wstring_view key, std::string_view* bytes);
  int GetInt(const CString& section, const CString& key, int def);
  float GetFloat(const CString& section, const CString& key, float def);
  void SetString(const CString& section, const CString& key, const CString& value);
  void SetInt(const CString& section, const CString& key, int value);
  void SetFloat(const CString& section, const CString& key, float value);
  // Non-zero when done (cached: the section existed).
  int DeleteSection(const CString& section);

  // The lock around whole-file reads and writes, set by the creator; shared with other stores of
  // the same file.
  void SetLock(std::shared_ptr<orv::Event> lock);
  // A read-only store never writes its file: Save fails and destruction leaves the file alone.
  void SetReadOnly(bool read_only);
  // The kind of file the store writes (platform/write_rule.h): its saves and batches replace an
  // existing file only when it is of that kind, checked on the file replaced. Any regular file
  // until set.
  void SetWrittenKind(const orv::WrittenKind& kind);

  // Drops the cached content: the store is back in the direct mode, as if nothing was loaded.
  // For the owner of a store whose file has gone.
  void Unload();

  // Called after each change of the content (SetString, SetInt, SetFloat with a new value,
  // DeleteSection; a direct-mode write after it reached the file, or failed), on the changing
  // thread, so that the owner of a store can save it at once or follow it.
  void SetChangeObserver(std::function<void()> observer);
  // Called after each successful Save with the bytes now in the file, so that the owner of the
  // store can tell its own writes from someone else's. Runs on the saving thread.
  void SetSaveObserver(std::function<void(const std::string& bytes)> observer);

  // The bytes a cached store saves after loading the file text `bytes`: the store's own form of
  // that content (sorted, markers added, duplicates and lines without "=" gone). Two files with
  // the same form hold the same sections, keys and values.
  static std::string SavedFormOf(const std::string& bytes);

  // Direct mode: the writes and deletions that follow are gathered and reach the file at once, at
  // CommitWrites, through a temporary file renamed over it; reads in between see the file as it
  // was. No effect in the cached mode, whose Save writes at once anyway.
  void BeginWrites();
  // Ends what BeginWrites began. False when the file could not be replaced (it is then as it
  // was; the failure also counts in FailedDirectWrites).
  bool CommitWrites();

  const CString& GetPath() const { return m_strPath; }
  bool IsCached() const { return m_bLoaded; }
  // Direct-mode writes that did not reach the file so far (they return nothing themselves).
  int FailedDirectWrites() const;
  // Why the last Load could not read an existing file, in the file system's words ("is larger
  // than 16 MB; not a file of this kind", "Permission denied"); empty when it read the file or
  // there was none.
  const std::string& ReadError() const;

 private:
  friend struct CIniFileLayout;  // the layout check
  struct Body;                   // ini_file.cpp
  // The ordered map of sections in the shared layout: its root and its element count. The root
  // leads to the body, which holds the sections.
  struct SectionMap {
    Body* root = nullptr;
    size_t count = 0;
  };

  void Recount();
  void WaitLock();
  void SignalLock();
  bool ReadBytes(std::string* bytes);
  // Loads the text of bytes (a file's, or with utf16_mark false the code page's reading alone).
  int LoadBytes(std::string bytes, bool utf16_mark);
  // The cached value of section and key as a view (see GetView); false when there is none.
  bool Find(std::wstring_view section, std::wstring_view key, std::wstring* scratch,
            std::wstring_view* value) const;

  CString m_strDir;
  CString m_strPath;
  orv::Event* m_hLock = nullptr;  // the body holds the reference that keeps it alive
  bool m_bLoaded = false;
  SectionMap m_Sections;
};

namespace orv {

// The store's splitting rule, also used for the points of a correction file: trim the text; empty
// gives nothing, no separator gives the text itself; otherwise leading separators are dropped and
// the text is cut at each separator, pieces trimmed and empty ones dropped. Linear in the length.
ORV_CALIBRATION_API std::vector<std::wstring> SplitIniText(std::wstring_view text, std::wstring_view sep);
// The same pieces as views into text, at most max_pieces of them, appended to *pieces; also for
// UTF-8 text and a separator that is one ASCII character.
void SplitIniPieces(std::wstring_view text, std::wstring_view sep, size_t max_pieces,
                    std::vector<std::wstring_view>* pieces);
void SplitIniPieces(std::string_view text, char sep, size_t max_pieces,
                    std::vector<std::string_view>* pieces);

}  // namespace orv
