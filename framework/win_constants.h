// The Windows constants and word helpers the dialog code is written against: colours, words of
// a message parameter, message and notification codes, keys, dialog results, message-box, file
// dialog and list-view flags, fonts. Values only; any thread.
//
// Each carries the system's own value and is declared only where the system's headers have not
// defined it already, so a host's source may include <windows.h> (and <commctrl.h>,
// <commdlg.h>) before or after this header and gets the same numbers either way.
#pragma once

#include <cstdint>

#include "framework/win_types.h"

#ifndef RGB
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xff) | ((g & 0xff) << 8) | ((b & 0xff) << 16));
}
#endif
#ifndef GetRValue
constexpr int GetRValue(COLORREF c) {
  return c & 0xff;
}
#endif
#ifndef GetGValue
constexpr int GetGValue(COLORREF c) {
  return (c >> 8) & 0xff;
}
#endif
#ifndef GetBValue
constexpr int GetBValue(COLORREF c) {
  return (c >> 16) & 0xff;
}
#endif
#ifndef CLR_DEFAULT
constexpr COLORREF CLR_DEFAULT = 0xFF000000u;
#endif
#ifndef CLR_NONE
constexpr COLORREF CLR_NONE = 0xFFFFFFFFu;
#endif

#ifndef LOWORD
constexpr WORD LOWORD(uintptr_t v) {
  return static_cast<WORD>(v & 0xffff);
}
#endif
#ifndef HIWORD
constexpr WORD HIWORD(uintptr_t v) {
  return static_cast<WORD>((v >> 16) & 0xffff);
}
#endif
#ifndef MAKEWPARAM
constexpr WPARAM MAKEWPARAM(unsigned lo, unsigned hi) {
  return static_cast<WPARAM>((lo & 0xffff) | ((hi & 0xffff) << 16));
}
#endif
#ifndef MAKELPARAM
constexpr LPARAM MAKELPARAM(unsigned lo, unsigned hi) {
  return static_cast<LPARAM>((lo & 0xffff) | ((hi & 0xffff) << 16));
}
#endif

// Messages.
#ifndef WM_NULL
constexpr UINT WM_NULL = 0x0000;
#endif
#ifndef WM_DESTROY
constexpr UINT WM_DESTROY = 0x0002;
#endif
#ifndef WM_SIZE
constexpr UINT WM_SIZE = 0x0005;
#endif
#ifndef WM_SETFOCUS
constexpr UINT WM_SETFOCUS = 0x0007;
#endif
#ifndef WM_KILLFOCUS
constexpr UINT WM_KILLFOCUS = 0x0008;
#endif
#ifndef WM_PAINT
constexpr UINT WM_PAINT = 0x000F;
#endif
#ifndef WM_CLOSE
constexpr UINT WM_CLOSE = 0x0010;
#endif
#ifndef WM_INITDIALOG
constexpr UINT WM_INITDIALOG = 0x0110;
#endif
#ifndef WM_COMMAND
constexpr UINT WM_COMMAND = 0x0111;
#endif
#ifndef WM_SYSCOMMAND
constexpr UINT WM_SYSCOMMAND = 0x0112;
#endif
#ifndef WM_TIMER
constexpr UINT WM_TIMER = 0x0113;
#endif
#ifndef WM_KEYDOWN
constexpr UINT WM_KEYDOWN = 0x0100;
#endif
#ifndef WM_KEYUP
constexpr UINT WM_KEYUP = 0x0101;
#endif
#ifndef WM_CHAR
constexpr UINT WM_CHAR = 0x0102;
#endif
#ifndef WM_KEYFIRST
constexpr UINT WM_KEYFIRST = 0x0100;
#endif
#ifndef WM_KEYLAST
constexpr UINT WM_KEYLAST = 0x0109;
#endif
#ifndef WM_USER
constexpr UINT WM_USER = 0x0400;
#endif
#ifndef STM_SETIMAGE
constexpr UINT STM_SETIMAGE = 0x0172;
#endif
#ifndef STM_GETIMAGE
constexpr UINT STM_GETIMAGE = 0x0173;
#endif
#ifndef SC_CLOSE
constexpr UINT SC_CLOSE = 0xF060;
#endif
#ifndef IMAGE_BITMAP
constexpr UINT IMAGE_BITMAP = 0;
#endif
#ifndef IMAGE_ICON
constexpr UINT IMAGE_ICON = 1;
#endif

// Notification codes carried in the high word of WM_COMMAND's wParam.
#ifndef BN_CLICKED
constexpr UINT BN_CLICKED = 0;
#endif
#ifndef BN_DOUBLECLICKED
constexpr UINT BN_DOUBLECLICKED = 5;
#endif
#ifndef EN_SETFOCUS
constexpr UINT EN_SETFOCUS = 0x0100;
#endif
#ifndef EN_KILLFOCUS
constexpr UINT EN_KILLFOCUS = 0x0200;
#endif
#ifndef EN_CHANGE
constexpr UINT EN_CHANGE = 0x0300;
#endif
#ifndef CBN_SELCHANGE
constexpr UINT CBN_SELCHANGE = 1;
#endif
#ifndef CBN_SETFOCUS
constexpr UINT CBN_SETFOCUS = 3;
#endif
#ifndef CBN_KILLFOCUS
constexpr UINT CBN_KILLFOCUS = 4;
#endif

// Keys.
#ifndef VK_BACK
constexpr UINT VK_BACK = 0x08;
#endif
#ifndef VK_TAB
constexpr UINT VK_TAB = 0x09;
#endif
#ifndef VK_RETURN
constexpr UINT VK_RETURN = 0x0D;
#endif
#ifndef VK_ESCAPE
constexpr UINT VK_ESCAPE = 0x1B;
#endif
#ifndef VK_SPACE
constexpr UINT VK_SPACE = 0x20;
#endif
#ifndef VK_F1
constexpr UINT VK_F1 = 0x70;
#endif

// Dialog results and standard control ids.
#ifndef IDOK
constexpr int IDOK = 1;
#endif
#ifndef IDCANCEL
constexpr int IDCANCEL = 2;
#endif
#ifndef IDABORT
constexpr int IDABORT = 3;
#endif
#ifndef IDRETRY
constexpr int IDRETRY = 4;
#endif
#ifndef IDIGNORE
constexpr int IDIGNORE = 5;
#endif
#ifndef IDYES
constexpr int IDYES = 6;
#endif
#ifndef IDNO
constexpr int IDNO = 7;
#endif
#ifndef IDC_STATIC
constexpr int IDC_STATIC = -1;
#endif

// Message boxes.
#ifndef MB_OK
constexpr UINT MB_OK = 0x0;
#endif
#ifndef MB_OKCANCEL
constexpr UINT MB_OKCANCEL = 0x1;
#endif
#ifndef MB_YESNOCANCEL
constexpr UINT MB_YESNOCANCEL = 0x3;
#endif
#ifndef MB_YESNO
constexpr UINT MB_YESNO = 0x4;
#endif
#ifndef MB_TYPEMASK
constexpr UINT MB_TYPEMASK = 0xF;
#endif
#ifndef MB_ICONHAND
constexpr UINT MB_ICONHAND = 0x10;
#endif
#ifndef MB_ICONERROR
constexpr UINT MB_ICONERROR = 0x10;
#endif
#ifndef MB_ICONSTOP
constexpr UINT MB_ICONSTOP = 0x10;
#endif
#ifndef MB_ICONQUESTION
constexpr UINT MB_ICONQUESTION = 0x20;
#endif
#ifndef MB_ICONEXCLAMATION
constexpr UINT MB_ICONEXCLAMATION = 0x30;
#endif
#ifndef MB_ICONWARNING
constexpr UINT MB_ICONWARNING = 0x30;
#endif
#ifndef MB_ICONASTERISK
constexpr UINT MB_ICONASTERISK = 0x40;
#endif
#ifndef MB_ICONINFORMATION
constexpr UINT MB_ICONINFORMATION = 0x40;
#endif
#ifndef MB_ICONMASK
constexpr UINT MB_ICONMASK = 0xF0;
#endif
#ifndef MB_DEFBUTTON2
constexpr UINT MB_DEFBUTTON2 = 0x100;
#endif
#ifndef MB_SYSTEMMODAL
constexpr UINT MB_SYSTEMMODAL = 0x1000;
#endif
#ifndef MB_TOPMOST
constexpr UINT MB_TOPMOST = 0x40000;
#endif

// Show commands.
#ifndef SW_HIDE
constexpr int SW_HIDE = 0;
#endif
#ifndef SW_SHOWNORMAL
constexpr int SW_SHOWNORMAL = 1;
#endif
#ifndef SW_SHOW
constexpr int SW_SHOW = 5;
#endif
#ifndef SW_SHOWNA
constexpr int SW_SHOWNA = 8;
#endif

// File dialog flags.
#ifndef OFN_READONLY
constexpr DWORD OFN_READONLY = 0x1;
#endif
#ifndef OFN_OVERWRITEPROMPT
constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
#endif
#ifndef OFN_HIDEREADONLY
constexpr DWORD OFN_HIDEREADONLY = 0x4;
#endif
#ifndef OFN_NOCHANGEDIR
constexpr DWORD OFN_NOCHANGEDIR = 0x8;
#endif
#ifndef OFN_PATHMUSTEXIST
constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
#endif
#ifndef OFN_FILEMUSTEXIST
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;
#endif
#ifndef OFN_EXPLORER
constexpr DWORD OFN_EXPLORER = 0x80000;
#endif

// List view styles (stored, drawn by the Qt front end where it has a meaning).
#ifndef LVS_REPORT
constexpr DWORD LVS_REPORT = 0x1;
#endif
#ifndef LVS_SINGLESEL
constexpr DWORD LVS_SINGLESEL = 0x4;
#endif
#ifndef LVS_EX_GRIDLINES
constexpr DWORD LVS_EX_GRIDLINES = 0x1;
#endif
#ifndef LVS_EX_FULLROWSELECT
constexpr DWORD LVS_EX_FULLROWSELECT = 0x20;
#endif
#ifndef LVCFMT_LEFT
constexpr int LVCFMT_LEFT = 0;
#endif
#ifndef LVCFMT_RIGHT
constexpr int LVCFMT_RIGHT = 1;
#endif
#ifndef LVCFMT_CENTER
constexpr int LVCFMT_CENTER = 2;
#endif

// Redraw flags (accepted; every redraw repaints the whole window here).
#ifndef RDW_INVALIDATE
constexpr UINT RDW_INVALIDATE = 0x1;
#endif
#ifndef RDW_ERASE
constexpr UINT RDW_ERASE = 0x4;
#endif
#ifndef RDW_UPDATENOW
constexpr UINT RDW_UPDATENOW = 0x100;
#endif
#ifndef RDW_ALLCHILDREN
constexpr UINT RDW_ALLCHILDREN = 0x80;
#endif

// Font constants for CFont::CreateFont.
#ifndef FW_NORMAL
constexpr int FW_NORMAL = 400;
#endif
#ifndef FW_BOLD
constexpr int FW_BOLD = 700;
#endif
#ifndef ANSI_CHARSET
constexpr BYTE ANSI_CHARSET = 0;
#endif
#ifndef DEFAULT_CHARSET
constexpr BYTE DEFAULT_CHARSET = 1;
#endif
#ifndef OUT_DEFAULT_PRECIS
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
#endif
#ifndef CLIP_DEFAULT_PRECIS
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
#endif
#ifndef DEFAULT_QUALITY
constexpr BYTE DEFAULT_QUALITY = 0;
#endif
#ifndef DEFAULT_PITCH
constexpr BYTE DEFAULT_PITCH = 0;
#endif
#ifndef FF_SWISS
constexpr BYTE FF_SWISS = 0x20;
#endif

// Stretch mode and raster operation for CDC::StretchBlt.
#ifndef HALFTONE
constexpr int HALFTONE = 4;
#endif
#ifndef SRCCOPY
constexpr DWORD SRCCOPY = 0x00CC0020;
#endif
