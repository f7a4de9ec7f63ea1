// DDX_ and DDV_: conversions both ways, range checks and their failure messages.
#include "framework/data_exchange.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <mutex>

#include "framework/controls.h"
#include "framework/framework_text.h"
#include "framework/internal.h"
#include "framework/operator_services.h"
#include "framework/win_names.h"

using orv::ui::WindowState;

namespace {

bool IsSpace(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// A whole number with optional sign and surrounding spaces, nothing else.
bool ParseInteger(const std::wstring& text, long long* value) {
  // Indexes mark the parts of the text: for " -12 ", start is 1 at the sign, digits is 2 and end
  // is 4, so "-12" is converted. On failure value is left untouched.
  size_t i = 0, n = text.size();
  while (i < n && IsSpace(text[i])) ++i;
  size_t start = i;
  if (i < n && (text[i] == L'+' || text[i] == L'-')) ++i;
  size_t digits = i;
  while (i < n && text[i] >= L'0' && text[i] <= L'9') ++i;
  // A sign alone or an empty field has no digits and is refused.
  if (i == digits) return false;
  size_t end = i;
  while (i < n && IsSpace(text[i])) ++i;
  // Anything left after the trailing spaces refuses the text, so "12 3" and "1.5" are not read as
  // 12 and 1.
  if (i != n) return false;
  // wcstoll reports overflow only through errno, which it does not reset on success, so it is
  // cleared first.
  errno = 0;
  long long v = std::wcstoll(text.substr(start, end - start).c_str(), nullptr, 10);
  if (errno == ERANGE) return false;
  *value = v;
  return true;
}

// A finite decimal number with surrounding spaces, nothing else.
bool ParseReal(const std::wstring& text, double* value) {
  const wchar_t* s = text.c_str();
  while (IsSpace(*s)) ++s;
  if (*s == 0) return false;
  // Only decimal forms: no hexadecimal, infinity or nan.
  for (const wchar_t* p = s; *p; ++p) {
    wchar_t c = *p;
    // This filter looks at single characters only. "0x10" stops at the x, while "1 2" passes and
    // is refused after the conversion, because text remains behind the number.
    bool ok = (c >= L'0' && c <= L'9') || c == L'.' || c == L'+' || c == L'-' || c == L'e' ||
              c == L'E' || IsSpace(c);
    if (!ok) return false;
  }
  wchar_t* end = nullptr;
  errno = 0;
  double v = std::wcstod(s, &end);
  // Refuses text with no number in it, such as "+", and values too large for a double, such as
  // 1e999.
  if (end == s || errno == ERANGE || !std::isfinite(v)) return false;
  while (IsSpace(*end)) ++end;
  if (*end != 0) return false;
  *value = v;
  return true;
}

CWnd* Control(CDataExchange* dx, int id) {
  // PrepareCtrl throws when the dialog has no such control, so callers use the returned pointer
  // without a null test. It also records id as the control a later failure is about.
  dx->PrepareCtrl(id);
  return dx->m_pDlgWnd->GetDlgItem(id);
}

// The label of the control id of dialog: the static text that stands left of it on its line, as
// a template's labels do, nearest first; empty when there is none.
std::wstring LabelOf(CWnd* dialog, int id) {
  CWnd* control = dialog ? dialog->GetDlgItem(id) : nullptr;
  orv::ui::WindowState* c = control ? control->m_hWnd : nullptr;
  if (!c || !c->parent) return L"";
  CRect at;
  {
    // The control's rectangle is copied and its lock released before the loop locks the siblings,
    // so this function holds one window's lock at a time.
    std::lock_guard<std::mutex> lock(c->mu);
    at = c->rect;
  }
  std::wstring label;
  long best = LONG_MAX;
  for (const std::shared_ptr<orv::ui::WindowState>& w : c->parent->children) {
    if (w.get() == c || w->kind != orv::ui::WindowKind::kStatic) continue;
    std::lock_guard<std::mutex> lock(w->mu);
    const CRect& r = w->rect;
    // Two rectangles are on one line when their vertical spans overlap; merely touching edges do
    // not count.
    const bool same_line = r.top < at.bottom && at.top < r.bottom;
    const long gap = at.left - r.right;
    // A label may reach up to 2 units into the control. With the control's left edge at 100,
    // labels ending at 60 and 95 have gaps 40 and 5, so the second wins; one ending at 103 has gap
    // -3 and is skipped. On a tie the first child found stays.
    if (!w->visible || w->text.empty() || !same_line || gap < -2 || gap >= best) continue;
    best = gap;
    label = w->text;
  }
  // The label's key letter mark ("&Area:") is no part of its name.
  label.erase(std::remove(label.begin(), label.end(), L'&'), label.end());
  return label;
}

// Shows the message, then leaves through the exception that Fail throws. Callers depend on not
// getting control back: the assignments after their checks run only for accepted input.
[[noreturn]] void FailWith(CDataExchange* dx, const std::wstring& text) {
  // The message names the field it is about, by its label.
  const std::wstring message =
      orv::ui::TextOfField(LabelOf(dx->m_pDlgWnd, dx->m_idLastControl), text);
  MessageBox(dx->m_pDlgWnd ? dx->m_pDlgWnd->m_hWnd : nullptr, message.c_str(), nullptr,
             MB_OK | MB_ICONEXCLAMATION);
  dx->Fail();
}

std::wstring Text(CWnd* c) {
  CString t;
  c->GetWindowText(t);
  return t.str();
}

void SetText(CWnd* c, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  CString s;
  s.FormatV(format, args);
  va_end(args);
  c->SetWindowText(s);
}

// The range test is done in long long, before the cast to T, so a number that does not fit is
// refused and not wrapped: 3000000000 fails for an int, and -1 fails for a UINT, whose lo is 0.
// When loading, the value is written without a range test.
template <typename T>
void ExchangeInteger(CDataExchange* dx, int id, T& value, long long lo, long long hi,
                     std::wstring (*parse_message)()) {
  dx->PrepareEditCtrl(id);
  CWnd* c = dx->m_pDlgWnd->GetDlgItem(id);
  if (dx->m_bSaveAndValidate) {
    long long v = 0;
    if (!ParseInteger(Text(c), &v) || v < lo || v > hi) FailWith(dx, parse_message());
    value = static_cast<T>(v);
  } else {
    SetText(c, L"%lld", static_cast<long long>(value));
  }
}

}  // namespace

HWND CDataExchange::PrepareCtrl(int id) {
  CWnd* c = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
  // A missing control ends the exchange with a line on stderr and no message box. m_idLastControl
  // keeps its earlier value.
  if (!c) {
    std::fprintf(stderr, "data exchange: dialog has no control %d\n", id);
    throw orv::ui::DataExchangeFailed();
  }
  m_idLastControl = id;
  m_bEditLastControl = FALSE;
  return c->m_hWnd;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  HWND h = PrepareCtrl(id);
  // Set after PrepareCtrl, which clears the flag.
  m_bEditLastControl = TRUE;
  return h;
}

void CDataExchange::Fail() {
  if (m_pDlgWnd && m_idLastControl) {
    if (CWnd* c = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
      // The focus moves before the throw, so the operator is left at the field the message was
      // about.
      c->SetFocus();
      if (m_bEditLastControl) static_cast<CEdit*>(c)->SetSel(0, -1);
    }
  }
  throw orv::ui::DataExchangeFailed();
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  ExchangeInteger(dx, id, value, INT_MIN, INT_MAX, orv::ui::TextParseInt);
}

void DDX_Text(CDataExchange* dx, int id, UINT& value) {
  ExchangeInteger(dx, id, value, 0, UINT_MAX, orv::ui::TextParseUInt);
}

void DDX_Text(CDataExchange* dx, int id, long& value) {
  ExchangeInteger(dx, id, value, LONG_MIN, LONG_MAX, orv::ui::TextParseInt);
}

void DDX_Text(CDataExchange* dx, int id, float& value) {
  dx->PrepareEditCtrl(id);
  CWnd* c = dx->m_pDlgWnd->GetDlgItem(id);
  if (dx->m_bSaveAndValidate) {
    double v = 0;
    // The magnitude is checked as a double, before narrowing: 1e39 parses but exceeds FLT_MAX, and
    // converting it to float would be undefined.
    if (!ParseReal(Text(c), &v) || std::fabs(v) > FLT_MAX) FailWith(dx, orv::ui::TextParseReal());
    value = static_cast<float>(v);
  } else {
    // FLT_DIG digits hide the noise of the binary form: 0.1f shows as 0.1, not 0.100000001.
    // Further digits are rounded away, so 1.234567f shows as 1.23457, and a later save reads that
    // back.
    SetText(c, L"%.*g", FLT_DIG, static_cast<double>(value));
  }
}

void DDX_Text(CDataExchange* dx, int id, double& value) {
  dx->PrepareEditCtrl(id);
  CWnd* c = dx->m_pDlgWnd->GetDlgItem(id);
  if (dx->m_bSaveAndValidate) {
    double v = 0;
    if (!ParseReal(Text(c), &v)) FailWith(dx, orv::ui::TextParseReal());
    value = v;
  } else {
    SetText(c, L"%.*g", DBL_DIG, value);
  }
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  dx->PrepareEditCtrl(id);
  CWnd* c = dx->m_pDlgWnd->GetDlgItem(id);
  if (dx->m_bSaveAndValidate) {
    c->GetWindowText(value);
  } else {
    c->SetWindowText(value);
  }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  CButton* b = static_cast<CButton*>(Control(dx, id));
  if (dx->m_bSaveAndValidate) {
    value = b->GetCheck();
  } else {
    b->SetCheck(value);
  }
}

// value is the position within the group, not a control id. With radios 10, 11 and 12 and id 10,
// value 1 stands for radio 11, and -1 for none checked.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
  Control(dx, id);
  WindowState* dialog = dx->m_pDlgWnd->m_hWnd;
  // The group: the radio with this id and the radios that follow it in the tab order.
  std::vector<WindowState*> group;
  bool in = false;
  for (auto& c : dialog->children) {
    if (c->id == id) in = true;
    if (!in) continue;
    // The first child that is not a radio ends the group, so two groups need some other control
    // between them in the children's order.
    if (c->kind != orv::ui::WindowKind::kRadio) break;
    group.push_back(c.get());
  }
  if (dx->m_bSaveAndValidate) {
    value = -1;
    for (size_t i = 0; i < group.size(); ++i) {
      std::lock_guard<std::mutex> lock(group[i]->mu);
      if (group[i]->check) value = static_cast<int>(i);
    }
  } else {
    for (size_t i = 0; i < group.size(); ++i) {
      // A value outside the group, such as -1, matches no position and so unchecks every radio in
      // it.
      int check = static_cast<int>(i) == value ? 1 : 0;
      orv::ui::ChangeState(group[i], [&](WindowState& s) {
        if (s.check == check) return false;
        s.check = check;
        return true;
      });
    }
  }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  CComboBox* c = static_cast<CComboBox*>(Control(dx, id));
  if (dx->m_bSaveAndValidate) {
    index = c->GetCurSel();
  } else {
    c->SetCurSel(index);
  }
}

void DDX_CBString(CDataExchange* dx, int id, CString& value) {
  CComboBox* c = static_cast<CComboBox*>(Control(dx, id));
  if (dx->m_bSaveAndValidate) {
    c->GetWindowText(value);
  } else {
    // The search starts at the first item. Text that is not in the list gives CB_ERR, which
    // SetCurSel turns into no selection.
    int i = c->FindStringExact(-1, value);
    c->SetCurSel(i);
  }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  Control(dx, id);
  WindowState* dialog = dx->m_pDlgWnd->m_hWnd;
  WindowState* child = dialog ? dialog->Child(id) : nullptr;
  // Runs in both directions of the exchange. A control already bound to this child is left alone,
  // so repeated exchanges attach it once.
  if (!child || control.State().get() == child) return;
  control.Attach(child->shared_from_this(), true);
}

// Both limits are allowed values, and nothing is checked when loading. FailWith names and focuses
// the last prepared control, so this call, like the other DDV_ checks, belongs directly after the
// DDX_ call for the same field.
void DDV_MinMaxInt(CDataExchange* dx, int value, int min_value, int max_value) {
  if (dx->m_bSaveAndValidate && (value < min_value || value > max_value)) {
    FailWith(dx, orv::ui::TextRangeInt(min_value, max_value));
  }
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT min_value, UINT max_value) {
  if (dx->m_bSaveAndValidate && (value < min_value || value > max_value)) {
    FailWith(dx, orv::ui::TextRangeInt(min_value, max_value));
  }
}

void DDV_MinMaxLong(CDataExchange* dx, long value, long min_value, long max_value) {
  if (dx->m_bSaveAndValidate && (value < min_value || value > max_value)) {
    FailWith(dx, orv::ui::TextRangeInt(min_value, max_value));
  }
}

void DDV_MinMaxFloat(CDataExchange* dx, float const& value, float min_value, float max_value) {
  if (dx->m_bSaveAndValidate && (value < min_value || value > max_value)) {
    // The limits are passed with FLT_DIG, the precision DDX_Text shows a float with; the double
    // version uses DBL_DIG in the same way.
    FailWith(dx, orv::ui::TextRangeReal(min_value, max_value, FLT_DIG));
  }
}

void DDV_MinMaxDouble(CDataExchange* dx, double const& value, double min_value, double max_value) {
  if (dx->m_bSaveAndValidate && (value < min_value || value > max_value)) {
    FailWith(dx, orv::ui::TextRangeReal(min_value, max_value, DBL_DIG));
  }
}

void DDV_MaxChars(CDataExchange* dx, CString const& value, int max_chars) {
  // A text of exactly max_chars passes. The length is checked only on saving, after DDX_Text has
  // already stored the text in value.
  if (dx->m_bSaveAndValidate && value.GetLength() > max_chars) {
    FailWith(dx, orv::ui::TextMaxChars(max_chars));
  }
}
