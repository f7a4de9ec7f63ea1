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
#include "platform/fault.h"

class CIniFile;

class ORVLANG_API CLang {
 public:
  // The process's table, read on first use; lives until the process ends.
  static CLang* Instance();

  // A table read from one language file (tests, tools), within the program files' cap. A missing
  // or unreadable file gives an empty table.
  explicit CLang(const std::wstring& file);
  // The same, but a file that cannot be read gives the English table built into the program,
  // with Problem saying why: what Instance reads.
  static std::unique_ptr<CLang> OrBuiltInEnglish(const std::wstring& file);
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

  // Why the process's table is not the chosen language's own file, for its users to say: the
  // file cannot be read (missing, beyond the cap, damaged), so the English table built into the
  // program stands in (IDS_LANG_BUILT_IN), or the language has no table and zh_CN's is used
  // (IDS_LANG_OTHER_TABLE). No fault when it is.
  const orv::Fault& Problem() const { return problem_; }

 private:
  enum class Missing { kEmpty, kBuiltInEnglish };  // what a table that cannot be read becomes
  CLang(const std::wstring& file, Missing missing);

  std::wstring file_;
  std::wstring language_;
  std::unique_ptr<CIniFile> table_;  // read once, then only looked up
  bool built_in_ = false;            // the English table compiled in stands in for the file
  orv::Fault problem_;
  std::mutex mu_;
  std::set<std::wstring> reported_;  // keys already logged as missing
};
