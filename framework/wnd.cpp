// CWnd, CDC, CFont, CBitmap and the Windows-style free functions.
#include "framework/wnd.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "framework/front_end_spi.h"
#include "framework/headless.h"
#include "framework/internal.h"
#include "framework/message_queue.h"
#include "framework/operator_services.h"
#include "framework/resources.h"
#include "framework/win_names.h"

namespace orv::ui {

// Runs the change under the window's lock and reports it only after the lock is gone, as
// NotifyChanged requires. The callback returns whether anything really changed; false spares the
// front end a redraw. For a null or destroyed window the callback never runs, so a caller's result
// variable keeps its initial value. The callback must not call anything that locks the same
// window, since mu is not recursive.
void ChangeState(WindowState* w, const std::function<bool(WindowState&)>& change) {
  if (!w) return;
  bool changed;
  {
    std::lock_guard<std::mutex> lock(w->mu);
    if (w->destroyed) return;
    changed = change(*w);
  }
  if (changed) NotifyChanged(w);
}

// Works depth first: a parent's WM_DESTROY comes after its children are already marked destroyed.
// A second call on the same window stops at the live check.
void DestroyWindowTree(WindowState* w) {
  if (!w || !IsLiveWindow(w)) return;
  for (auto& child : w->children) DestroyWindowTree(child.get());
  // Sent before the destroyed flag is set, so the handler can still use its window through Live().
  // Called from another thread, the window goes without this message.
  if (w->wnd && w->queue && w->queue->IsOwnerThread()) w->wnd->WindowProc(WM_DESTROY, 0, 0);
  {
    std::lock_guard<std::mutex> lock(w->mu);
    w->destroyed = true;
  }
  if (w->queue) w->queue->ForgetWindow(w);
  CurrentFrontEnd().WindowDestroyed(w);
}

// A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height.
// With a base of 6 by 13, x = 7 gives 42 / 4, rounded to 11. Width and height are converted on
// their own and then added, so a control's size does not vary with its position.
CRect DialogUnitsToPixels(int x, int y, int w, int h, int base_x, int base_y) {
  auto mul = [](int v, int base, int div) {
    // Rounded like MulDiv.
    long long p = static_cast<long long>(v) * base;
    // Adding half the divisor rounds to nearest. A negative product is negated first because
    // integer division cuts toward zero: -42 / 4 becomes -((42 + 2) / 4) = -11, the mirror of the
    // positive case.
    return static_cast<LONG>(p >= 0 ? (p + div / 2) / div : -((-p + div / 2) / div));
  };
  LONG left = mul(x, base_x, 4), top = mul(y, base_y, 8);
  return CRect(left, top, left + mul(w, base_x, 4), top + mul(h, base_y, 8));
}

}  // namespace orv::ui

using orv::ui::ChangeState;
using orv::ui::WindowKind;
using orv::ui::WindowState;

namespace {

// Guards the main window pointer and the application name below.
std::mutex g_app_mu;
CWnd* g_main_wnd = nullptr;
std::wstring g_app_name = L"orvcali";

// Origin of a window's client area on the screen.
CPoint ScreenOrigin(WindowState* w) {
  CPoint p;
  // Each rectangle is relative to its parent, so the sum up the chain is a screen position: a
  // control at (10, 20) in a dialog at (100, 50) gives (110, 70). Windows are locked one at a
  // time, and the caller must hold none of these locks.
  for (WindowState* s = w; s; s = s->parent) {
    std::lock_guard<std::mutex> lock(s->mu);
    p.x += s->rect.left;
    p.y += s->rect.top;
  }
  return p;
}

// Packs the control id into the low word and the notification code into the high word, the layout
// CWnd::WindowProc takes apart to find the map entry. The control's handle travels in lparam.
void NotifyParent(WindowState* control, UINT code) {
  WindowState* parent = control->parent;
  if (!parent || !parent->queue) return;
  parent->queue->Send(parent, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(control->id), code),
                      reinterpret_cast<LPARAM>(control));
}

}  // namespace

// ---- CFont, CBitmap ----

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       BYTE italic, BYTE underline, BYTE strike_out, BYTE char_set,
                       BYTE out_precision, BYTE clip_precision, BYTE quality, BYTE pitch_and_family,
                       LPCTSTR face) {
  (void)width, (void)escapement, (void)orientation, (void)italic, (void)underline;
  (void)strike_out, (void)char_set, (void)out_precision, (void)clip_precision, (void)quality;
  (void)pitch_and_family;
  // Windows uses the sign to tell character height from cell height; here only the size is kept,
  // so -16 and 16 give the same font.
  spec_.height = height < 0 ? -height : height;
  spec_.weight = weight;
  spec_.face = face ? face : L"";
  created_ = true;
  return TRUE;
}

BOOL CFont::CreatePointFont(int point_size_tenths, LPCTSTR face) {
  // There are 720 tenths of a point to the inch, taken at 96 pixels per inch. 90 (nine points)
  // gives 12 pixels; 100 gives 13, the fraction being dropped.
  spec_.height = point_size_tenths * 96 / 720;
  spec_.weight = FW_NORMAL;
  spec_.face = face ? face : L"";
  created_ = true;
  return TRUE;
}

// Only the flag is cleared; the description stays readable. Windows given this font hold their own
// copy, so they keep it.
BOOL CFont::DeleteObject() {
  BOOL was = created_;
  created_ = false;
  return was;
}

// The handle is the resource id itself in pointer form, so it must not be dereferenced.
// ImageResourceId turns it back.
HBITMAP ImageHandle(UINT resource_id) {
  return reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(resource_id));
}

UINT ImageResourceId(const void* handle) {
  return static_cast<UINT>(reinterpret_cast<uintptr_t>(handle));
}

// Only the id is kept, not the image found. A failed load leaves an earlier id in place.
BOOL CBitmap::LoadBitmap(UINT resource_id) {
  if (orv::ui::ResourceChain::Instance().FindImage(static_cast<int>(resource_id)).empty()) {
    return FALSE;
  }
  id_ = resource_id;
  return TRUE;
}

HBITMAP CBitmap::GetSafeHandle() const {
  return id_ ? ImageHandle(id_) : nullptr;
}

BOOL CBitmap::DeleteObject() {
  BOOL was = id_ != 0;
  id_ = 0;
  return was;
}

// ---- CWnd ----

CWnd::CWnd() = default;

// The null base ends the walk in IsDerivedFrom.
CRuntimeClass CWnd::classCWnd = {"CWnd", sizeof(CWnd), 0xFFFF, nullptr};

CRuntimeClass* CWnd::GetThisClass() {
  return &classCWnd;
}

CRuntimeClass* CWnd::GetRuntimeClass() const {
  return &classCWnd;
}

// GetRuntimeClass is virtual, so the answer is for the object's real class, not the type of the
// pointer in hand.
BOOL CWnd::IsKindOf(const CRuntimeClass* pClass) const {
  return GetRuntimeClass()->IsDerivedFrom(pClass);
}

// Classes are compared by the address of their record, starting with this one, so a class counts
// as derived from itself.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass) {
    if (c == base) return TRUE;
  }
  return FALSE;
}

// The shared state may outlive this facade, so its pointers back here must be cleared.
CWnd::~CWnd() {
  Detach();
}

// Lets go of any former window first. With receiver false this facade can read and change the
// window, while messages keep going to the one already set. m_hWnd is a plain pointer, kept valid
// by state_.
void CWnd::Attach(std::shared_ptr<WindowState> state, bool receiver) {
  Detach();
  state_ = std::move(state);
  m_hWnd = state_.get();
  if (state_ && receiver) state_->wnd = this;
}

void CWnd::Detach() {
  if (state_) {
    // When a bound facade goes, the default one receives messages again; when the default itself
    // goes, nobody does. A facade that was not the receiver leaves wnd as it is.
    if (state_->wnd == this)
      state_->wnd = state_->default_wnd == this ? nullptr : state_->default_wnd;
    if (state_->default_wnd == this) state_->default_wnd = nullptr;
  }
  state_.reset();
  m_hWnd = nullptr;
}

// The lock is released before returning, so another thread may destroy the window right
// afterwards. The memory stays valid while state_ holds it, and ChangeState checks the flag again
// under the lock. Must not be called with the window's lock held.
WindowState* CWnd::Live() const {
  if (!state_) return nullptr;
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->destroyed ? nullptr : state_.get();
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  return hwnd ? hwnd->wnd : nullptr;
}

// Null also when the child exists but has no facade; the item functions below then do nothing or
// return an empty value.
CWnd* CWnd::GetDlgItem(int id) const {
  WindowState* s = Live();
  if (!s) return nullptr;
  WindowState* c = s->Child(id);
  return c ? c->wnd : nullptr;
}

int CWnd::GetDlgCtrlID() const {
  return state_ ? state_->id : 0;
}

CWnd* CWnd::GetParent() const {
  return state_ && state_->parent ? state_->parent->wnd : nullptr;
}

void CWnd::SetDlgItemText(int id, LPCTSTR text) {
  if (CWnd* c = GetDlgItem(id)) c->SetWindowText(text);
}

int CWnd::GetDlgItemText(int id, CString& text) const {
  text.Empty();
  if (CWnd* c = GetDlgItem(id)) c->GetWindowText(text);
  return text.GetLength();
}

// The same bits print either way: 0xFFFFFFFF becomes -1 when signed and 4294967295 when not.
void CWnd::SetDlgItemInt(int id, UINT value, BOOL is_signed) {
  CString s;
  if (is_signed)
    s.Format(L"%d", static_cast<int>(value));
  else
    s.Format(L"%u", value);
  SetDlgItemText(id, s);
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL is_signed) const {
  CString s;
  GetDlgItemText(id, s);
  s.Trim();
  wchar_t* end = nullptr;
  long long v = std::wcstoll(s.GetString(), &end, 10);
  // The whole trimmed text must be a number: " 12 " gives 12, while "12a" leaves end at the letter
  // and fails. "-5" passes only when signed. Since failure also returns 0, a caller that must tell
  // the two apart needs `translated`.
  bool ok = !s.IsEmpty() && end && *end == 0 && (is_signed || v >= 0);
  if (translated) *translated = ok ? TRUE : FALSE;
  return ok ? static_cast<UINT>(v) : 0;
}

void CWnd::CheckDlgButton(int id, UINT check) {
  if (CWnd* c = GetDlgItem(id)) {
    ChangeState(c->m_hWnd, [&](WindowState& s) {
      if (s.check == static_cast<int>(check)) return false;
      s.check = static_cast<int>(check);
      return true;
    });
  }
}

UINT CWnd::IsDlgButtonChecked(int id) const {
  CWnd* c = GetDlgItem(id);
  if (!c || !c->m_hWnd) return 0;
  std::lock_guard<std::mutex> lock(c->m_hWnd->mu);
  return static_cast<UINT>(c->m_hWnd->check);
}

// The result is the earlier state, not success. On a window that is gone it is FALSE, as the
// callback never runs.
BOOL CWnd::EnableWindow(BOOL enable) {
  BOOL was_disabled = FALSE;
  ChangeState(Live(), [&](WindowState& s) {
    was_disabled = s.enabled ? FALSE : TRUE;
    if (s.enabled == (enable != FALSE)) return false;
    s.enabled = enable != FALSE;
    return true;
  });
  return was_disabled;
}

BOOL CWnd::IsWindowEnabled() const {
  WindowState* s = Live();
  if (!s) return FALSE;
  std::lock_guard<std::mutex> lock(s->mu);
  return s->enabled ? TRUE : FALSE;
}

BOOL CWnd::ShowWindow(int show) {
  BOOL was_visible = FALSE;
  ChangeState(Live(), [&](WindowState& s) {
    was_visible = s.visible ? TRUE : FALSE;
    // Every show code but SW_HIDE simply makes the window visible.
    bool v = show != SW_HIDE;
    if (s.visible == v) return false;
    s.visible = v;
    return true;
  });
  return was_visible;
}

BOOL CWnd::IsWindowVisible() const {
  // Takes one lock at a time on the way up; a single hidden or destroyed ancestor is enough for
  // FALSE.
  for (WindowState* s = Live(); s; s = s->parent) {
    std::lock_guard<std::mutex> lock(s->mu);
    if (s->destroyed || !s->visible) return FALSE;
  }
  // Needed for a facade with no live window: the loop then ends without having checked anything.
  return Live() ? TRUE : FALSE;
}

void CWnd::SetWindowText(LPCTSTR text) {
  std::wstring t = text ? text : L"";
  // Setting the text already there reports no change, so repeated updates cost no redraw. No
  // EN_CHANGE is sent from here.
  ChangeState(Live(), [&](WindowState& s) {
    if (s.text == t) return false;
    s.text = t;
    return true;
  });
}

void CWnd::SetToolTipText(LPCTSTR text) {
  std::wstring t = text ? text : L"";
  ChangeState(Live(), [&](WindowState& s) {
    if (s.tooltip == t) return false;
    s.tooltip = t;
    return true;
  });
}

void CWnd::GetWindowText(CString& text) const {
  text.Empty();
  WindowState* s = Live();
  if (!s) return;
  std::lock_guard<std::mutex> lock(s->mu);
  // A combo's text is its selected item, not the text field; with no valid selection the result
  // stays empty.
  if (s->kind == WindowKind::kCombo) {
    if (s->cur_sel >= 0 && s->cur_sel < static_cast<int>(s->items.size())) {
      text = s->items[s->cur_sel];
    }
    return;
  }
  text = s->text;
}

int CWnd::GetWindowTextLength() const {
  CString t;
  GetWindowText(t);
  return t.GetLength();
}

CWnd* CWnd::SetFocus() {
  WindowState* s = Live();
  std::shared_ptr<orv::ui::ThreadQueue> queue = s ? s->queue : orv::ui::ThreadQueue::Current();
  WindowState* previous = queue->Focus();
  CWnd* previous_wnd = previous ? previous->wnd : nullptr;
  if (!s || previous == s) return previous_wnd;
  // Focus messages must run on the window's own thread, so the request is posted and DefWindowProc
  // calls SetFocus again there. The returned window is the one focused at the time of this call.
  if (!queue->IsOwnerThread()) {
    queue->Post(s, orv::ui::kMsgSetFocus, 0, 0);
    return previous_wnd;
  }
  // The focus moves before any handler runs, so handlers on both sides already see the new focus
  // window.
  queue->SetFocusState(s);
  if (previous && orv::ui::IsLiveWindow(previous)) {
    NotifyChanged(previous);
    if (previous->wnd) previous->wnd->WindowProc(WM_KILLFOCUS, reinterpret_cast<WPARAM>(s), 0);
    if (previous->kind == WindowKind::kEdit) NotifyParent(previous, EN_KILLFOCUS);
    if (previous->kind == WindowKind::kCombo) NotifyParent(previous, CBN_KILLFOCUS);
  }
  // A kill-focus handler may have moved the focus elsewhere, for example back to a field with a
  // bad value. That nested call has sent its own messages, so announcing this window would be
  // wrong.
  if (queue->Focus() == s) {
    NotifyChanged(s);
    if (s->wnd) s->wnd->WindowProc(WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    if (s->kind == WindowKind::kEdit) NotifyParent(s, EN_SETFOCUS);
    if (s->kind == WindowKind::kCombo) NotifyParent(s, CBN_SETFOCUS);
  }
  return previous_wnd;
}

CWnd* CWnd::GetFocus() {
  WindowState* f = orv::ui::ThreadQueue::Current()->Focus();
  return f ? f->wnd : nullptr;
}

void CWnd::GetWindowRect(LPRECT rect) const {
  WindowState* s = Live();
  if (!rect) return;
  *rect = CRect();
  if (!s) return;
  // Starts at the parent because the window's own rectangle is added below. Done before locking
  // this window, so no two locks are held together.
  CPoint origin = s->parent ? ScreenOrigin(s->parent) : CPoint();
  std::lock_guard<std::mutex> lock(s->mu);
  *rect = s->rect;
  rect->OffsetRect(origin.x, origin.y);
}

void CWnd::GetClientRect(LPRECT rect) const {
  WindowState* s = Live();
  if (!rect) return;
  *rect = CRect();
  if (!s) return;
  std::lock_guard<std::mutex> lock(s->mu);
  *rect = CRect(0, 0, s->rect.Width(), s->rect.Height());
}

void CWnd::ScreenToClient(LPRECT rect) const {
  WindowState* s = Live();
  if (!rect || !s) return;
  // Starts at the window itself, unlike GetWindowRect, since client coordinates count from its own
  // corner.
  CPoint o = ScreenOrigin(s);
  rect->OffsetRect(-o.x, -o.y);
}

void CWnd::ClientToScreen(LPRECT rect) const {
  WindowState* s = Live();
  if (!rect || !s) return;
  CPoint o = ScreenOrigin(s);
  rect->OffsetRect(o.x, o.y);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  CRect r(x, y, x + width, y + height);
  MoveWindow(&r, repaint);
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
  (void)repaint;
  if (!rect) return;
  bool resized = false;
  ChangeState(Live(), [&](WindowState& s) {
    if (s.rect == *rect) return false;
    resized = s.rect.Width() != rect->Width() || s.rect.Height() != rect->Height();
    s.rect = *rect;
    return true;
  });
  WindowState* s = Live();
  // WM_SIZE follows a change of size, not a mere move, and only when called on the window's
  // thread. It runs after the lock is released, so the handler can read and change the window.
  if (resized && s && s->queue && s->queue->IsOwnerThread()) {
    WindowProc(WM_SIZE, 0, MAKELPARAM(rect->Width(), rect->Height()));
  }
}

void CWnd::Invalidate(BOOL erase) {
  (void)erase;
  WindowState* s = Live();
  if (!s) return;
  // Two separate paths: the front end learns that the model changed, and the queue is told so that
  // the window's own painting code runs.
  NotifyChanged(s);
  if (s->queue) s->queue->InvalidateWindow(s);
}

void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) {
  (void)rect;
  Invalidate(erase);
}

void CWnd::UpdateWindow() {
  WindowState* s = Live();
  if (s && s->paint_pending.load() && s->queue && s->queue->IsOwnerThread()) {
    // Cleared before painting, so a request made by the paint handler itself is not lost.
    s->paint_pending.store(0);
    WindowProc(WM_PAINT, 0, 0);
  }
}

// The rectangle and region are ignored; the whole window is redrawn.
BOOL CWnd::RedrawWindow(LPCRECT rect, void* region, UINT flags) {
  (void)rect, (void)region;
  Invalidate(TRUE);
  if (flags & RDW_UPDATENOW) UpdateWindow();
  return Live() ? TRUE : FALSE;
}

CDC* CWnd::GetDC() {
  WindowState* s = Live();
  if (!s) return nullptr;
  ChangeState(s, [](WindowState& w) {
    int width = w.rect.Width(), height = w.rect.Height();
    // A surface of the right size is kept with what was drawn on it; otherwise it is sized to the
    // window with opaque white as the fill.
    if (w.has_surface && w.surface.width == width && w.surface.height == height) return false;
    w.surface.Resize(width, height, 0xffffffffu);
    w.has_surface = true;
    return true;
  });
  // One CDC is made on first use and reused. It belongs to the facade, so callers must not delete
  // it.
  if (!dc_) dc_ = std::make_unique<CDC>(state_);
  return dc_.get();
}

int CWnd::ReleaseDC(CDC* dc) {
  if (!dc) return 0;
  // Nothing is freed here; the front end is told so that it shows the finished drawing.
  if (WindowState* s = Live()) NotifyChanged(s);
  return 1;
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
  (void)redraw;
  if (!font) return;
  // The description is copied into the window, so the CFont may be deleted afterwards.
  const orv::ui::FontSpec description = font->Description();
  ChangeState(Live(), [&](WindowState& s) {
    s.font = description;
    return true;
  });
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  (void)flags;
  WindowState* s = Live();
  if (!s) return FALSE;
  ChangeState(s, [&](WindowState& w) {
    if (!w.list) return false;
    // Removal comes first, so a bit named in both masks ends up set. Windows without list data
    // have no style kept here and still return TRUE.
    w.list->style = (w.list->style & ~remove) | add;
    return true;
  });
  return TRUE;
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
  (void)icon, (void)big;
  return nullptr;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  WindowState* s = Live();
  return s && s->queue ? s->queue->Send(s, message, wparam, lparam) : 0;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  WindowState* s = Live();
  if (!s || !s->queue) return FALSE;
  s->queue->Post(s, message, wparam, lparam);
  return TRUE;
}

// The callback is ignored; a class receives its ticks through ON_WM_TIMER. A timer with id 0
// returns 0, the same as failure.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse_ms, void* callback) {
  (void)callback;
  WindowState* s = Live();
  if (!s || !s->queue) return 0;
  s->queue->SetTimer(s, id, elapse_ms);
  return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
  WindowState* s = Live();
  return s && s->queue && s->queue->KillTimer(s, id) ? TRUE : FALSE;
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) {
  // The leading :: is needed, as the member of the same name would otherwise hide the free
  // function.
  return ::MessageBox(m_hWnd, text, caption, type);
}

BOOL CWnd::DestroyWindow() {
  WindowState* s = Live();
  if (!s) return FALSE;
  // The facade stays attached, but Live() returns null from here on, so later calls on it have no
  // effect.
  orv::ui::DestroyWindowTree(s);
  return TRUE;
}

// The root of every map chain: no base, and just the entry with a null handler that ends a table.
const orv::ui::MessageMap* CWnd::GetThisMessageMap() {
  static const orv::ui::MessageMapEntry entries[] = {{0, 0, 0, nullptr}};
  static const orv::ui::MessageMap map = {nullptr, entries};
  return &map;
}

const orv::ui::MessageMap* CWnd::GetMessageMap() const {
  return GetThisMessageMap();
}

// Searches the most derived class's table first and stops at the first match, so a derived entry
// replaces its base's. The base handler runs only if the derived one calls it.
LRESULT CWnd::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  for (const orv::ui::MessageMap* map = GetMessageMap(); map;
       map = map->base ? map->base() : nullptr) {
    for (const orv::ui::MessageMapEntry* e = map->entries; e->handler; ++e) {
      if (e->message != message) continue;
      // WM_COMMAND must also match on code and id: a click on button 1000 has BN_CLICKED in the
      // high word and 1000 in the low one. Only 16 bits of the id travel, so the entry's id is cut
      // to the same width.
      if (message == WM_COMMAND &&
          (e->code != HIWORD(wparam) || (e->id & 0xffff) != LOWORD(wparam))) {
        continue;
      }
      return e->handler(this, wparam, lparam);
    }
    if (map->base == nullptr) break;
  }
  return DefWindowProc(message, wparam, lparam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  (void)wparam, (void)lparam;
  switch (message) {
    case WM_PAINT:
      // OnPaint is virtual, so an override is reached even without ON_WM_PAINT in the map.
      OnPaint();
      return 0;
    case orv::ui::kMsgSetFocus:
      // The second half of a SetFocus made from another thread; now on the owner's thread, it runs
      // in full.
      SetFocus();
      return 0;
    case orv::ui::kMsgClick:
      orv::ui::OperatorClickWithFocus(Live());
      return 0;
    default:
      return 0;
  }
}

BOOL CWnd::PreTranslateMessage(MSG* msg) {
  (void)msg;
  return FALSE;
}

void CWnd::OnPaint() {}
// Not virtual, like OnClose, OnDestroy and OnSize below: a class's own version is reached only
// through its message map entry.
void CWnd::OnTimer(UINT_PTR id) {
  (void)id;
}
void CWnd::OnClose() {
  DefWindowProc(WM_CLOSE, 0, 0);
}
void CWnd::OnDestroy() {}
void CWnd::OnSize(UINT type, int cx, int cy) {
  (void)type, (void)cx, (void)cy;
}

// ---- CDC ----

void CDC::FillSolidRect(const CRect& rect, COLORREF color) {
  // A COLORREF keeps red in the low byte, the surface in the third, so the channels are repacked
  // with full alpha: RGB(255, 0, 0) becomes 0xffff0000.
  uint32_t argb =
      0xff000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
  ChangeState(state_.get(), [&](WindowState& s) {
    orv::ui::Image& img = s.surface;
    int x0 = std::max<int>(0, rect.left), y0 = std::max<int>(0, rect.top);
    int x1 = std::min<int>(img.width, rect.right), y1 = std::min<int>(img.height, rect.bottom);
    for (int y = y0; y < y1; ++y) {
      std::fill(img.pixels.begin() + static_cast<size_t>(y) * img.width + x0,
                img.pixels.begin() + static_cast<size_t>(y) * img.width + x1, argb);
    }
    return x1 > x0 && y1 > y0;
  });
}

void CDC::DrawImage(const orv::ui::Image& image, const CRect& dst) {
  // An empty target must stop here, because its width and height are divisors below.
  if (image.width <= 0 || image.height <= 0 || dst.IsRectEmpty()) return;
  ChangeState(state_.get(), [&](WindowState& s) {
    orv::ui::Image& img = s.surface;
    int x0 = std::max<int>(0, dst.left), y0 = std::max<int>(0, dst.top);
    int x1 = std::min<int>(img.width, dst.right), y1 = std::min<int>(img.height, dst.bottom);
    for (int y = y0; y < y1; ++y) {
      // Measured from the unclipped target, so a partly hidden image keeps its scale. Row 10 of a
      // 50-pixel target shows row 20 of a 100-pixel image. As y stays below dst.bottom, sy stays
      // below image.height.
      int sy =
          static_cast<int>((static_cast<long long>(y - dst.top) * image.height) / dst.Height());
      for (int x = x0; x < x1; ++x) {
        int sx =
            static_cast<int>((static_cast<long long>(x - dst.left) * image.width) / dst.Width());
        img.pixels[static_cast<size_t>(y) * img.width + x] =
            image.pixels[static_cast<size_t>(sy) * image.width + sx];
      }
    }
    // False when the target lies wholly outside the surface: nothing was drawn, so nothing is
    // reported.
    return x1 > x0 && y1 > y0;
  });
}

int CDC::SetStretchBltMode(int mode) {
  int previous = stretch_mode_;
  // The mode is only remembered for the caller to restore; DrawImage takes the nearest pixel
  // whatever it is.
  stretch_mode_ = mode;
  return previous;
}

CSize CDC::GetSurfaceSize() const {
  if (!state_) return CSize();
  std::lock_guard<std::mutex> lock(state_->mu);
  return CSize(state_->surface.width, state_->surface.height);
}

// ---- free functions ----

BOOL IsWindow(HWND hwnd) {
  return orv::ui::IsLiveWindow(hwnd) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!IsWindow(hwnd) || !hwnd->queue) return 0;
  return hwnd->queue->Send(hwnd, message, wparam, lparam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!IsWindow(hwnd) || !hwnd->queue) return FALSE;
  hwnd->queue->Post(hwnd, message, wparam, lparam);
  return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  // Produces no character messages; it only reports whether there was a message.
  return msg ? TRUE : FALSE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg || !IsWindow(msg->hwnd) || !msg->hwnd->wnd) return 0;
  // Runs the handler directly on the calling thread, so it belongs in the loop of the window's own
  // thread.
  return msg->hwnd->wnd->WindowProc(msg->message, msg->wParam, msg->lParam);
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  // Works through the facade, so a window without one is left unchanged.
  CWnd* w = CWnd::FromHandle(hwnd);
  return w ? w->EnableWindow(enable) : FALSE;
}

CWnd* AfxGetMainWnd() {
  // The lock covers reading the pointer, not using the window; the pointer carries no ownership.
  std::lock_guard<std::mutex> lock(g_app_mu);
  return g_main_wnd;
}

void AfxSetMainWnd(CWnd* wnd) {
  std::lock_guard<std::mutex> lock(g_app_mu);
  g_main_wnd = wnd;
}

const wchar_t* AfxGetAppName() {
  std::lock_guard<std::mutex> lock(g_app_mu);
  return g_app_name.c_str();
}

void AfxSetAppName(const wchar_t* name) {
  std::lock_guard<std::mutex> lock(g_app_mu);
  g_app_name = name ? name : L"";
}
