// Number parsing with the rules of the Windows C runtime's _wtoi and _wtof, which the stores and
// the dialogs rely on: leading white space, optional sign, as many digits as match, 0 when none;
// thread-safe and independent of the process locale. And one number written by a printf format,
// for texts.
#pragma once

#include <string>

#include "platform/platform_api.h"

namespace orv {

// Overflow saturates to INT_MAX / INT_MIN (what _wtoi returns on Windows).
ORV_PLATFORM_API int wtoi(const wchar_t* text);
// Decimal, exponent, "inf"/"nan" as strtod reads them; overflow gives +-HUGE_VAL (infinity),
// underflow 0 or a denormal, as _wtof does.
ORV_PLATFORM_API double wtof(const wchar_t* text);

// value written by a printf format of one double ("%.1f", "%.3g"), at most 63 characters.
ORV_PLATFORM_API std::string Fixed(const char* format, double value);

}  // namespace orv
