// CLang: the host's language table: texts by key for the dialogs' captions, controls and
// messages. The process's table (Instance) reads lang/<language>.lng beside the host's libraries,
// a keyed text file with one section "lang" of key=text lines; the language is the one the
// system chose (platform/language.h: ORVCALI_LANG, default zh_CN), the table of its language part
// when it has none of its own ("en" for "en_US"). A key without text gives the key itself and
// one run-log line.
// Thread-safe: the table is read once and only looked up afterwards.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "hostapi/orvlang_api.h"
#include "platform/cstring.h"

class CIniFile;

class ORVLANG_API CLang {
 public:
  // The process's table, read on first use; lives until the process ends.
  static CLang* Instance();

  // A table read from one language file (tests, tools). A missing file gives an empty table.
  explicit CLang(const std::wstring& file);
  ~CLang();
  CLang(const CLang&) = delete;
  CLang& operator=(const CLang&) = delete;

  CString GetString(const CString& key);
  // True when the table has a text for key (no log line).
  bool HasString(const CString& key) const;
  const std::wstring& Language() const { return language_; }
  const std::wstring& File() const { return file_; }

  // The language the system chose (orv::ChosenLanguage, platform/language.h): ORVCALI_LANG when
  // it is a plain name (letters, digits, '_', '-'; the name becomes part of a path), else the
  // program's default. The table read may be of its language part or zh_CN (Instance).
  static std::wstring ChosenLanguage();
  // The folder holding the language files: lang/ beside the host's libraries.
  static std::wstring LanguageFolder();

 private:
  std::wstring file_;
  std::wstring language_;
  std::unique_ptr<CIniFile> table_;  // read once, then only looked up
  std::mutex mu_;
  std::set<std::wstring> reported_;  // keys already logged as missing
};
