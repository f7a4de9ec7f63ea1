// The Win32 host's windows: the main window (menus from the core's table, the card list, the
// frame's state, the work surface and the camera's picture, a status bar) and the bench window
// beside it. Thin: what they show and do comes from the core (apps/host/core).
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>
#include <vector>

#include "apps/host/core/bench_state.h"
#include "apps/host/core/camera_picture.h"
#include "apps/host/core/field_picture.h"
#include "apps/host/core/host_core.h"
#include "apps/host/core/host_texts.h"
#include "apps/host/win32/win32_host.h"

namespace orv::win32_host {

namespace {

using orv::host_app::HostCommand;
using orv::host_app::Say;

// Private message that tells the main window to run the work queued by Post().
constexpr UINT kMsgPosted = WM_APP + 1;
constexpr UINT_PTR kStatusTimer = 1;
// Timer ids belong to a window, so the surface, the camera and the bench can share this one.
constexpr UINT_PTR kViewTimer = 2;
// Menu commands are numbered from here, above the control ids, so WM_COMMAND can tell the two
// apart by range.
constexpr int kMenuIdBase = 1000;
enum : int {
  kCardsId = 100,
  kStateId,
  kErrorsId,
  kBoardFrameId,
  kStatusId,
  kDoorId = 200,
  kReadyId,
  kReasonId,
  kNewSheetId,
  kPlaceId,
  kRemoveId,
  kBoardTextId,
};

// Whether the font draws the Chinese of the host's captions (标, U+6807) itself.
bool DrawsChinese(HFONT font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  // GetGlyphIndicesW looks in the selected face alone, without font linking, and marks a missing
  // glyph as 0xffff. That makes it a test of the face itself, where drawing the text could be
  // helped by a linked font.
  WORD glyph = 0xffff;
  const wchar_t probe[] = L"\u6807";
  const bool drawn = GetGlyphIndicesW(dc, probe, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 &&
                     glyph != 0xffff;
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return drawn;
}

// Called once for a face that exists; returning 0 ends the enumeration there. No call at all
// leaves the caller's flag false.
int CALLBACK FaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// The system's font for messages and dialogs, made once. The host's captions carry Chinese and
// English together: where that font has no Chinese (an English system whose face does not link
// to one), a face of the same size that has it.
HFONT UiFont() {
  // The static's initializer runs once, and the font lives until the process ends. Controls keep
  // using the handle after WM_SETFONT, so callers must not delete it.
  static HFONT font = [] {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    LOGFONTW face = metrics.lfMessageFont;
    HFONT made = CreateFontIndirectW(&face);
    if (DrawsChinese(made)) return made;
    for (const wchar_t* name : {L"Microsoft YaHei UI", L"Microsoft YaHei", L"SimSun",
                                L"WenQuanYi Micro Hei", L"Noto Sans CJK SC", L"Droid Sans Fallback"}) {
      LOGFONTW wanted{};
      wanted.lfCharSet = DEFAULT_CHARSET;
      // Copies at most 31 characters; the zeroed structure supplies the terminator.
      wcsncpy(wanted.lfFaceName, name, LF_FACESIZE - 1);
      bool found = false;
      HDC dc = GetDC(nullptr);
      EnumFontFamiliesExW(dc, &wanted, &FaceFound, reinterpret_cast<LPARAM>(&found), 0);
      ReleaseDC(nullptr, dc);
      // CreateFontIndirectW does not fail for a face that is not installed, it substitutes another
      // one, so the name is checked by enumeration first.
      if (!found) continue;
      // Just the face name changes; height, weight and the rest stay those of the system's message
      // font.
      wcsncpy(face.lfFaceName, name, LF_FACESIZE - 1);
      HFONT other = CreateFontIndirectW(&face);
      if (DrawsChinese(other)) {
        DeleteObject(made);
        return other;
      }
      // A listed face without the glyph is dropped and the next name tried, so one font at most
      // survives the loop besides the original.
      DeleteObject(other);
    }
    // No candidate had the glyph: the system's own font is used after all.
    return made;
  }();
  return font;
}

// Height of one text line in UiFont(), measured once; the layouts below are built from it, so they
// follow the system's font size. The font goes back out of the screen DC before the DC is
// released.
int UiLineHeight() {
  static int height = [] {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, UiFont());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return static_cast<int>(tm.tmHeight + tm.tmExternalLeading);
  }();
  return height;
}

// Makes a child control in the host's font. The 10 by 10 size is provisional: the owner moves the
// control into place afterwards. For a child window the menu argument carries the control id; -1
// marks controls whose messages are not handled. param reaches the window procedure through
// WM_NCCREATE, which is how Self() finds the object.
HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id,
           void* param = nullptr) {
  HWND w = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), param);
  SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont()), TRUE);
  return w;
}

// "\n" as the system's line break, for statics.
std::wstring Lines(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    // Expects lone "\n" breaks: "a\nb" becomes "a\r\nb", but a text that already has "\r\n" would
    // get a second "\r".
    if (c == L'\n') out += L'\r';
    out += c;
  }
  return out;
}

// The buffer has one character more than the reported length, for the terminator GetWindowTextW
// writes. The string is then cut to the count really copied, so an empty window gives an empty
// string.
std::wstring TextOf(HWND w) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Draws a 32-bit picture (0xAARRGGBB, rows from the top) into dest.
void DrawPixels(HDC dc, const uint32_t* pixels, int width, int height, const RECT& dest) {
  // At 32 bits a row is a whole number of DWORDs, so the rows need no padding and the pixels can
  // be passed as they lie in memory.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // HALFTONE averages the source pixels when the picture is shrunk, instead of dropping rows and
  // columns.
  SetStretchBltMode(dc, HALFTONE);
  StretchDIBits(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, 0, 0,
                width, height, pixels, &info, DIB_RGB_COLORS, SRCCOPY);
}

// Finds the object behind a window. WM_NCCREATE brings the pointer given to CreateWindowExW, and
// it is kept in the window's user data for later messages. Messages sent before WM_NCCREATE get
// null, and the procedures pass those to DefWindowProcW. The pointer travels as void*, so the
// creator must pass exactly a T*: a pointer to one of MainWindow's bases would be read back
// wrongly.
template <typename T>
T* Self(HWND hwnd, UINT msg, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    return self;
  }
  return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// Registers a window class under name. A null background means the system erases nothing, for
// windows that paint their whole area themselves; a system color is passed as its index plus 1,
// cast to a brush.
void Register(const wchar_t* name, WNDPROC proc, HBRUSH background) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

// The work surface, redrawn when it changed (polled every 50 ms on the GUI thread).
class SurfaceWindow {
 public:
  SurfaceWindow(HWND parent, orv::host::WorkSurface* surface) : surface_(surface) {
    Register(L"OrvHostSurface", &Proc, nullptr);
    // The object is passed as the creation parameter, so Proc already reaches it while the window
    // is being made, before hwnd_ is set.
    hwnd_ = Child(parent, L"OrvHostSurface", L"", 0, 0, this);
    SetTimer(hwnd_, kViewTimer, 50, nullptr);
  }
  HWND hwnd() const { return hwnd_; }
  void SetField(double field_mm) {
    // Zero or a negative size keeps the previous field, but the view is still redrawn.
    if (field_mm > 0.0) field_mm_ = field_mm;
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
  void ShowErrors(bool on) {
    errors_ = on;
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
  void InBoardFrame(bool on) {
    board_frame_ = on;
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
  // Paints before it returns, whereas InvalidateRect leaves the painting to the message loop. A
  // caller that reads the window's pixels next needs this one.
  void RedrawNow() { RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    SurfaceWindow* self = Self<SurfaceWindow>(hwnd, msg, lp);
    if (self == nullptr) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
      case WM_TIMER:
        // drawn_ is handed to DrawFieldView at each paint and compared here, so an unchanged
        // surface costs no drawing. It starts at the largest 64-bit value, which a version counted
        // up from zero does not match.
        if (self->surface_->Version() != self->drawn_) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
      // Reports the background as erased, so the old picture stays until the new one covers it and
      // the view does not flicker.
      case WM_ERASEBKGND: return 1;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        orv::host::RgbaImage image = orv::host_app::DrawFieldView(
            *self->surface_, r.right, r.bottom, self->field_mm_, self->errors_, self->board_frame_,
            &self->drawn_);
        // RGBA bytes to the system's BGRA.
        for (size_t i = 0; i + 3 < image.pixels.size(); i += 4)
          std::swap(image.pixels[i], image.pixels[i + 2]);
        // An empty image is skipped, but BeginPaint and EndPaint still run: without them the area
        // stays invalid and WM_PAINT comes again at once.
        if (image.width > 0)
          DrawPixels(dc, reinterpret_cast<const uint32_t*>(image.pixels.data()), image.width,
                     image.height, r);
        EndPaint(hwnd, &ps);
        return 0;
      }
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
  }

  orv::host::WorkSurface* surface_;
  HWND hwnd_ = nullptr;
  double field_mm_ = 100.0;
  bool errors_ = true;
  bool board_frame_ = false;
  uint64_t drawn_ = ~uint64_t{0};
};

// The camera's live picture every 150 ms; a click marks a small cross where the camera sees it.
class CameraWindow {
 public:
  CameraWindow(HWND parent, HostCore* core) : core_(core), picture_(core->Camera()) {
    Register(L"OrvHostCamera", &Proc, nullptr);
    hwnd_ = Child(parent, L"OrvHostCamera", L"", 0, 0, this);
    SetTimer(hwnd_, kViewTimer, 150, nullptr);
    // Asks for a first picture now instead of after the timer's first 150 ms.
    picture_.Next();
  }
  HWND hwnd() const { return hwnd_; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    CameraWindow* self = Self<CameraWindow>(hwnd, msg, lp);
    if (self == nullptr) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
      case WM_TIMER:
        // Repaints when Next() reports a new picture; otherwise the last one stays on screen.
        if (self->picture_.Next()) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
      case WM_ERASEBKGND: return 1;
      case WM_LBUTTONDOWN: {
        RECT r;
        GetClientRect(hwnd, &r);
        double x = 0, y = 0;
        // The coordinates are signed 16-bit values, hence the casts to short: 0xFFFF is -1, not
        // 65535. When ClickToField refuses the point, no cross is marked.
        if (self->picture_.ClickToField(static_cast<short>(LOWORD(lp)),
                                        static_cast<short>(HIWORD(lp)), r.right, r.bottom, &x,
                                        &y))
          self->core_->MarkCrossAt(x, y);
        return 0;
      }
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        // The background is not erased by the system, so black is painted first: it fills the
        // whole window when there is no picture yet and the margins that Fit() leaves around one.
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        const orv::host_app::CameraPicture& p = self->picture_;
        if (!p.Empty()) {
          const auto place = p.Fit(r.right, r.bottom);
          const RECT dest{static_cast<LONG>(place.x), static_cast<LONG>(place.y),
                          static_cast<LONG>(place.x + place.width),
                          static_cast<LONG>(place.y + place.height)};
          DrawPixels(dc, p.Pixels().data(), p.Width(), p.Height(), dest);
        }
        EndPaint(hwnd, &ps);
        return 0;
      }
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
  }

  HostCore* core_;
  orv::host_app::CameraPicture picture_;
  HWND hwnd_ = nullptr;
};

// The simulated bench: a top-level window of its own, which the module's modal dialogs (owned by
// the main window) never disable.
class BenchWindow {
 public:
  // Creates the window at an estimated size, places the controls from the top down with y as the
  // running position, then fits the window to the y reached. With a 16-pixel line and no board the
  // controls end at y = 170, and the inside becomes 178 high. The board's controls exist only when
  // state_ has a board, so board_ may stay null.
  BenchWindow(CBaseFrame* frame, orv::host::WorkSurface* surface, HostCamera* camera)
      : state_(frame, surface, camera) {
    using namespace orv::host_app;
    Register(L"OrvHostBench", &Proc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    const int line = UiLineHeight();
    const int width = 300, height = state_.HasBoard() ? 14 * line + 70 : 8 * line + 50;
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, FALSE, 0);
    hwnd_ = CreateWindowExW(0, L"OrvHostBench", Say(kBenchTitle),
                            WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                            CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                            GetModuleHandleW(nullptr), this);
    int y = 8;
    // Puts a control at the current y and moves y below it with a gap of 4: a 22-pixel check box
    // at 28 leaves y at 54. Note the order of the arguments: height before width.
    auto place = [&](HWND w, int x, int h, int w_px) {
      MoveWindow(w, x, y, w_px, h, FALSE);
      y += h + 4;
    };
    // A group box is created before the controls it surrounds and sized after them, once y tells
    // where they end. The creation order is also the Tab order that IsDialogMessageW follows.
    HWND box = Child(hwnd_, L"BUTTON", Say(kInterlockBox), BS_GROUPBOX, -1);
    const int box_top = y;
    y += line + 4;
    door_ = Child(hwnd_, L"BUTTON", Say(kDoorClosed), BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, kDoorId);
    place(door_, 20, line + 6, width - 40);
    ready_ = Child(hwnd_, L"BUTTON", Say(kLaserReady), BS_AUTOCHECKBOX | WS_TABSTOP, kReadyId);
    place(ready_, 20, line + 6, width - 40);
    HWND label = Child(hwnd_, L"STATIC", Say(kReasonLabel), SS_LEFT, -1);
    place(label, 20, line, width - 40);
    reason_ = Child(hwnd_, L"EDIT", L"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, kReasonId);
    // TRUE keeps the hint visible in the empty field even while it has the focus.
    SendMessageW(reason_, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(Say(kWarmingUp)));
    place(reason_, 20, line + 8, width - 40);
    MoveWindow(box, 8, box_top, width - 16, y - box_top + 4, FALSE);
    y += 10;
    HWND sheet = Child(hwnd_, L"BUTTON", Say(kNewSheet), BS_PUSHBUTTON | WS_TABSTOP, kNewSheetId);
    place(sheet, 8, line + 12, width - 16);
    if (state_.HasBoard()) {
      y += 6;
      HWND board_box = Child(hwnd_, L"BUTTON", Say(kBoardBox), BS_GROUPBOX, -1);
      const int board_top = y;
      y += line + 4;
      place(Child(hwnd_, L"BUTTON", Say(kPlaceBoard), BS_PUSHBUTTON | WS_TABSTOP, kPlaceId), 20,
            line + 12, width - 40);
      place(Child(hwnd_, L"BUTTON", Say(kRemoveBoard), BS_PUSHBUTTON | WS_TABSTOP, kRemoveId), 20,
            line + 12, width - 40);
      board_ = Child(hwnd_, L"STATIC", L"", SS_LEFT, kBoardTextId);
      place(board_, 20, line, width - 40);
      MoveWindow(board_box, 8, board_top, width - 16, y - board_top + 4, FALSE);
      y += 8;
      // The board may also be moved by a scripted road: the label follows it.
      SetTimer(hwnd_, kViewTimer, 250, nullptr);
    }
    // The window's inside as tall as what it holds.
    RECT fit{0, 0, width, y + 8};
    AdjustWindowRectEx(&fit, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, FALSE, 0);
    SetWindowPos(hwnd_, nullptr, 0, 0, fit.right - fit.left, fit.bottom - fit.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowState();
  }
  ~BenchWindow() {
    // The handle is tested first because the window may already have been destroyed by other
    // means.
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
  }
  HWND hwnd() const { return hwnd_; }

 private:
  // Copies the state into the controls. updating_ is set meanwhile because SetWindowTextW on the
  // edit field sends EN_CHANGE, which Proc would take for typing and write back into the state.
  // BM_SETCHECK sends no click, so the check boxes need no such guard.
  void ShowState() {
    updating_ = true;
    SendMessageW(door_, BM_SETCHECK, state_.DoorClosed() ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageW(ready_, BM_SETCHECK, state_.Ready() ? BST_CHECKED : BST_UNCHECKED, 0);
    EnableWindow(reason_, !state_.Ready());
    // Text is set only when it differs: with a board this runs every 250 ms, and setting the same
    // text again would throw the caret back to the start while the operator types.
    if (TextOf(reason_) != state_.Reason()) SetWindowTextW(reason_, state_.Reason().c_str());
    if (board_ != nullptr) {
      const std::wstring board = state_.BoardText();
      if (TextOf(board_) != board) SetWindowTextW(board_, board.c_str());
    }
    updating_ = false;
  }

  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    BenchWindow* self = Self<BenchWindow>(hwnd, msg, lp);
    if (self == nullptr) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
      case WM_TIMER: self->ShowState(); return 0;
      // Hiding keeps the window and its state, so the menu's bench command can show it again.
      case WM_CLOSE: ShowWindow(hwnd, SW_HIDE); return 0;  // the bench goes with the main window
      case WM_COMMAND: {
        const int id = LOWORD(wp), code = HIWORD(wp);
        if (id == kReasonId && code == EN_CHANGE && !self->updating_) {
          self->state_.SetReason(TextOf(self->reason_));
          return 0;
        }
        // Other notifications go to DefWindowProcW.
        if (code != BN_CLICKED) break;
        // An automatic check box has switched itself before BN_CLICKED arrives, so this reads the
        // new state. The push buttons do not use the value.
        const bool checked = SendMessageW(reinterpret_cast<HWND>(lp), BM_GETCHECK, 0, 0) == BST_CHECKED;
        switch (id) {
          case kDoorId: self->state_.SetDoorClosed(checked); break;
          case kReadyId: self->state_.SetReady(checked); break;
          case kNewSheetId: self->state_.NewSheet(); break;
          case kPlaceId: self->state_.PlaceBoard(); break;
          case kRemoveId: self->state_.RemoveBoard(); break;
          // IsDialogMessageW turns Esc into a command with the id IDCANCEL (2) and code 0, the
          // same as BN_CLICKED; it matches no button and ends here.
          default: return 0;
        }
        // The controls are read back from the state after each action, so they show what it
        // accepted, and the reason field is enabled or disabled to match.
        self->ShowState();
        return 0;
      }
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
  }

  BenchState state_;
  HWND hwnd_ = nullptr;
  HWND door_ = nullptr;
  HWND ready_ = nullptr;
  HWND reason_ = nullptr;
  HWND board_ = nullptr;
  bool updating_ = false;
};

// "Ctrl+N" as an accelerator; false for none.
bool Accelerator(const char* shortcut, WORD command, ACCEL* out) {
  // shortcut must not be null; an empty string means no shortcut.
  const std::string s = shortcut;
  // Takes "Ctrl+" and exactly one character: "Ctrl+N" has 6, while "Ctrl+F5" has 7 and is refused.
  if (s.rfind("Ctrl+", 0) != 0 || s.size() != 6) return false;
  out->fVirt = FCONTROL | FVIRTKEY;
  // The virtual-key codes of letters and digits equal their ASCII codes for 0-9 and capital A-Z,
  // so the table must write the letter as a capital: 'N' is 0x4E, the N key.
  out->key = static_cast<WORD>(s[5]);
  out->cmd = command;
  return true;
}

// The main window, both as the windows the program runs (HostWindows) and as the shell the core
// calls back (HostShell). Commands go from the menu through Command() to the core, and the core
// answers through the Show... methods. Post() is the entry meant for other threads: it queues work
// under mu_, and the window's own thread runs it in RunPosted().
class MainWindow : public HostWindows, public HostShell {
 public:
  explicit MainWindow(FrontEndCalls front_end) : front_end_(std::move(front_end)) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    Register(L"OrvHostMain", &Proc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    hwnd_ = CreateWindowExW(0, L"OrvHostMain", orv::host_app::Say(orv::host_app::kMainTitle),
                            WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                            1000, 720, nullptr, BuildMenus(), GetModuleHandleW(nullptr), this);
    // The window exists before the core does, so the shell the core is given already has a handle
    // to post to. The controls and views below come after, since they take their texts, surface
    // and camera from the core.
    core_ = std::make_unique<HostCore>(this);
    using namespace orv::host_app;
    cards_box_ = Child(hwnd_, L"BUTTON", Say(kCardsBox), BS_GROUPBOX, -1);
    cards_ = Child(hwnd_, L"LISTBOX", L"",
                   LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT |
                       WS_VSCROLL | WS_BORDER | WS_TABSTOP,
                   kCardsId);
    state_ = Child(hwnd_, L"STATIC", L"", SS_LEFT, kStateId);
    errors_ = Child(hwnd_, L"BUTTON", Say(kShowErrors), BS_AUTOCHECKBOX | WS_TABSTOP, kErrorsId);
    // Matches the surface view's initial setting, where the errors are shown and the board's frame
    // is off.
    SendMessageW(errors_, BM_SETCHECK, BST_CHECKED, 0);
    // The frame a camera road's correction is made in: its board may lie off the galvo's axes.
    board_frame_ =
        Child(hwnd_, L"BUTTON", Say(kBoardFrame), BS_AUTOCHECKBOX | WS_TABSTOP, kBoardFrameId);
    camera_box_ = Child(hwnd_, L"BUTTON", core_->CameraText().c_str(), BS_GROUPBOX, -1);
    camera_tip_ = Child(hwnd_, L"STATIC", Lines(Say(kCameraTip)).c_str(), SS_LEFT, -1);
    status_ = Child(hwnd_, STATUSCLASSNAMEW, L"", SBARS_SIZEGRIP, kStatusId);
    surface_ = std::make_unique<SurfaceWindow>(hwnd_, &core_->Surface());
    camera_ = std::make_unique<CameraWindow>(hwnd_, core_.get());
    HostCamera* camera = core_->Camera();
    // The bench gets a camera only when it is a simulated one; otherwise it gets null.
    bench_ = std::make_unique<BenchWindow>(&core_->Frame(), &core_->Surface(),
                                           camera != nullptr && camera->Simulated() ? camera : nullptr);
    // WM_SIZE messages received until now were ignored, as the views did not exist yet, so the
    // first layout is done here.
    Layout();
    ShowCards();
    ShowFrameState();
  }

  ~MainWindow() override {
    // The core goes first, while the window and its handle still exist for whatever it calls while
    // stopping.
    core_.reset();  // a run stopped, a dialog's thread joined
    bench_.reset();
    // After WM_CLOSE the window is already gone; after Quit() it still exists and is destroyed
    // here.
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    if (accelerators_ != nullptr) DestroyAcceleratorTable(accelerators_);
    std::lock_guard<std::mutex> lock(mu_);
    // Work that was still queued is dropped without being run.
    posted_.clear();
  }

  // HostWindows.
  HostCore& Core() override { return *core_; }
  HostShell& Shell() override { return *this; }

  // Centres the pair with a gap of 8. On a 1920-wide work area, a 1000-wide window and a 306-wide
  // bench start at (1920 - 1000 - 8 - 306) / 2 = 303, and the bench at 1311. On 1280 the sum is
  // negative, so the window starts at 0 and the bench is pulled back from 1008 to 974, overlapping
  // it rather than leaving the screen.
  void Show() override {
    front_end_.set_main_window(hwnd_);
    // The main window and the bench beside it, centred on the screen together.
    RECT main, bench, work;
    GetWindowRect(hwnd_, &main);
    GetWindowRect(bench_->hwnd(), &bench);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int mw = main.right - main.left, mh = main.bottom - main.top;
    const int bw = bench.right - bench.left, bh = bench.bottom - bench.top;
    // The explicit int is needed because RECT holds LONG values, which std::max will not mix with
    // an int literal.
    const int left = work.left + std::max<int>(0, (work.right - work.left - mw - 8 - bw) / 2);
    const int top = work.top + std::max<int>(0, (work.bottom - work.top - mh) / 2);
    SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const int bx = std::min<int>(left + mw + 8, work.right - bw);
    const int by = std::max<int>(work.top, std::min<int>(top, work.bottom - bh));
    SetWindowPos(bench_->hwnd(), nullptr, bx, by, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(hwnd_, SW_SHOW);
    // Shown without activation, so the keyboard focus stays with the main window.
    ShowWindow(bench_->hwnd(), SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd_);
    SetForegroundWindow(hwnd_);
  }

  // Runs until quit_ is set, WM_QUIT arrives or GetMessageW fails with -1, and returns the status
  // given to Quit(), or 0 after an ordinary close. A message consumed as a dialog key or an
  // accelerator must not be dispatched again.
  int Run() override {
    MSG msg;
    while (!quit_ && GetMessageW(&msg, nullptr, 0, 0) > 0) {
      // The bench is a window of ours, not a framework dialog: the system's dialog keys (Tab,
      // Alt and a button's letter) work in it.
      HWND bench = bench_->hwnd();
      if ((msg.hwnd == bench || IsChild(bench, msg.hwnd)) && IsDialogMessageW(bench, &msg))
        continue;
      if (accelerators_ != nullptr && (msg.hwnd == hwnd_ || IsChild(hwnd_, msg.hwnd)) &&
          TranslateAcceleratorW(hwnd_, accelerators_, &msg))
        continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    return status_code_;
  }

  // HostShell.
  void Post(std::function<void()> work) override {
    {
      std::lock_guard<std::mutex> lock(mu_);
      // The work is queued before the message is posted, so the message that announces it cannot
      // find it missing. The lock is released first, which keeps it off the call into the system.
      posted_.push_back(std::move(work));
    }
    PostMessageW(hwnd_, kMsgPosted, 0, 0);
  }

  void ShowStatus(const std::wstring& text, int ms) override {
    SendMessageW(status_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // Setting a timer with an id already in use restarts it, so a new text gets its full time and
    // is not cleared by the previous text's timer.
    SetTimer(hwnd_, kStatusTimer, static_cast<UINT>(ms), nullptr);
  }

  void ShowCards() override {
    SendMessageW(cards_, LB_RESETCONTENT, 0, 0);
    for (const std::wstring& text : core_->CardTexts())
      SendMessageW(cards_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // LB_SETCURSEL sends no LBN_SELCHANGE, so refilling the list does not choose a card again; the
    // field has to be passed to the view here.
    SendMessageW(cards_, LB_SETCURSEL, static_cast<WPARAM>(core_->ChosenCard()), 0);
    surface_->SetField(core_->ChosenFieldMm());
  }

  void ShowFrameState() override {
    SetWindowTextW(state_, Lines(core_->FrameStateText()).c_str());
  }

  void SetDialogOpen(bool open) override {
    HMENU bar = GetMenu(hwnd_);
    // The menu is addressed by its position in the bar, since a popup has no command id. The bar
    // is not repainted by itself, hence DrawMenuBar.
    EnableMenuItem(bar, static_cast<UINT>(calibration_menu_),
                   MF_BYPOSITION | (open ? MF_GRAYED : MF_ENABLED));
    DrawMenuBar(hwnd_);
  }

  void ShowHelp(const std::wstring& path) override {
    MessageBoxW(hwnd_, (Say(orv::host_app::kNoHelpViewer) + path).c_str(),
                Say(orv::host_app::kHelpTitle), MB_OK | MB_ICONINFORMATION);
  }

  void ShowMessage(const std::wstring& text) override {
    MessageBoxW(hwnd_, text.c_str(), L"orvcali-host", MB_OK | MB_ICONINFORMATION);
  }

  void RefreshSurface() override { surface_->RedrawNow(); }

  bool SaveWindowShot(const std::wstring& path) override {
    // Paints the window and its children at once, so that the screenshot does not catch pending
    // changes half drawn.
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return front_end_.save_screenshot(hwnd_, path);
  }

  // Ends the loop without going through WM_CLOSE, so the open-dialog check there does not apply.
  // quit_ is tested before each GetMessageW, which would otherwise sleep until some message came.
  void Quit(int status) override {
    status_code_ = status;
    quit_ = true;
    PostMessageW(hwnd_, WM_NULL, 0, 0);  // wakes the loop
  }

 private:
  // Builds the bar from the core's table and fills commands_ and accelerators_ on the way. It runs
  // while the arguments of CreateWindowExW are evaluated, so hwnd_ and core_ are still null and
  // must not be used here.
  HMENU BuildMenus() {
    HMENU bar = CreateMenu();
    std::vector<ACCEL> accels;
    int position = 0;
    for (const orv::host_app::HostMenu& m : orv::host_app::HostMenus()) {
      HMENU menu = CreatePopupMenu();
      for (const orv::host_app::MenuItem& item : m.items) {
        if (item.command == HostCommand::kSeparator) {
          AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
          continue;
        }
        // Ids follow the index in commands_: the third command gets 1002, and Command() takes 1000
        // off again to find index 2. Separators are not stored and use no number.
        const WORD id = static_cast<WORD>(kMenuIdBase + commands_.size());
        commands_.push_back(item.command);
        std::wstring text = Say(item.text);
        ACCEL accel;
        if (Accelerator(item.shortcut, id, &accel)) {
          accels.push_back(accel);
          // The text after the tab is set right-aligned in the menu. It is a label; the key itself
          // works through the accelerator table.
          text += L"\t" + std::wstring(item.shortcut, item.shortcut + std::char_traits<char>::length(item.shortcut));
        }
        AppendMenuW(menu, MF_STRING, id, text.c_str());
      }
      AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), Say(m.title));
      if (m.calibration) calibration_menu_ = position;
      ++position;
    }
    if (!accels.empty())
      accelerators_ = CreateAcceleratorTableW(accels.data(), static_cast<int>(accels.size()));
    return bar;
  }

  // Places the controls in a left column 300 wide and shares the rest between the surface and the
  // camera. Needs both views and the status bar to exist.
  void Layout() {
    RECT r;
    GetClientRect(hwnd_, &r);
    // The status bar moves itself to the bottom edge on WM_SIZE and ignores the sizes passed; its
    // height is measured afterwards and taken off the views.
    SendMessageW(status_, WM_SIZE, 0, 0);
    RECT sr;
    GetWindowRect(status_, &sr);
    const int bottom = r.bottom - (sr.bottom - sr.top);
    const int line = UiLineHeight();
    const int side = 300;
    int y = 6;
    const int cards_h = 10 * line;
    MoveWindow(cards_box_, 8, y, side - 16, cards_h + line + 16, TRUE);
    MoveWindow(cards_, 18, y + line + 6, side - 36, cards_h, TRUE);
    y += cards_h + line + 24;
    MoveWindow(state_, 10, y, side - 20, 5 * line, TRUE);
    y += 5 * line + 6;
    MoveWindow(errors_, 10, y, side - 20, line + 6, TRUE);
    y += line + 8;
    MoveWindow(board_frame_, 10, y, side - 20, line + 6, TRUE);
    y += line + 12;
    MoveWindow(camera_box_, 8, y, side - 16, 5 * line + 12, TRUE);
    MoveWindow(camera_tip_, 18, y + line + 6, side - 36, 4 * line, TRUE);
    // At least 2, so that each view keeps a pixel in a very narrow window. The camera takes the
    // odd pixel: of 685, the surface gets 342 and the camera 343.
    const int rest = std::max<int>(2, r.right - side);
    MoveWindow(surface_->hwnd(), side, 0, rest / 2, bottom, TRUE);
    MoveWindow(camera_->hwnd(), side + rest / 2, 0, rest - rest / 2, bottom, TRUE);
  }

  void RunPosted() {
    std::deque<std::function<void()>> work;
    {
      std::lock_guard<std::mutex> lock(mu_);
      // Takes the whole queue at once and runs it unlocked, so work may call Post() itself without
      // deadlock; what it adds runs on its own message. A later message may find the queue already
      // emptied, which does nothing.
      work.swap(posted_);
    }
    for (auto& w : work) w();
  }

  void Command(int id) {
    const int index = id - kMenuIdBase;
    // Ids outside the table are ignored.
    if (index < 0 || index >= static_cast<int>(commands_.size())) return;
    const HostCommand command = commands_[static_cast<size_t>(index)];
    // The core gets each command first; those it does not handle need this window and are done
    // below.
    if (core_->Do(command)) return;
    switch (command) {
      case HostCommand::kSaveSvg: SaveSurfaceSvg(); break;
      // Goes through WM_CLOSE, and so through the check for an open dialog.
      case HostCommand::kQuit: PostMessageW(hwnd_, WM_CLOSE, 0, 0); break;
      case HostCommand::kBench:
        ShowWindow(bench_->hwnd(), SW_SHOW);
        SetForegroundWindow(bench_->hwnd());
        break;
      default: break;
    }
  }

  void SaveSurfaceSvg() {
    wchar_t path[MAX_PATH] = L"";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = hwnd_;
    ofn.lpstrFilter = L"SVG (*.svg)\0*.svg\0";
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = Say(orv::host_app::kSaveSvgTitle);
    ofn.lpstrDefExt = L"svg";
    // OFN_NOCHANGEDIR keeps the dialog from changing the process's current folder, on which
    // relative paths depend.
    ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
    // Cancelling also returns false, and nothing is written.
    if (!GetSaveFileNameW(&ofn)) return;
    std::string error;
    if (!core_->SaveSurfaceSvg(path, &error))
      ShowStatus(std::wstring(error.begin(), error.end()), 5000);
  }

  void DrawCard(const DRAWITEMSTRUCT& item) {
    // An empty list with the focus asks for item -1, which has no text to draw.
    if (item.itemID == static_cast<UINT>(-1)) return;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SetBkMode(item.hDC, TRANSPARENT);
    const int length = static_cast<int>(SendMessageW(cards_, LB_GETTEXTLEN, item.itemID, 0));
    // LB_GETTEXT writes a terminator, hence the extra character, cut off again below. A failed
    // length query returns -1, which is treated as an empty text.
    std::wstring text(static_cast<size_t>(std::max(0, length)) + 1, L'\0');
    SendMessageW(cards_, LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(std::max(0, length)));
    // The card on the first line, its correction file (when it has one) on the second, its
    // middle left out when it is too long.
    const size_t nl = text.find(L'\n');
    RECT line = item.rcItem;
    line.left += 4;
    // With a 16-pixel line the item is 36 high (see WM_MEASUREITEM): the first line takes 0 to 18
    // and the second 16 to 34.
    line.bottom = line.top + UiLineHeight() + 2;
    HGDIOBJ old = SelectObject(item.hDC, UiFont());
    DrawTextW(item.hDC, text.substr(0, nl).c_str(), -1, &line,
              DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_VCENTER);
    if (nl != std::wstring::npos) {
      std::wstring file = text.substr(nl + 1);
      OffsetRect(&line, 0, UiLineHeight());
      DrawTextW(item.hDC, file.data(), -1, &line,
                DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS | DT_VCENTER | DT_MODIFYSTRING);
    }
    // The DC belongs to the list box, so its own font is put back.
    SelectObject(item.hDC, old);
    if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
  }

  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    MainWindow* self = Self<MainWindow>(hwnd, msg, lp);
    if (self == nullptr) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
      case kMsgPosted: self->RunPosted(); return 0;
      case WM_SIZE:
        // Sizes also arrive while the constructor is still running. camera_ is created after the
        // surface and the status bar, so once it exists Layout() has what it needs.
        if (self->camera_ != nullptr) self->Layout();
        return 0;
      case WM_TIMER:
        if (wp == kStatusTimer) {
          // Windows timers repeat; stopping it makes the clearing happen once.
          KillTimer(hwnd, kStatusTimer);
          SendMessageW(self->status_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L""));
        }
        return 0;
      case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        // Asked for while the list box is being created, when cards_ is still null, so this relies
        // on the font alone. Room for two text lines and a margin.
        m->itemHeight = static_cast<UINT>(2 * UiLineHeight() + 4);
        return TRUE;
      }
      case WM_DRAWITEM:
        if (wp == kCardsId) self->DrawCard(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
        return TRUE;
      case WM_COMMAND: {
        const int id = LOWORD(wp), code = HIWORD(wp);
        if (id == kCardsId && code == LBN_SELCHANGE) {
          const LRESULT sel = SendMessageW(self->cards_, LB_GETCURSEL, 0, 0);
          // LB_GETCURSEL gives -1 when nothing is selected; the previous choice then stands.
          if (sel >= 0) self->core_->ChooseCard(static_cast<int>(sel));
          self->surface_->SetField(self->core_->ChosenFieldMm());
          return 0;
        }
        if (id == kErrorsId && code == BN_CLICKED) {
          const bool on = SendMessageW(self->errors_, BM_GETCHECK, 0, 0) == BST_CHECKED;
          self->surface_->ShowErrors(on);
          // The frame matters only for drawn errors, so its box is greyed while they are hidden;
          // its check mark is kept.
          EnableWindow(self->board_frame_, on);
          return 0;
        }
        if (id == kBoardFrameId && code == BN_CLICKED) {
          self->surface_->InBoardFrame(SendMessageW(self->board_frame_, BM_GETCHECK, 0, 0) ==
                                       BST_CHECKED);
          return 0;
        }
        if (id >= kMenuIdBase) self->Command(id);
        return 0;
      }
      case WM_CLOSE:
        // A dialog still open keeps the window open: its thread must end before the window goes.
        if (self->core_ != nullptr && self->core_->DialogOpen()) {
          self->ShowStatus(Say(orv::host_app::kCloseDialogFirst), 5000);
          return 0;
        }
        DestroyWindow(hwnd);
        return 0;
      // Ends Run() both through quit_ and through WM_QUIT, which also reaches a modal loop that
      // may be running.
      case WM_DESTROY: self->quit_ = true; PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
  }

  FrontEndCalls front_end_;
  HWND hwnd_ = nullptr;
  std::unique_ptr<HostCore> core_;
  HWND cards_box_ = nullptr, cards_ = nullptr, state_ = nullptr, errors_ = nullptr;
  HWND board_frame_ = nullptr;
  HWND camera_box_ = nullptr, camera_tip_ = nullptr, status_ = nullptr;
  std::unique_ptr<SurfaceWindow> surface_;
  std::unique_ptr<CameraWindow> camera_;
  std::unique_ptr<BenchWindow> bench_;
  std::vector<HostCommand> commands_;
  HACCEL accelerators_ = nullptr;
  int calibration_menu_ = 0;
  bool quit_ = false;
  int status_code_ = 0;
  // Guards posted_; the other members are used without it, from the window's thread.
  std::mutex mu_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace

// The caller owns the result. The windows are built but stay hidden until Show(); Run() then
// handles their messages and returns the exit status.
std::unique_ptr<HostWindows> MakeHostWindows(FrontEndCalls front_end) {
  return std::make_unique<MainWindow>(std::move(front_end));
}

}  // namespace orv::win32_host
