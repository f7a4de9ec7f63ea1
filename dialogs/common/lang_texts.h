// The host's language table as the dialog framework's text source (framework/local_text.h): the
// module installs it when it loads, so that its templates and literals show in the table's
// language. Header-only; any thread.
#pragma once

#include <string>

#include "framework/local_text.h"
#include "hostapi/lang.h"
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

// Makes the process's language table the framework's text source.
inline void UseLanguageTableTexts() {
  static const LangTextSource source;
  orv::ui::SetTextSource(&source);
}

}  // namespace orv
