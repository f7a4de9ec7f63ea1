// The native windows: dialogs of our own window class with the system's controls inside, kept as
// the framework's model says; the operator's input on them told back through Events; the GUI
// thread's messages, posts and calls.
#include "framework/win32/native_impl.h"

#include <algorithm>
#include <cwchar>

namespace orv::ui::native {
namespace {

const wchar_t kDialogClass[] = L"OrvDialog";
const wchar_t kPostClass[] = L"OrvPost";
// Messages from WM_APP up belong to the application and do not collide with the system's or the
// controls' own.
constexpr UINT kMsgPosted = WM_APP + 1;
constexpr UINT kMsgCall = WM_APP + 2;

// Window procedures are plain functions without an object; they reach the instance through this
// pointer, which is null before the constructor sets it and after the destructor.
NativeImpl* g_native = nullptr;  // the GUI thread's; one per process

std::wstring TextOf(HWND h) {
  // The length leaves out the terminator, so the buffer has one character more. The resize then
  // drops the terminator and whatever was not filled; a failed read gives an empty string.
  const int n = GetWindowTextLengthW(h);
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(h, s.data(), n + 1);
  s.resize(static_cast<size_t>(std::max(got, 0)));
  return s;
}

bool IsButtonKind(Kind k) {
  return k == Kind::kButton || k == Kind::kCheckBox || k == Kind::kRadio;
}

// Whether the label needs more than the system's static control can draw. StaticStyle turns this
// into SS_OWNERDRAW, which makes the control send WM_DRAWITEM to its dialog, where DialogProc
// calls DrawStatic.
bool OwnerDrawn(const Shape& shape, const View& view, bool squeezed) {
  return shape.kind == Kind::kPicture || shape.kind == Kind::kIcon ||
         shape.kind == Kind::kBitmap || shape.blackframe || view.image != 0 ||
         view.surface_width > 0 || squeezed;
}

// The result must stay within the bits of type_mask in UpdateControl. A bit outside it would make
// the comparison there fail at every update and could not be taken off again.
DWORD StaticStyle(const Shape& shape, const View& view, bool squeezed = false) {
  DWORD style = shape.notify ? SS_NOTIFY : 0;
  if (shape.sunken) style |= SS_SUNKEN;
  if (OwnerDrawn(shape, view, squeezed)) return style | SS_OWNERDRAW;
  return style | (shape.right ? SS_RIGHT : shape.center ? SS_CENTER : SS_LEFT);
}

LRESULT CALLBACK DialogWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (g_native) {
    // Messages sent while CreateWindowExW is still running arrive before Create has put the handle
    // in the map; Find gives null for them and the default handling applies.
    if (Window* w = g_native->Find(h)) return g_native->DialogProc(w, msg, wp, lp);
  }
  return DefWindowProcW(h, msg, wp, lp);
}

LRESULT CALLBACK ControlSubclass(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (g_native) {
    if (Window* w = g_native->Find(h)) return g_native->ControlProc(w, msg, wp, lp);
  }
  return DefSubclassProc(h, msg, wp, lp);
}

// A picture's drawing surface, an image and a label's text, drawn as the Qt front end draws
// them: the surface stretched over the control, the image at its own size from the top left,
// the text word-wrapped from the top.
void DrawStatic(NativeImpl* n, Window* w, const DRAWITEMSTRUCT& d) {
  HDC dc = d.hDC;
  RECT r = d.rcItem;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  const View& v = w->view;
  // A surface with fewer pixels than its size claims is skipped, so StretchDIBits cannot read past
  // the end. The cast comes before the product, which keeps it out of int range trouble.
  if (v.surface_width > 0 && v.surface_height > 0 &&
      v.surface.size() >= static_cast<size_t>(v.surface_width) * v.surface_height) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = v.surface_width;
    bi.bmiHeader.biHeight = -v.surface_height;  // rows from the top
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, HALFTONE);
    StretchDIBits(dc, 0, 0, r.right - r.left, r.bottom - r.top, 0, 0, v.surface_width,
                  v.surface_height, v.surface.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
  }
  if (w->image.bitmap) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, w->image.bitmap);
    int width = w->image.width, height = w->image.height;
    // Source and target have the same size, so an icon is cut and not scaled: a 48 by 48 image in
    // a 32 by 32 control shows its top left 32 by 32 pixels.
    if (w->shape.kind == Kind::kIcon) {
      width = std::min<int>(width, r.right - r.left);
      height = std::min<int>(height, r.bottom - r.top);
    }
    // AC_SRC_ALPHA takes colours already multiplied by their alpha, the format DecodePng produces.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, 0, 0, width, height, mem, 0, 0, width, height, blend);
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  if (!v.text.empty()) {
    HGDIOBJ old = SelectObject(dc, w->font);
    if (w->squeezed) SetTextCharacterExtra(dc, -1);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(w->hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    const UINT align = w->shape.right ? DT_RIGHT : w->shape.center ? DT_CENTER : DT_LEFT;
    RECT text = r;
    DrawTextW(dc, v.text.c_str(), static_cast<int>(v.text.size()), &text,
              align | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
    // The DC belongs to the control, so the spacing and the font go back to what they were.
    SetTextCharacterExtra(dc, 0);
    SelectObject(dc, old);
  }
  // Drawn last, so that neither the surface nor the image covers the frame.
  if (w->shape.blackframe) FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  (void)n;
}

}  // namespace

LRESULT CALLBACK PostWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (g_native && msg == kMsgPosted) {
    // Cleared before the handler runs: a Post made during Posted() then queues a new message
    // instead of being swallowed by the old one.
    g_native->post_pending_.store(false);
    g_native->events_->Posted();
    return 0;
  }
  // The sender waits in SendMessageW until this returns, so the function behind the pointer is
  // still alive.
  if (msg == kMsgCall) {
    (*reinterpret_cast<const std::function<void()>*>(lp))();
    return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

std::unique_ptr<Native> Native::Make(Events* events) {
  return std::make_unique<NativeImpl>(events);
}

// The constructing thread becomes the GUI thread. It owns the windows made here and must be the
// one that runs Pump, since Windows delivers a window's messages to the thread that created it.
NativeImpl::NativeImpl(Events* events) : events_(events), gui_thread_(std::this_thread::get_id()) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // WIC and the file dialogs
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES |
                                               ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW dialog = {};
  dialog.cbSize = sizeof(dialog);
  dialog.lpfnWndProc = DialogWndProc;
  dialog.hInstance = instance;
  dialog.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A class brush given as a system colour is the colour's index plus one.
  dialog.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  dialog.lpszClassName = kDialogClass;
  RegisterClassExW(&dialog);
  WNDCLASSEXW post = {};
  post.cbSize = sizeof(post);
  post.lpfnWndProc = PostWindowProc;
  post.hInstance = instance;
  post.lpszClassName = kPostClass;
  RegisterClassExW(&post);
  RegisterGridClass();
  g_native = this;
  // A message-only window: it is not seen and gets no broadcasts, and serves as the address for
  // Post and Call from other threads.
  post_window_ = CreateWindowExW(0, kPostClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 instance, nullptr);
  measure_dc_ = CreateCompatibleDC(nullptr);
}

NativeImpl::~NativeImpl() {
  // Parentless windows are gathered first and destroyed after, as DestroyWindow runs window
  // procedures that look into the map. The system destroys child windows along with them. The
  // Window objects are deleted only when that is over, because those procedures still use them.
  std::vector<Window*> tops;
  for (auto& [hwnd, w] : windows_) {
    if (!w->parent) tops.push_back(w);
  }
  for (Window* w : tops) DestroyWindow(w->hwnd);
  for (auto& [hwnd, w] : windows_) delete w;
  windows_.clear();
  if (post_window_) DestroyWindow(post_window_);
  if (measure_dc_) DeleteDC(measure_dc_);
  g_native = nullptr;
}

NativeImpl* NativeImpl::Instance() {
  return g_native;
}

// Returns null for handles that were not made by Create, adopted ones included.
Window* NativeImpl::Find(HWND hwnd) const {
  auto it = windows_.find(hwnd);
  return it == windows_.end() ? nullptr : it->second;
}

// Fonts are cached by size and face and shared between windows, so a caller must not delete the
// handle it gets. The lock lets other threads ask too.
HFONT NativeImpl::FontFor(int points, const std::wstring& face) {
  std::lock_guard<std::mutex> lock(fonts_mu_);
  auto key = std::make_pair(points, face);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // A negative height asks for the character height without the internal leading. At 96 dpi, 9
  // points give -12 and 8 points give -11 (10.67 rounded).
  HFONT f = CreateFontW(-MulDiv(points, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, face.empty() ? L"MS Shell Dlg" : face.c_str());
  fonts_[key] = f;
  return f;
}

// The height goes to CreateFontW as it is, in pixels: a positive one, which is all Update passes,
// means the whole cell. Hence a cache apart from FontFor's, whose key is in points.
HFONT NativeImpl::FontOfHeight(const std::wstring& face, int height, int weight) {
  std::lock_guard<std::mutex> lock(fonts_mu_);
  auto key = std::make_tuple(face, height, weight);
  auto it = sized_fonts_.find(key);
  if (it != sized_fonts_.end()) return it->second;
  HFONT f = CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, face.c_str());
  sized_fonts_[key] = f;
  return f;
}

// The system's rule for a dialog font's base units: the average advance of "A..Za..z" as
// (width / 26 + 1) / 2 across, the character height down.
Units NativeImpl::UnitsFor(int points, const std::wstring& face) {
  // FontFor takes fonts_mu_ itself and the mutex is not recursive, so this call must come before
  // the lock below.
  HFONT font = FontFor(points, face);
  std::lock_guard<std::mutex> lock(fonts_mu_);
  auto key = std::make_pair(points, face);
  auto it = units_.find(key);
  if (it != units_.end()) return it->second;
  // measure_dc_ is shared by all callers, and fonts_mu_ guards the font selected into it as well
  // as the caches.
  HGDIOBJ old = SelectObject(measure_dc_, font);
  TEXTMETRICW tm = {};
  GetTextMetricsW(measure_dc_, &tm);
  SIZE size = {};
  static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  GetTextExtentPoint32W(measure_dc_, kLetters, 52, &size);
  SelectObject(measure_dc_, old);
  Units u;
  // If the 52 letters are 312 pixels wide, 312 / 26 = 12 and (12 + 1) / 2 = 6 is the horizontal
  // unit. The lower bound of 1 keeps later divisions by a unit possible when the measuring fails.
  u.x = std::max<int>(1, (size.cx / 26 + 1) / 2);
  u.y = std::max<int>(1, tm.tmHeight);
  units_[key] = u;
  return u;
}

int NativeImpl::TextWidth(const std::wstring& text, int points, const std::wstring& face) {
  HFONT font = FontFor(points, face);
  std::lock_guard<std::mutex> lock(fonts_mu_);
  HGDIOBJ old = SelectObject(measure_dc_, font);
  SIZE size = {};
  GetTextExtentPoint32W(measure_dc_, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(measure_dc_, old);
  return size.cx;
}

// Makes the window hidden and one pixel in size; Update gives it its place, text and visibility
// from the first View. Returns null when the system refuses, with nothing left registered. The
// Window returned belongs to this object until Destroy.
Window* NativeImpl::Create(const Shape& shape, Window* parent, Window* owner, void* tag) {
  auto* w = new Window;
  w->shape = shape;
  w->tag = tag;
  w->parent = parent;
  w->owner = owner;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const wchar_t* cls = kDialogClass;
  DWORD style = WS_CLIPSIBLINGS;
  DWORD ex = 0;
  // WM_COMMAND carries a control's id in 16 bits, so the id is cut to what can come back.
  const HMENU id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(shape.id & 0xFFFF));
  if (shape.kind == Kind::kDialog) {
    w->font = FontFor(shape.font_points, shape.font_face);
    style |= WS_CLIPCHILDREN;
    ex |= WS_EX_CONTROLPARENT;
    if (shape.top_level) {
      style |= WS_POPUP;
      if (shape.caption) style |= WS_CAPTION;
      if (shape.sysmenu) style |= WS_SYSMENU;
      if (shape.resizable) style |= WS_THICKFRAME;
      else ex |= WS_EX_DLGMODALFRAME;
      if (shape.sysmodal) ex |= WS_EX_TOPMOST;
      w->hwnd = CreateWindowExW(ex, cls, L"", style, 0, 0, 1, 1, owner ? owner->hwnd : nullptr,
                                nullptr, instance, nullptr);
    } else {
      style |= WS_CHILD;
      if (shape.border) style |= WS_BORDER;
      w->hwnd = CreateWindowExW(ex, cls, L"", style, 0, 0, 1, 1, parent ? parent->hwnd : nullptr,
                                nullptr, instance, nullptr);
    }
    if (!w->hwnd) {
      delete w;
      return nullptr;
    }
    // From here on Find knows the handle and the window's messages reach DialogProc.
    windows_[w->hwnd] = w;
    return w;
  }
  // Controls share their dialog's font handle, so the dialog has to be created first.
  w->font = parent ? parent->font : FontFor(9, L"");
  style |= WS_CHILD;
  if (shape.tabstop) style |= WS_TABSTOP;
  switch (shape.kind) {
    case Kind::kEdit:
      cls = L"EDIT";
      ex |= WS_EX_CLIENTEDGE;
      style |= ES_AUTOHSCROLL;
      if (shape.readonly) style |= ES_READONLY;
      if (shape.right) style |= ES_RIGHT;
      else if (shape.center) style |= ES_CENTER;
      if (shape.multiline) style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
      if (shape.number) style |= ES_NUMBER;
      break;
    case Kind::kButton:
      cls = L"BUTTON";
      style |= BS_PUSHBUTTON;
      break;
    case Kind::kCheckBox:
      cls = L"BUTTON";
      style |= BS_CHECKBOX;  // the model toggles it, not the control
      break;
    case Kind::kRadio:
      cls = L"BUTTON";
      // Like the check box, not the automatic kind: a click is reported and the mark changes when
      // the model calls Update.
      style |= BS_RADIOBUTTON;
      break;
    case Kind::kGroupBox:
      cls = L"BUTTON";
      style = (style & ~WS_TABSTOP) | BS_GROUPBOX;
      break;
    case Kind::kCombo:
      cls = L"COMBOBOX";
      style |= CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL;
      break;
    case Kind::kListView:
      cls = WC_LISTVIEWW;
      ex |= WS_EX_CLIENTEDGE;
      // LVS_OWNERDATA: the control keeps no rows, just their number, and asks for each cell's text
      // with LVN_GETDISPINFOW, which DialogProc answers.
      style |= LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS;
      if (shape.singlesel) style |= LVS_SINGLESEL;
      break;
    case Kind::kGrid:
      cls = L"OrvGrid";
      ex |= WS_EX_CLIENTEDGE;
      style |= WS_VSCROLL | WS_HSCROLL;
      break;
    default:
      cls = L"STATIC";
      // No View has arrived yet, so the style follows the shape alone; UpdateControl corrects it
      // when an image, a surface or squeezing calls for owner drawing.
      style |= StaticStyle(shape, View());
      break;
  }
  w->hwnd = CreateWindowExW(ex, cls, L"", style, 0, 0, 1, 1, parent ? parent->hwnd : nullptr, id,
                            instance, nullptr);
  if (!w->hwnd) {
    delete w;
    return nullptr;
  }
  windows_[w->hwnd] = w;
  SendMessageW(w->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(w->font), FALSE);
  if (shape.kind == Kind::kListView) {
    SendMessageW(w->hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                 LVS_EX_FULLROWSELECT);
  }
  // The grid has a window class of its own; the system's controls need the subclass for their keys
  // and focus to reach ControlProc.
  if (shape.kind != Kind::kGrid) SetWindowSubclass(w->hwnd, ControlSubclass, 1, 0);
  return w;
}

// Wraps a window made elsewhere, for use as an owner or for measuring. It is not put into
// windows_, so its messages are not handled here and the destructor leaves the window itself
// alone. adopted_ owns the wrapper: it must not go to Destroy, which deletes what it is given.
Window* NativeImpl::Adopt(void* hwnd) {
  if (!hwnd) return nullptr;
  auto w = std::make_unique<Window>();
  w->hwnd = static_cast<HWND>(hwnd);
  w->shape.kind = Kind::kDialog;
  w->shape.top_level = true;
  adopted_.push_back(std::move(w));
  return adopted_.back().get();
}

// Sends the dialog's group boxes beneath their sibling controls, since ControlProc fills a group
// box's inside and would otherwise paint over them. A group box created later stays on top until
// this runs again.
void NativeImpl::Arrange(Window* dialog) {
  if (!dialog) return;
  for (auto& [hwnd, w] : windows_) {
    if (w->parent == dialog && w->shape.kind == Kind::kGroupBox)
      SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void NativeImpl::Destroy(Window* w) {
  if (!w) return;
  // The owner is enabled again before the dialog goes. With its owner still disabled, the system
  // would activate some other window, perhaps another program's.
  SetModal(w, false);
  if (focus_ == w) focus_ = nullptr;
  {
    Syncing quiet(this);
    if (w->editor) DestroyWindow(w->editor);
    if (w->tooltips) DestroyWindow(w->tooltips);
    // The handle may already be gone, because destroying a dialog takes its child windows with it
    // while their Window objects stay until each has its own Destroy.
    if (IsWindow(w->hwnd)) DestroyWindow(w->hwnd);
  }
  // Erased after DestroyWindow, whose last messages still look the window up.
  windows_.erase(w->hwnd);
  // Surviving windows must not keep pointers to the deleted one. A child left this way has a null
  // parent, which the input methods check for.
  for (auto& [hwnd, other] : windows_) {
    if (other->parent == w) other->parent = nullptr;
    if (other->owner == w) other->owner = nullptr;
  }
  if (w->image.bitmap) DeleteObject(w->image.bitmap);
  delete w;
}

void NativeImpl::SetModal(Window* dialog, bool modal) {
  // Acting only on a change keeps repeated calls from enabling or disabling the owner again.
  if (!dialog || dialog->modal == modal) return;
  dialog->modal = modal;
  if (dialog->owner && IsWindow(dialog->owner->hwnd)) EnableWindow(dialog->owner->hwnd, !modal);
}

void NativeImpl::Repaint(Window* w) {
  if (!w) return;
  if (w->shape.kind == Kind::kListView) {
    InvalidateRect(w->hwnd, nullptr, FALSE);
  } else if (w->shape.kind == Kind::kGrid) {
    InvalidateRect(w->hwnd, nullptr, TRUE);
  }
}

// A dialog opens centred on its owner (on the work area without one) and wholly inside the work
// area; one larger keeps its top left corner, caption included, in view.
void NativeImpl::PlaceTopLevel(Window* w) {
  // The view's size is that of the client area; AdjustWindowRectEx adds the frame and caption.
  RECT outer = {0, 0, w->view.width, w->view.height};
  AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(w->hwnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(w->hwnd, GWL_EXSTYLE)));
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  RECT room = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &room, 0);
  RECT around = room;
  if (w->owner && IsWindowVisible(w->owner->hwnd)) GetWindowRect(w->owner->hwnd, &around);
  int x = (around.left + around.right) / 2 - width / 2;
  int y = (around.top + around.bottom) / 2 - height / 2;
  // In a work area from 0 to 1920, a dialog 400 wide centred at 1900 wants x = 1700 and gets
  // min(1700, 1520) = 1520. One 2000 wide gets max(0, -80) = 0: the left bound is applied last and
  // wins.
  x = std::max<int>(room.left, std::min<int>(x, room.right - width));
  y = std::max<int>(room.top, std::min<int>(y, room.bottom - height));
  SetWindowPos(w->hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  // Placed once; a dialog hidden and shown again comes up where the operator left it.
  w->placed = true;
}

// Brings the native window in line with a new View. Most properties are compared with the old view
// or with the control itself and set only on a difference, which avoids flicker and lost caret
// positions.
void NativeImpl::Update(Window* w, const View& view) {
  if (!w) return;
  // Changing a control from code makes it notify as if the operator had acted; SetWindowTextW on
  // an edit raises EN_CHANGE. While syncing() holds, DialogProc and ControlProc do not pass such
  // messages on, so the model does not hear its own changes.
  Syncing quiet(this);
  const View old = std::move(w->view);
  w->view = view;
  HWND h = w->hwnd;
  const Shape& shape = w->shape;
  // Geometry.
  if (shape.kind == Kind::kDialog && shape.top_level) {
    // Only the size follows the view here. The position is set by PlaceTopLevel at the first
    // showing and is the operator's afterwards.
    if (old.width != view.width || old.height != view.height) {
      RECT outer = {0, 0, view.width, view.height};
      AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE)));
      SetWindowPos(h, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  } else if (old.x != view.x || old.y != view.y || old.width != view.width ||
             old.height != view.height) {
    SetWindowPos(h, nullptr, view.x, view.y, view.width, view.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if ((IsWindowEnabled(h) != FALSE) != view.enabled) EnableWindow(h, view.enabled);
  // A font the dialog code set.
  if (shape.kind != Kind::kDialog && !view.font_face.empty() && view.font_height > 0 &&
      (old.font_face != view.font_face || old.font_height != view.font_height ||
       old.font_weight != view.font_weight)) {
    w->font = FontOfHeight(view.font_face, view.font_height, view.font_weight);
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(w->font), TRUE);
  }
  if (shape.kind == Kind::kDialog) {
    if (TextOf(h) != view.text) SetWindowTextW(h, view.text.c_str());
  } else {
    UpdateControl(w, old);
    UpdateTooltip(w, old);
  }
  // Visibility.
  const bool shown = IsWindowVisible(h) != FALSE || (GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE);
  if (shape.kind == Kind::kDialog && shape.top_level) {
    if (view.visible && !IsWindowVisible(h)) {
      // The size was set above, so the centring works with the final one.
      if (!w->placed) PlaceTopLevel(w);
      ShowWindow(h, SW_SHOW);
      ApplyFocus(w);
    } else if (!view.visible && IsWindowVisible(h)) {
      ShowWindow(h, SW_HIDE);
    }
  } else if (view.visible != shown) {
    ShowWindow(h, view.visible ? SW_SHOWNA : SW_HIDE);
  }
  // One focus window is kept for all dialogs: the last view that asks for the focus takes it, and
  // a view that stops asking gives it up only if it still has it.
  if (view.focus) {
    focus_ = w;
    ApplyFocus(w);
  } else if (focus_ == w) {
    focus_ = nullptr;
  }
}

// A control's tooltip, enabled or not: the tool is the control's rectangle on its dialog, which
// gets the pointer's moves over a disabled control too.
void NativeImpl::UpdateTooltip(Window* w, const View& old) {
  // The tool depends on the text and on the control's rectangle, so a moved control has its tool
  // registered again even with the same text.
  Window* dialog = w->parent;
  if (!dialog || (old.tooltip == w->view.tooltip && old.x == w->view.x && old.y == w->view.y &&
                  old.width == w->view.width && old.height == w->view.height))
    return;
  if (!dialog->tooltips) {
    if (w->view.tooltip.empty()) return;
    dialog->tooltips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                       WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog->hwnd,
                                       nullptr, GetModuleHandleW(nullptr), nullptr);
    // A width limit also turns on line breaks within the tip.
    SendMessageW(dialog->tooltips, TTM_SETMAXTIPWIDTH, 0, 400);
  }
  TOOLINFOW tool = {};
  tool.cbSize = sizeof(tool);
  tool.hwnd = dialog->hwnd;
  // Just a key that is unique on the dialog: without TTF_IDISHWND the tip goes by the rectangle
  // and not by this window.
  tool.uId = reinterpret_cast<UINT_PTR>(w->hwnd);
  // Removed first in any case, so that a tool is not registered twice; for a control that had none
  // this does nothing.
  SendMessageW(dialog->tooltips, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&tool));
  if (w->view.tooltip.empty()) return;
  // The tooltip window watches the dialog's mouse messages by itself, with no relaying from
  // DialogProc.
  tool.uFlags = TTF_SUBCLASS;
  tool.rect = RECT{w->view.x, w->view.y, w->view.x + w->view.width, w->view.y + w->view.height};
  tool.lpszText = const_cast<wchar_t*>(w->view.tooltip.c_str());
  SendMessageW(dialog->tooltips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// The native focus follows the model's focus window once its dialog is shown; a window inside it
// (the grid's open editor) keeps it.
void NativeImpl::ApplyFocus(Window* w) {
  // w is the window whose change led here, the target is the model's focus window; nothing happens
  // unless both are in the same top-level window.
  Window* target = focus_;
  if (!target || target->shape.kind == Kind::kDialog) return;
  HWND top = GetAncestor(target->hwnd, GA_ROOT);
  if (!IsWindowVisible(top) || !IsWindowVisible(target->hwnd) || !IsWindowEnabled(target->hwnd))
    return;
  if (w != target && GetAncestor(w->hwnd, GA_ROOT) != top) return;
  HWND now = GetFocus();
  if (now == target->hwnd || IsChild(target->hwnd, now)) return;
  // The focus moves at the model's wish, so ControlProc must not report it back through FocusIn.
  Syncing quiet(this);
  SetFocus(target->editor ? target->editor : target->hwnd);
}

void NativeImpl::UpdateControl(Window* w, const View& old) {
  HWND h = w->hwnd;
  const View& view = w->view;
  switch (w->shape.kind) {
    case Kind::kEdit:
      // Setting text moves an edit's caret to the start. When the view merely repeats what the
      // operator has typed, the texts agree and the caret stays.
      if (TextOf(h) != view.text) SetWindowTextW(h, view.text.c_str());
      break;
    case Kind::kButton: {
      if (TextOf(h) != view.text) SetWindowTextW(h, view.text.c_str());
      const DWORD kind = view.default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      if ((GetWindowLongPtrW(h, GWL_STYLE) & BS_TYPEMASK) != kind)
        SendMessageW(h, BM_SETSTYLE, kind, TRUE);
      break;
    }
    case Kind::kCheckBox:
    case Kind::kRadio:
      if (TextOf(h) != view.text) SetWindowTextW(h, view.text.c_str());
      if (static_cast<int>(SendMessageW(h, BM_GETCHECK, 0, 0)) != (view.check ? 1 : 0))
        SendMessageW(h, BM_SETCHECK, view.check ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    case Kind::kGroupBox:
      if (TextOf(h) != view.text) SetWindowTextW(h, view.text.c_str());
      break;
    case Kind::kCombo:
      // The control's own count is checked as well as the old view, so a list that does not match
      // the model in length is filled again.
      if (old.items != view.items || SendMessageW(h, CB_GETCOUNT, 0, 0) !=
                                         static_cast<LRESULT>(view.items.size())) {
        SendMessageW(h, CB_RESETCONTENT, 0, 0);
        for (const std::wstring& item : view.items)
          SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
      }
      // Compared with the control and not with the old view, because a refill has just cleared the
      // selection. An index of -1 means no selection.
      if (SendMessageW(h, CB_GETCURSEL, 0, 0) != view.cur_sel)
        SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(view.cur_sel), 0);
      break;
    case Kind::kListView:
      UpdateList(w, old);
      break;
    case Kind::kGrid:
      UpdateGrid(w, old);
      break;
    default: {
      // Statics, pictures, icons and bitmaps.
      if (view.image != w->image_id) {
        if (w->image.bitmap) DeleteObject(w->image.bitmap);
        w->image = view.image ? DecodePng(view.image_png) : Picture();
        w->image_id = view.image;
      }
      // The dialog font here may run a little wider than the one a template was sized with: a
      // one-word label sized to the pixel ("mm" beside an edit) that overshoots by less than a
      // pixel a character is drawn with its characters one pixel tighter.
      w->squeezed = false;
      // A text with a space, or with a character from 0x2E80 on, is left as it is, since it can
      // wrap to the next line.
      if (w->shape.kind == Kind::kStatic && view.text.size() > 1 &&
          std::none_of(view.text.begin(), view.text.end(),
                       [](wchar_t c) { return c == L' ' || c >= 0x2E80; })) {
        HDC dc = GetDC(h);
        HGDIOBJ old_font = SelectObject(dc, w->font);
        const int over = InkWidthIn(dc, view.text) - view.width;
        SelectObject(dc, old_font);
        ReleaseDC(h, dc);
        // "mm" has 2 characters: 1 pixel too wide is squeezed, 2 pixels are not and the text stays
        // as it is.
        w->squeezed = over > 0 && over < static_cast<int>(view.text.size());
      }
      const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
      const DWORD type_mask = SS_TYPEMASK | SS_NOTIFY | SS_SUNKEN;
      const DWORD wanted = StaticStyle(w->shape, view, w->squeezed);
      // The control may change between system drawing and owner drawing during its life, so the
      // type bits are replaced and the others, WS_VISIBLE and WS_DISABLED among them, are kept.
      if ((style & type_mask) != wanted)
        SetWindowLongPtrW(h, GWL_STYLE, static_cast<LONG_PTR>((style & ~type_mask) | wanted));
      if (TextOf(h) != view.text) SetWindowTextW(h, view.text.c_str());
      // Done without a comparison: a picture's surface may have new pixels while everything else
      // in the view is the same.
      InvalidateRect(h, nullptr, TRUE);
      break;
    }
  }
}

void NativeImpl::UpdateList(Window* w, const View& old) {
  HWND h = w->hwnd;
  const View& view = w->view;
  bool same_columns = old.columns.size() == view.columns.size();
  for (size_t i = 0; same_columns && i < view.columns.size(); ++i) {
    same_columns = old.columns[i].heading == view.columns[i].heading &&
                   old.columns[i].width == view.columns[i].width;
  }
  if (!same_columns) {
    // Deletes the first column until the control reports that none is left.
    while (SendMessageW(h, LVM_DELETECOLUMN, 0, 0)) {
    }
    for (size_t i = 0; i < view.columns.size(); ++i) {
      LVCOLUMNW c = {};
      c.mask = LVCF_TEXT | LVCF_WIDTH;
      // A column without a width of its own gets 64 pixels.
      c.cx = view.columns[i].width > 0 ? view.columns[i].width : 64;
      c.pszText = const_cast<wchar_t*>(view.columns[i].heading.c_str());
      SendMessageW(h, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&c));
    }
  }
  if (old.list_back != view.list_back) SendMessageW(h, LVM_SETBKCOLOR, 0, view.list_back);
  SendMessageW(h, LVM_SETTEXTBKCOLOR, 0, view.list_text_back);
  SendMessageW(h, LVM_SETTEXTCOLOR, 0, view.list_text);
  if (SendMessageW(h, LVM_GETITEMCOUNT, 0, 0) != view.list_rows)
    SendMessageW(h, LVM_SETITEMCOUNT, view.list_rows, LVSICF_NOSCROLL);
  if (old.list_selected != view.list_selected) {
    LVITEMW item = {};
    item.stateMask = LVIS_SELECTED;
    item.state = 0;
    // Item -1 stands for all rows: the old selection is cleared before the new row is marked. A
    // selection of -1 leaves none.
    SendMessageW(h, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    if (view.list_selected >= 0) {
      item.state = LVIS_SELECTED;
      SendMessageW(h, LVM_SETITEMSTATE, view.list_selected, reinterpret_cast<LPARAM>(&item));
    }
  }
  // Cell texts may have changed with the same number of rows, so the visible ones are asked for
  // again.
  InvalidateRect(h, nullptr, FALSE);
}

LRESULT NativeImpl::DialogProc(Window* w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: {
      Window* c = Find(reinterpret_cast<HWND>(lp));
      // Commands without a control of this dialog behind them go to the default handling.
      if (!c || c->parent != w) break;
      const UINT code = HIWORD(wp);
      // Handed on before the syncing check, so the grid gets its commands during an update too.
      if (c->shape.kind == Kind::kGrid) return SendMessageW(c->hwnd, msg, wp, lp);
      if (syncing()) return 0;
      // BN_CLICKED and STN_CLICKED are both 0, so the control's kind has to decide along with the
      // code.
      if (IsButtonKind(c->shape.kind) && code == BN_CLICKED) {
        events_->Clicked(c->tag);
      } else if (c->shape.kind == Kind::kEdit && code == EN_CHANGE) {
        events_->TextEdited(c->tag, TextOf(c->hwnd));
      } else if (c->shape.kind == Kind::kCombo && code == CBN_SELCHANGE) {
        events_->Selected(c->tag, static_cast<int>(SendMessageW(c->hwnd, CB_GETCURSEL, 0, 0)));
      } else if (code == STN_CLICKED && c->shape.notify && !IsButtonKind(c->shape.kind) &&
                 c->shape.kind != Kind::kEdit && c->shape.kind != Kind::kCombo) {
        events_->Clicked(c->tag);
      }
      return 0;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      Window* c = Find(hdr->hwndFrom);
      if (c && c->shape.kind == Kind::kListView && hdr->code == LVN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(lp);
        if (info->item.mask & LVIF_TEXT) {
          // The control reads the text after this handler has returned, so it is kept in the
          // Window and not in a local. The next query for the same list overwrites it.
          c->cell_text = events_->ListCell(c->tag, info->item.iItem, info->item.iSubItem);
          info->item.pszText = const_cast<wchar_t*>(c->cell_text.c_str());
        }
        return 0;
      }
      break;
    }
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      if (Window* c = Find(d->hwndItem)) {
        DrawStatic(this, c, *d);
        return TRUE;
      }
      break;
    }
    case WM_CLOSE:
      // The window is not destroyed here: the model hears of the wish and decides.
      events_->CloseBox(w->tag);
      return 0;
    case WM_SETFOCUS:
      // Activation gives the dialog the focus: it goes on to the model's focus window.
      if (focus_ && GetAncestor(focus_->hwnd, GA_ROOT) == GetAncestor(w->hwnd, GA_ROOT)) {
        ApplyFocus(w);
        return 0;
      }
      break;
    case WM_PRINTCLIENT:
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(w->hwnd, &r);
      // Both messages carry the DC to draw on in wp.
      FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    default:
      break;
  }
  return DefWindowProcW(w->hwnd, msg, wp, lp);
}

LRESULT NativeImpl::ControlProc(Window* w, UINT msg, WPARAM wp, LPARAM lp) {
  HWND h = w->hwnd;
  const Kind kind = w->shape.kind;
  // While a combo's list is open, its keys stay with the control: Enter and Escape close the list
  // instead of reaching the dialog.
  const bool dropped = kind == Kind::kCombo && SendMessageW(h, CB_GETDROPPEDSTATE, 0, 0);
  const bool own_enter = kind == Kind::kEdit && w->shape.multiline;  // a multi-line edit's Enter
  switch (msg) {
    case WM_SETFOCUS: {
      const LRESULT r = DefSubclassProc(h, msg, wp, lp);
      if (!syncing()) events_->FocusIn(w->tag);
      return r;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (IsButtonKind(kind)) {
        // The default handling moves the focus to the button, so the FocusIn it causes falls
        // between the two Pressing calls and can be told from other focus changes.
        events_->Pressing(w->tag, true);
        const LRESULT r = DefSubclassProc(h, msg, wp, lp);
        events_->Pressing(w->tag, false);
        return r;
      }
      break;
    case WM_KEYDOWN: {
      if (dropped) break;
      // A key sent by Key() does not change the keyboard state, so it carries Shift in a bit of lp
      // instead.
      const bool shift = GetKeyState(VK_SHIFT) < 0 || (lp & kShiftBit) != 0;
      if (wp == VK_TAB) {
        events_->KeyDown(w->tag, Key::kTab, shift);
        return 0;
      }
      if ((wp == VK_RETURN || wp == VK_ESCAPE) && !own_enter) {
        events_->KeyDown(w->tag, wp == VK_RETURN ? Key::kEnter : Key::kEscape, shift);
        return 0;
      }
      break;
    }
    case WM_CHAR:
      if (dropped) break;
      // TranslateMessage still makes a character of a key whose WM_KEYDOWN was handled above. It
      // is dropped here, or the control would act on the key a second time, for example with a
      // beep.
      if (wp == L'\t' || ((wp == L'\r' || wp == L'\n' || wp == 0x1B) && !own_enter)) return 0;
      break;
    case WM_GETDLGCODE:
      // A loop that uses IsDialogMessage, such as that of a system dialog, would otherwise keep
      // Tab, Enter and Escape for itself.
      return DLGC_WANTALLKEYS | DefSubclassProc(h, msg, wp, lp);
    case WM_PAINT:
      // A group box lies beneath the controls it frames and draws only its frame and title: its
      // inside takes the dialog's face first.
      if (kind == Kind::kGroupBox) {
        // GetDC and not BeginPaint: BeginPaint would mark the area as painted, and the control's
        // own painting below would find nothing left to draw.
        HDC dc = GetDC(h);
        RECT r;
        GetClientRect(h, &r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        ReleaseDC(h, dc);
      }
      break;
    default:
      break;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

void NativeImpl::Focus(Window* w) {
  // No Syncing here, so the change is reported through FocusIn like the operator's own.
  if (w && IsWindow(w->hwnd)) SetFocus(w->hwnd);
}

void NativeImpl::Click(Window* w) {
  if (!w) return;
  if (IsButtonKind(w->shape.kind)) {
    // The button itself turns the press and release at a point inside it into BN_CLICKED, so this
    // takes the operator's path, Pressing included.
    SendMessageW(w->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(w->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  } else if (w->parent) {
    // Other controls get the notification a click would bring; for a label, DialogProc reports it
    // only if its shape has notify.
    SendMessageW(w->parent->hwnd, WM_COMMAND, MAKEWPARAM(w->shape.id & 0xFFFF, STN_CLICKED),
                 reinterpret_cast<LPARAM>(w->hwnd));
  }
}

void NativeImpl::Type(Window* w, const std::wstring& text) {
  if (!w) return;
  // A grid takes text only while its cell editor is open; without one nothing is typed.
  HWND target = w->shape.kind == Kind::kGrid ? w->editor : w->hwnd;
  if (!target) return;
  SetFocus(target);
  SendMessageW(target, EM_SETSEL, 0, -1);
  // With the whole text selected, this replaces it, and the edit raises EN_CHANGE as it does for
  // typing.
  SendMessageW(target, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

void NativeImpl::Choose(Window* w, int index) {
  if (!w || w->shape.kind != Kind::kCombo || !w->parent) return;
  SetFocus(w->hwnd);
  // What the open list does when the operator picks an entry.
  SendMessageW(w->hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // CB_SETCURSEL does not notify the parent, so the message is sent by hand.
  SendMessageW(w->parent->hwnd, WM_COMMAND, MAKEWPARAM(w->shape.id & 0xFFFF, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(w->hwnd));
}

void NativeImpl::Key(Window* w, native::Key key, bool shift) {
  if (!w) return;
  HWND target = GetFocus();
  // The key goes to the window with the focus if that is w or lies inside it, such as the grid's
  // editor.
  if (!target || (target != w->hwnd && !IsChild(w->hwnd, target))) target = w->hwnd;
  const WPARAM vk = key == native::Key::kEnter ? VK_RETURN
                    : key == native::Key::kEscape ? VK_ESCAPE
                                                  : VK_TAB;
  SendMessageW(target, WM_KEYDOWN, vk, 1 | (shift ? kShiftBit : 0));
}

void NativeImpl::Close(Window* w) {
  if (w) SendMessageW(w->hwnd, WM_CLOSE, 0, 0);
}

void NativeImpl::Post() {
  // Many posts before the GUI thread gets round to them become one message: the first caller sets
  // the flag and sends, the others return. PostWindowProc clears it.
  if (post_pending_.exchange(true)) return;
  PostMessageW(post_window_, kMsgPosted, 0, 0);
}

void NativeImpl::Call(const std::function<void()>& f) {
  // Runs f on the GUI thread and returns when it is done. From another thread this blocks until
  // the GUI thread handles messages, so the GUI thread must not be waiting for the caller at that
  // moment.
  if (OnGuiThread()) {
    f();
    return;
  }
  SendMessageW(post_window_, kMsgCall, 0, reinterpret_cast<LPARAM>(&f));
}

// Handles what is in the queue without waiting and tells whether there was any posted message.
// Calls sent from other threads run inside PeekMessageW and do not count.
bool NativeImpl::Pump() {
  bool any = false;
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    any = true;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return any;
}

void NativeImpl::Wait(int ms) {
  // Returns early when a message arrives. MWMO_INPUTAVAILABLE covers input that was seen before
  // but is still in the queue, which would otherwise not end the wait. A negative time becomes 0;
  // cast as it is, -1 would mean waiting without limit.
  MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::max(ms, 0)), QS_ALLINPUT,
                              MWMO_INPUTAVAILABLE);
}

}  // namespace orv::ui::native
