// Which front end shows the dialogs, as an application or a test sees it: install one, and ask
// it for a screenshot or for the texts that do not fit. One front end per process, installed at
// start-up or by a test's set-up before any window exists. What a front end implements is
// framework/front_end_spi.h; the front ends are HeadlessOperator (framework/headless.h), the Qt
// one (framework/qt/) and the Win32 one (framework/win32/).
#pragma once

#include <string>
#include <vector>

#include "framework/framework_api.h"

class CWnd;

namespace orv::ui {

class FrontEnd;

// The process's front end; a headless operator without a script until one is installed.
ORV_FRAMEWORK_API FrontEnd& CurrentFrontEnd();
// Installs a front end (nullptr: the default headless one); returns the previous one.
ORV_FRAMEWORK_API FrontEnd* SetFrontEnd(FrontEnd* front_end);

// Installs a front end for a scope (tests).
class ORV_FRAMEWORK_API ScopedFrontEnd {
 public:
  explicit ScopedFrontEnd(FrontEnd* front_end) : previous_(SetFrontEnd(front_end)) {}
  ~ScopedFrontEnd() { SetFrontEnd(previous_); }
  ScopedFrontEnd(const ScopedFrontEnd&) = delete;
  ScopedFrontEnd& operator=(const ScopedFrontEnd&) = delete;

 private:
  FrontEnd* previous_;
};

// Writes what the dialog's window shows now to a PNG file through the current front end; false
// when that fails or the front end draws no windows (headless).
ORV_FRAMEWORK_API bool SaveScreenshot(CWnd& dialog, const std::wstring& path);
// Every control of the dialog and of the forms inside it whose text does not fit its room, as
// the current front end draws it, one line each; empty when all fit or the front end draws no
// windows. Hidden controls are measured too.
ORV_FRAMEWORK_API std::vector<std::string> TextsThatDoNotFit(CWnd& dialog);

}  // namespace orv::ui
