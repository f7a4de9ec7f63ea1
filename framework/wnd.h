// CWnd: the facade through which dialog code reaches a window (ids, text, enabled, visible,
// focus, rectangles, messages, timers), and the message map that routes a window's messages to
// member functions. A CWnd is a view of a shared WindowState: the state methods may be called
// from any thread; messages run on the window's own thread (see ThreadQueue).
//
// Message maps, in a dialog class:
//   class CMyDlg : public CDialogEx { ... DECLARE_MESSAGE_MAP() };
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialogEx)
//     ON_BN_CLICKED(1000, &CMyDlg::OnBnClickedReset)
//     ON_WM_TIMER()
//   END_MESSAGE_MAP()
// Each entry maps (message, notification code, control id) to a member function; a class's
// table is searched before its base class's.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/framework_api.h"
#include "framework/runtime_class.h"
#include "framework/win_constants.h"
#include "framework/window_state.h"

// Last: the declarations below keep SendMessage and the like as named (system_names_off.h).
#include "framework/system_names_off.h"

class CWnd;
class CDC;

namespace orv::ui {

typedef LRESULT (*MessageHandler)(CWnd* wnd, WPARAM wparam, LPARAM lparam);

struct MessageMapEntry {
  UINT message;
  UINT code;  // WM_COMMAND notification code; unused for other messages
  UINT id;    // control id for WM_COMMAND; unused for other messages
  MessageHandler handler;
};

struct MessageMap {
  const MessageMap* (*base)();
  const MessageMapEntry* entries;  // ends with a null handler
};

}  // namespace orv::ui

#define DECLARE_MESSAGE_MAP()                                  \
 protected:                                                    \
  static const ::orv::ui::MessageMap* GetThisMessageMap();     \
  const ::orv::ui::MessageMap* GetMessageMap() const override; \
                                                               \
 public:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                   \
  const ::orv::ui::MessageMap* theClass::GetMessageMap() const { \
    return GetThisMessageMap();                                  \
  }                                                              \
  const ::orv::ui::MessageMap* theClass::GetThisMessageMap() {   \
    [[maybe_unused]] typedef theClass ThisClass;                 \
    typedef baseClass TheBaseClass;                              \
    static const ::orv::ui::MessageMapEntry entries[] = {
#define END_MESSAGE_MAP()                                                               \
  { 0, 0, 0, nullptr }                                                                  \
  }                                                                                     \
  ;                                                                                     \
  static const ::orv::ui::MessageMap map = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                                          \
  }

#define ORV_COMMAND_ENTRY(code, id, memberFxn)                 \
  {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), \
   [](CWnd* w, WPARAM, LPARAM) -> LRESULT {                    \
     (static_cast<ThisClass*>(w)->*(memberFxn))();             \
     return 0;                                                 \
   }},
#define ON_COMMAND(id, memberFxn) ORV_COMMAND_ENTRY(BN_CLICKED, id, memberFxn)
#define ON_BN_CLICKED(id, memberFxn) ORV_COMMAND_ENTRY(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ORV_COMMAND_ENTRY(BN_DOUBLECLICKED, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ORV_COMMAND_ENTRY(CBN_SELCHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ORV_COMMAND_ENTRY(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ORV_COMMAND_ENTRY(EN_SETFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ORV_COMMAND_ENTRY(EN_CHANGE, id, memberFxn)

#define ON_WM_TIMER()                                                \
  {WM_TIMER, 0, 0, [](CWnd* w, WPARAM wp, LPARAM) -> LRESULT {       \
     static_cast<ThisClass*>(w)->OnTimer(static_cast<UINT_PTR>(wp)); \
     return 0;                                                       \
   }},
#define ON_WM_CLOSE()                                       \
  {WM_CLOSE, 0, 0, [](CWnd* w, WPARAM, LPARAM) -> LRESULT { \
     static_cast<ThisClass*>(w)->OnClose();                 \
     return 0;                                              \
   }},
#define ON_WM_PAINT()                                       \
  {WM_PAINT, 0, 0, [](CWnd* w, WPARAM, LPARAM) -> LRESULT { \
     static_cast<ThisClass*>(w)->OnPaint();                 \
     return 0;                                              \
   }},
#define ON_WM_DESTROY()                                       \
  {WM_DESTROY, 0, 0, [](CWnd* w, WPARAM, LPARAM) -> LRESULT { \
     static_cast<ThisClass*>(w)->OnDestroy();                 \
     return 0;                                                \
   }},
#define ON_WM_SIZE()                                                                    \
  {WM_SIZE, 0, 0, [](CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT {                        \
     static_cast<ThisClass*>(w)->OnSize(static_cast<UINT>(wp), LOWORD(lp), HIWORD(lp)); \
     return 0;                                                                          \
   }},
// A user message: LRESULT Handler(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                              \
  {static_cast<UINT>(message), 0, 0, [](CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT { \
     return (static_cast<ThisClass*>(w)->*(memberFxn))(wp, lp);                     \
   }},

// A font as CreateFont describes it; windows keep the description, front ends draw with it.
class ORV_FRAMEWORK_API CFont {
 public:
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                  BYTE underline, BYTE strike_out, BYTE char_set, BYTE out_precision,
                  BYTE clip_precision, BYTE quality, BYTE pitch_and_family, LPCWSTR face);
  BOOL CreatePointFont(int point_size_tenths, LPCWSTR face);
  BOOL DeleteObject();
  const orv::ui::FontSpec& Description() const { return spec_; }
  bool IsCreated() const { return created_; }

 private:
  orv::ui::FontSpec spec_;
  bool created_ = false;
};

// A bitmap or icon resource, known by its id. Its handle is what STM_SETIMAGE and
// CStatic::SetBitmap take.
class ORV_FRAMEWORK_API CBitmap {
 public:
  // True when the resource chain has an image with this id.
  BOOL LoadBitmap(UINT resource_id);
  orv::ui::HBITMAP GetSafeHandle() const;
  operator orv::ui::HBITMAP() const { return GetSafeHandle(); }  // NOLINT
  BOOL DeleteObject();
  UINT ResourceId() const { return id_; }

 private:
  UINT id_ = 0;
};

ORV_FRAMEWORK_API orv::ui::HBITMAP ImageHandle(UINT resource_id);
ORV_FRAMEWORK_API UINT ImageResourceId(const void* handle);

class ORV_FRAMEWORK_API CWnd {
 public:
  // The framework's handles and records (win_types.h) under their Windows names, for every
  // window class; outside window classes a host's HWND is the system's.
  typedef orv::ui::HWND HWND;
  typedef orv::ui::HBITMAP HBITMAP;
  typedef orv::ui::HICON HICON;
  typedef orv::ui::HINSTANCE HINSTANCE;
  typedef orv::ui::LPCTSTR LPCTSTR;
  typedef orv::ui::LPTSTR LPTSTR;
  typedef orv::ui::LPRECT LPRECT;
  typedef orv::ui::LPCRECT LPCRECT;
  typedef orv::ui::MSG MSG;

  CWnd();
  // Run-time class information (framework/runtime_class.h); CWnd is the root of the chain.
  static CRuntimeClass classCWnd;
  static CRuntimeClass* GetThisClass();
  virtual CRuntimeClass* GetRuntimeClass() const;
  BOOL IsKindOf(const CRuntimeClass* pClass) const;
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  static CWnd* FromHandle(HWND hwnd);

  // Children.
  CWnd* GetDlgItem(int id) const;
  int GetDlgCtrlID() const;
  CWnd* GetParent() const;
  void SetDlgItemText(int id, LPCTSTR text);
  int GetDlgItemText(int id, CString& text) const;
  void SetDlgItemInt(int id, UINT value, BOOL is_signed = TRUE);
  UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL is_signed = TRUE) const;
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;

  // State; any thread.
  BOOL EnableWindow(BOOL enable = TRUE);  // returns TRUE when it was disabled before
  BOOL IsWindowEnabled() const;
  BOOL ShowWindow(int show);     // returns TRUE when it was visible before
  BOOL IsWindowVisible() const;  // this and every parent visible
  void SetWindowText(LPCTSTR text);
  // The text shown when the pointer rests on the window, also while it is disabled (why it is).
  void SetToolTipText(LPCTSTR text);
  void GetWindowText(CString& text) const;
  int GetWindowTextLength() const;
  CWnd* SetFocus();  // returns the window that had the focus
  static CWnd* GetFocus();

  // Geometry in pixels. A top-level dialog's window rectangle is its place on the screen; a
  // child's is its parent's origin plus its rectangle.
  void GetWindowRect(LPRECT rect) const;
  void GetClientRect(LPRECT rect) const;
  void ScreenToClient(LPRECT rect) const;
  void ClientToScreen(LPRECT rect) const;
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);

  // Painting: the front end redraws the window from its model; WM_PAINT follows on the
  // window's thread.
  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
  void UpdateWindow();
  BOOL RedrawWindow(LPCRECT rect = nullptr, void* region = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  CDC* GetDC();  // the drawing surface of this window; give it back with ReleaseDC
  int ReleaseDC(CDC* dc);

  void SetFont(CFont* font, BOOL redraw = TRUE);
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  HICON SetIcon(HICON icon, BOOL big);

  // Messages and timers.
  LRESULT SendMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
  BOOL PostMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse_ms, void* callback = nullptr);
  BOOL KillTimer(UINT_PTR id);

  int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);

  BOOL DestroyWindow();

  // The window procedure: the message map, then DefWindowProc. Window's thread.
  virtual LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  // Key messages pass here, from the target window up through its parents, before they are
  // dispatched; TRUE means handled.
  virtual BOOL PreTranslateMessage(MSG* msg);

  // Default handlers the message map entries call.
  virtual void OnPaint();
  void OnTimer(UINT_PTR id);
  void OnClose();
  void OnDestroy();
  void OnSize(UINT type, int cx, int cy);

  // For the framework: attaches this facade to a window's state (the state keeps it as the
  // receiver of its messages when `receiver` is true).
  void Attach(std::shared_ptr<orv::ui::WindowState> state, bool receiver);
  void Detach();
  const std::shared_ptr<orv::ui::WindowState>& State() const { return state_; }

 protected:
  static const orv::ui::MessageMap* GetThisMessageMap();
  virtual const orv::ui::MessageMap* GetMessageMap() const;
  // The state, or nullptr when this facade is not attached to a live window.
  orv::ui::WindowState* Live() const;

  std::shared_ptr<orv::ui::WindowState> state_;

 private:
  std::unique_ptr<CDC> dc_;
};

// A device-context stand-in: draws into a window's drawing surface (picture frames and black
// frames), in client pixels. Obtained from CWnd::GetDC; any thread, one user at a time.
class ORV_FRAMEWORK_API CDC {
 public:
  explicit CDC(std::shared_ptr<orv::ui::WindowState> state) : state_(std::move(state)) {}
  void FillSolidRect(const CRect& rect, COLORREF color);
  // Stretches the whole image onto dst (nearest pixel).
  void DrawImage(const orv::ui::Image& image, const CRect& dst);
  int SetStretchBltMode(int mode);
  // The surface's size in pixels.
  CSize GetSurfaceSize() const;

 private:
  std::shared_ptr<orv::ui::WindowState> state_;
  int stretch_mode_ = 0;
};

// Windows-style free functions on the framework's windows. Beside <windows.h> they are overloads
// of the system's, told apart by the handle's type.
ORV_FRAMEWORK_API BOOL IsWindow(orv::ui::HWND hwnd);
ORV_FRAMEWORK_API LRESULT SendMessage(orv::ui::HWND hwnd, UINT message, WPARAM wparam,
                                      LPARAM lparam);
ORV_FRAMEWORK_API BOOL PostMessage(orv::ui::HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
ORV_FRAMEWORK_API BOOL TranslateMessage(const orv::ui::MSG* msg);
ORV_FRAMEWORK_API LRESULT DispatchMessage(const orv::ui::MSG* msg);
ORV_FRAMEWORK_API BOOL EnableWindow(orv::ui::HWND hwnd, BOOL enable);

// The application: its main window and its name (the default caption of message boxes).
ORV_FRAMEWORK_API CWnd* AfxGetMainWnd();
ORV_FRAMEWORK_API void AfxSetMainWnd(CWnd* wnd);
ORV_FRAMEWORK_API const wchar_t* AfxGetAppName();
ORV_FRAMEWORK_API void AfxSetAppName(const wchar_t* name);

#include "framework/system_names_on.h"
