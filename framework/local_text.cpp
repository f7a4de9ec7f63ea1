/*
 * Swaps dialog texts for those of one process-wide source held in an atomic pointer.
 * LocaliseTemplate builds a key for the caption and each control, and LocalText keeps the written
 * text when the source is null, lacks the key or holds an empty text.
 */
#include "framework/local_text.h"

#include <atomic>

namespace orv::ui {
namespace {

std::atomic<const TextSource*> g_source{nullptr};

}  // namespace

void SetTextSource(const TextSource* source) {
  g_source.store(source);
}

const TextSource* CurrentTextSource() {
  return g_source.load();
}

std::wstring LocalText(const std::wstring& key, const std::wstring& literal) {
  const TextSource* source = g_source.load();
  std::wstring text;
  if (source != nullptr && source->Find(key, &text) && !text.empty()) return text;
  return literal;
}

std::wstring TemplateTextKey(const DialogTemplate& t, const ControlTemplate* control) {
  std::wstring key = L"DLG" + std::to_wstring(t.id);
  if (control == nullptr) return key;
  if (control->id != -1) return key + L"_" + std::to_wstring(control->id);
  int n = 0;
  // Matches by address, so control must point into t.controls. With ids -1, 7, -1 the last one
  // gets _S2.
  for (const ControlTemplate& c : t.controls) {
    if (c.id == -1) ++n;
    if (&c == control) break;
  }
  return key + L"_S" + std::to_wstring(n);
}

void LocaliseTemplate(DialogTemplate* t) {
  if (g_source.load() == nullptr) return;
  t->caption = LocalText(TemplateTextKey(*t, nullptr), t->caption);
  for (ControlTemplate& c : t->controls) c.text = LocalText(TemplateTextKey(*t, &c), c.text);
}

}  // namespace orv::ui
