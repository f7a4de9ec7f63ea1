// orvcali-host.exe: the Win32 desktop host of the calibration module on the simulated laser, the
// same host as the Linux one (apps/host/core) in the system's own windows. Options and settings
// are those of the Linux host (core/host_options.h); its data folder is %LOCALAPPDATA%\orvcali
// when installed (platform/paths.h). Exit status: 0 success, 1 a screenshot road failed, 2 bad
// usage.
#include <cstdio>
#include <string>
#include <vector>

#include "apps/host/core/host_core.h"
#include "apps/host/core/host_language.h"
#include "apps/host/core/host_options.h"
#include "apps/host/core/shot_roads.h"
#include "apps/host/win32/win32_host.h"
#include "framework/front_end.h"
#include "framework/win32/win32_front_end.h"
#include "framework/wnd.h"
#include "platform/process.h"
#include "simhost/sim_mark_mgr.h"

int main(int argc, char** argv) {
  using namespace orv::host_app;
  orv::win32_host::UseParentConsole();
  const std::vector<std::string> args = orv::CommandLineArguments(argc, argv);
  HostOptions options;
  if (const int status = ParseHostOptions(args, &options); status >= 0) return status;
  ShotRoads roads(options);
  std::string error;
  if (!roads.Prepare(&error)) return HostUsage(error);
  // The language the operator chose from the menu, before any text is read.
  UseKeptLanguage();
  WarnWhenDataFolderUnwritable();
  if (!orv::win32_host::LoadModule(&error)) {
    std::fprintf(stderr, "orvcali-host: %s\n", error.c_str());
    return 1;
  }
  orv::ui::Win32FrontEnd front_end(roads.Operator());
  orv::ui::SetFrontEnd(&front_end);
  AfxSetAppName(L"orvcali-host");
  int status = 0;
  {
    std::unique_ptr<orv::win32_host::HostWindows> windows =
        orv::win32_host::MakeHostWindows(
            {[&front_end](void* hwnd) { front_end.SetMainWindow(hwnd); },
             [&front_end](void* hwnd, const std::wstring& path) {
               return front_end.SaveNativeScreenshot(hwnd, path);
             }});
    windows->Core().SetTimeFactor(roads.TimeFactor());
    windows->Core().SetAsMainWindow(true);
    windows->Show();
    roads.Start(windows->Core(), windows->Shell());
    status = windows->Run();
    windows->Core().SetAsMainWindow(false);
  }
  orv::ui::SetFrontEnd(nullptr);
  std::fflush(stdout);
  std::fflush(stderr);
  return status;
}
