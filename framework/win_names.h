// The framework's own handles and records (win_types.h) under their Windows names in the global
// namespace, for the module's sources, which never include <windows.h>: file-scope code and the
// return types of member definitions. Include it from a source file only, never from a header:
// in a host's source those global names are the system's.
#pragma once

#include "framework/win_types.h"

using orv::ui::HBITMAP;
using orv::ui::HICON;
using orv::ui::HINSTANCE;
using orv::ui::HWND;
using orv::ui::LPCRECT;
using orv::ui::LPCTSTR;
using orv::ui::LPRECT;
using orv::ui::LPTSTR;
using orv::ui::MSG;
