// The host's language table as the dialog framework's text source (framework/local_text.h): the
// module installs it when it loads, so that its templates and literals show in the table's
// language. Header-only; any thread.
#pragma once

#include <string>

#include "framework/local_text.h"
#include "hostapi/lang.h"
#include "platform/fault.h"
#include "platform/text_codec.h"

namespace orv {

class LangTextSource : public orv::ui::TextSource {
 public:
  bool Find(const std::wstring& key, std::wstring* text) const override {
    CLang* lang = CLang::Instance();
    if (!lang->HasString(CString(key))) return false;
    *text = lang->GetString(CString(key)).str();
    return true;
  }
};

// The table's text for key in UTF-8, "" when it has none (a word lookup for the pictures).
inline std::string LangTextUtf8(const std::string& key) {
  CLang* lang = CLang::Instance();
  const CString k(orv::FromUtf8(key));
  return lang->HasString(k) ? orv::ToUtf8(lang->GetString(k).str()) : std::string();
}

// A fault (platform/fault.h) worded in the table's language, UTF-8: the one way the dialogs and
// the tool word what the libraries found.
inline std::string FaultText(const orv::Fault& fault) {
  return orv::Words(fault, LangTextUtf8);
}

// Makes the process's language table the framework's text source.
inline void UseLanguageTableTexts() {
  static const LangTextSource source;
  orv::ui::SetTextSource(&source);
}

}  // namespace orv
