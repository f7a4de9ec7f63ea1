// Export macro of the host's parameter-dialog library (libOptPanel.so).
#pragma once

// Windows: exported by the library itself (orv_host_optpanel_EXPORTS, which CMake defines) and by the code
// compiled into it (OPTPANEL_BUILD), a plain declaration elsewhere (calls go through the import
// library, data through the linker's auto-import).
#if defined(_WIN32)
#if defined(orv_host_optpanel_EXPORTS) || defined(OPTPANEL_BUILD)
#define OPTPANEL_API __declspec(dllexport)
#else
#define OPTPANEL_API
#endif
#else
#define OPTPANEL_API __attribute__((visibility("default")))
#endif
