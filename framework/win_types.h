// The plain Windows types and small records the dialog code is written against (BOOL, UINT,
// WPARAM, COLORREF, the handles, CRect, MSG); the constants are in win_constants.h. Values only;
// no state. Any thread.
//
// A host's source may include <windows.h> before or after the framework's headers, with or
// without UNICODE (framework/README.md, "Beside <windows.h>"):
// - the types the system declares alike are, on Windows, the very same typedefs;
// - the handles and records that are the framework's own (a window handle is a window's state,
//   not a system handle; text is always wide) live in orv::ui. Window classes see them under
//   their Windows names as members of CWnd, the module's sources through
//   framework/win_names.h; in a host's source the global names stay the system's.
#pragma once

#include <cstdint>

#include "platform/cstring.h"

typedef int BOOL;
typedef unsigned int UINT;
typedef unsigned char BYTE;
typedef unsigned short WORD;
#if defined(_WIN32)
// As the system declares them (32-bit long; pointer-sized parameters of the 64-bit or the 32-bit
// system), so that <windows.h> may declare them again.
typedef unsigned long DWORD;
#if defined(_WIN64)
typedef long long INT_PTR;
typedef unsigned long long UINT_PTR;
typedef long long LPARAM;
typedef long long LRESULT;
#else
typedef int INT_PTR;
typedef unsigned int UINT_PTR;
typedef long LPARAM;
typedef long LRESULT;
#endif
#else
typedef uint32_t DWORD;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
#endif
typedef long LONG;
typedef UINT_PTR WPARAM;
typedef DWORD COLORREF;
typedef const wchar_t* LPCWSTR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

struct CRect;

namespace orv::ui {

struct WindowState;
class ResourceSet;
class ImageToken;  // never defined: an image handle only carries a resource id

// A window handle is the framework's window state; a module handle is a resource set; an image
// handle is an image resource id cast to a pointer (see CBitmap).
typedef WindowState* HWND;
typedef ResourceSet* HINSTANCE;
typedef ImageToken* HBITMAP;
typedef ImageToken* HICON;
typedef const wchar_t* LPCTSTR;
typedef wchar_t* LPTSTR;
typedef CRect* LPRECT;
typedef const CRect* LPCRECT;

// A message as the loop hands it to PreTranslateMessage and DispatchMessage.
struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
};

}  // namespace orv::ui

struct CPoint {
  LONG x = 0, y = 0;
  CPoint() = default;
  CPoint(LONG px, LONG py) : x(px), y(py) {}
};

struct CSize {
  LONG cx = 0, cy = 0;
  CSize() = default;
  CSize(LONG w, LONG h) : cx(w), cy(h) {}
};

// A rectangle, right and bottom exclusive.
struct CRect {
  LONG left = 0, top = 0, right = 0, bottom = 0;
  CRect() = default;
  CRect(LONG l, LONG t, LONG r, LONG b) : left(l), top(t), right(r), bottom(b) {}
  LONG Width() const { return right - left; }
  LONG Height() const { return bottom - top; }
  CPoint TopLeft() const { return CPoint(left, top); }
  BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
  void OffsetRect(LONG dx, LONG dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  void DeflateRect(LONG dx, LONG dy) {
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
  }
  BOOL PtInRect(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  bool operator==(const CRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};
