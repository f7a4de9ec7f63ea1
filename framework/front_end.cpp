// The process's front end and the defaults of the interface.
#include "framework/front_end_spi.h"

#include <atomic>
#include <cmath>

#include "framework/dialog.h"
#include "framework/grid_ctrl.h"
#include "framework/headless.h"
#include "framework/message_queue.h"
#include "framework/window_state.h"

namespace orv::ui {

FrontEnd* DefaultFrontEnd();  // headless.cpp

namespace {
// Null stands for the default front end, which is then looked up at each use. The pointer is not
// owned, so a front end must live for as long as it is set.
std::atomic<FrontEnd*> g_front_end{nullptr};
}

FrontEnd::~FrontEnd() = default;

void FrontEnd::WaitForWork(ThreadQueue& queue, int64_t deadline_ms) {
  queue.WaitForWork(deadline_ms);
}

// Without a real font: the units of a typical dialog font at 96 dots per inch (8 points give
// 6 x 13, as the usual dialog font does), growing with the size.
BaseUnits FrontEnd::UnitsForFont(int points, const std::wstring& face) {
  (void)face;
  // Points are 1/72 inch. For 8 points: 10.67 pixels, times 1.2 is 12.8, so y is 13; 13 times 0.47
  // is 6.11, so x is 6.
  double pixel_height = points * 96.0 / 72.0;
  BaseUnits u;
  u.y = static_cast<int>(std::lround(pixel_height * 1.2));
  u.x = static_cast<int>(std::lround(u.y * 0.47));
  // Keeps both units at 1 or more even for a size of 0, so that converted sizes do not collapse to
  // nothing.
  if (u.x < 1) u.x = 1;
  if (u.y < 1) u.y = 1;
  return u;
}

int FrontEnd::TextWidth(const std::wstring& text, const BaseUnits& units) {
  int width = 0;
  // Characters from U+2E80 up, where the East Asian scripts begin, count double: two Latin letters
  // and one Chinese character at x = 6 make 24 pixels.
  for (wchar_t c : text) width += (c >= 0x2E80) ? 2 * units.x : units.x;
  return width;
}

void FrontEnd::InputFocus(WindowState* control) {
  OperatorSetFocus(control);
}

void FrontEnd::InputClick(WindowState* control) {
  OperatorClickWithFocus(control);
}

void FrontEnd::InputType(WindowState* edit, const std::wstring& text) {
  // Focus first, as with a real user, so the control left behind gets its focus change before the
  // text arrives.
  OperatorSetFocus(edit);
  OperatorType(edit, text);
}

void FrontEnd::InputSelect(WindowState* combo, int index) {
  OperatorSetFocus(combo);
  OperatorSelect(combo, index);
}

void FrontEnd::InputKey(WindowState* target, UINT virtual_key, bool shift) {
  OperatorKey(target, virtual_key, shift);
}

void FrontEnd::InputNextControl(WindowState* dialog) {
  // A null state or a window that is not a CDialog is passed over silently.
  if (CDialog* d = dialog ? dynamic_cast<CDialog*>(dialog->wnd) : nullptr) d->NextDlgCtrl();
}

void FrontEnd::InputClose(WindowState* dialog) {
  OperatorClose(dialog);
}

bool FrontEnd::InputEditCell(WindowState* grid, int row, int column, const std::wstring& text,
                             bool press_enter) {
  CGridCtrl* g = dynamic_cast<CGridCtrl*>(grid->wnd);
  if (!g) return false;
  OperatorSetFocus(grid);
  // A refused cell returns false, but the focus has already moved to the grid. Without press_enter
  // the editor stays open with the new text.
  if (!g->BeginEdit(row, column)) return false;
  g->SetEditText(text.c_str());
  if (press_enter) OperatorKey(grid, VK_RETURN);
  return true;
}

bool FrontEnd::SaveScreenshot(WindowState* dialog, const std::wstring& path) {
  (void)dialog;
  (void)path;
  // The base class draws nothing, so it reports that no picture was written.
  return false;
}

std::vector<std::string> FrontEnd::TextsThatDoNotFit(WindowState* dialog) {
  (void)dialog;
  return {};
}

FrontEnd& CurrentFrontEnd() {
  FrontEnd* f = g_front_end.load();
  return f ? *f : *DefaultFrontEnd();
}

FrontEnd* SetFrontEnd(FrontEnd* front_end) {
  // Hands back the previous pointer, so a caller can restore it later; null brings the default
  // back.
  return g_front_end.exchange(front_end);
}

bool SaveScreenshot(CWnd& dialog, const std::wstring& path) {
  return dialog.m_hWnd && CurrentFrontEnd().SaveScreenshot(dialog.m_hWnd, path);
}

std::vector<std::string> TextsThatDoNotFit(CWnd& dialog) {
  if (!dialog.m_hWnd) return {};
  return CurrentFrontEnd().TextsThatDoNotFit(dialog.m_hWnd);
}

std::vector<FileFilter> ParseFileFilter(const std::wstring& filter) {
  std::vector<FileFilter> out;
  std::vector<std::wstring> parts;
  size_t start = 0;
  while (start <= filter.size()) {
    size_t bar = filter.find(L'|', start);
    if (bar == std::wstring::npos) {
      if (start < filter.size()) parts.push_back(filter.substr(start));
      break;
    }
    parts.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  // Takes the parts in pairs of name and patterns. "Cal FILE(*.cor)|*.cor||" splits into the name,
  // "*.cor" and an empty part, giving one filter; a last part without a partner is dropped.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;  // "||" ends the list
    out.push_back(FileFilter{parts[i], parts[i + 1]});
  }
  return out;
}

}  // namespace orv::ui
