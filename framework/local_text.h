// Texts in the operator's language. The dialogs' templates and their fixed literals are written
// in the dialogs' own language; a process-wide text source (the host's language table, installed
// by the module when it loads) may carry another text for each under a key of ours:
//
//   a dialog's caption        DLG<dialog id>                 DLG102
//   a control with an id      DLG<dialog id>_<control id>    DLG102_1044
//   an unnamed control (-1)   DLG<dialog id>_S<n>            DLG18033_S1 (the n-th unnamed one)
//   a literal in the code     a key named after it           LIT_IMPORT_DONE
//
// A key the source lacks shows the text as written, so a table that carries none of these keys
// shows the templates and literals exactly. Combo items are not looked up. Any thread; set the
// source once, before the first dialog is made.
#pragma once

#include <string>

#include "framework/dialog_template.h"
#include "framework/framework_api.h"

namespace orv::ui {

class ORV_FRAMEWORK_API TextSource {
 public:
  virtual ~TextSource() = default;
  // The text for key, when the source has one.
  virtual bool Find(const std::wstring& key, std::wstring* text) const = 0;
};

// The process's source (nullptr: none, every text as written). The caller keeps it alive.
ORV_FRAMEWORK_API void SetTextSource(const TextSource* source);
ORV_FRAMEWORK_API const TextSource* CurrentTextSource();

// The source's text for key, else literal.
ORV_FRAMEWORK_API std::wstring LocalText(const std::wstring& key, const std::wstring& literal);

// The key of a template's caption (control nullptr) or of one of its controls.
ORV_FRAMEWORK_API std::wstring TemplateTextKey(const DialogTemplate& t,
                                               const ControlTemplate* control);

// The template with its caption and control texts replaced by the source's texts.
ORV_FRAMEWORK_API void LocaliseTemplate(DialogTemplate* t);

}  // namespace orv::ui
