// Export macro of the platform library (libOrvPlatform.so). Symbols are hidden by default; only
// what carries this macro is visible to the other libraries.
#pragma once

#define ORV_PLATFORM_API __attribute__((visibility("default")))
