// The framework's constants and word helpers carry the system's values: each is read once from
// the framework's headers alone, then again after the system's headers have defined it, and the
// two must agree, so that a host passing the system's MB_ICONWARNING to AfxMessageBox, or
// comparing a result with the system's IDYES, means what it says. Windows build only; a program
// of static_asserts, built with every build (into windows_h_check).
#include "framework/afx.h"
#include "framework/win_constants_list.h"  // generated: ORV_FRAMEWORK_CONSTANTS(X)

// clang-format off
#define ORV_WORD_HELPERS(X)                                                              \
  X(rgb, RGB(0x12, 0x34, 0x56)) X(red, GetRValue(0x563412)) X(green, GetGValue(0x563412)) \
  X(blue, GetBValue(0x563412)) X(low, LOWORD(0x87654321)) X(high, HIWORD(0x87654321))    \
  X(wparam, MAKEWPARAM(0x1234, 0xfedc)) X(lparam, MAKELPARAM(0xffff, 0x8000))
// clang-format on

#define ORV_KEEP(name) constexpr long long ours_##name = static_cast<long long>(name);
#define ORV_KEEP_HELPER(name, call) constexpr long long ours_##name = static_cast<long long>(call);
ORV_FRAMEWORK_CONSTANTS(ORV_KEEP)
ORV_WORD_HELPERS(ORV_KEEP_HELPER)

// Then the system's headers (commctrl.h and commdlg.h need windows.h).
#include <windows.h>
// clang-format off
#include <commctrl.h>
#include <commdlg.h>
// clang-format on

#define ORV_SAME(name) \
  static_assert(ours_##name == static_cast<long long>(name), #name " differs from the system's");
#define ORV_SAME_HELPER(name, call) \
  static_assert(ours_##name == static_cast<long long>(call), #call " differs from the system's");
ORV_FRAMEWORK_CONSTANTS(ORV_SAME)
ORV_WORD_HELPERS(ORV_SAME_HELPER)
