// Export macro of the host's parameter-dialog library (libOptPanel.so).
#pragma once

// Windows: exported by the code built with OPTPANEL_BUILD, a plain declaration elsewhere (calls
// go through the import library, data through the linker's auto-import).
#if defined(_WIN32)
#if defined(OPTPANEL_BUILD)
#define OPTPANEL_API __declspec(dllexport)
#else
#define OPTPANEL_API
#endif
#else
#define OPTPANEL_API __attribute__((visibility("default")))
#endif
