// framework_rules_win32_test runs the framework's rule tests on the Win32 front end: every dialog
// is a native window (under Wine, on the X server of the test run) and the scripted operator's
// input goes through the native controls.
#include "framework/test_support.h"
#include "framework/win32/win32_front_end.h"

namespace orv::ui {

std::vector<TestFrontEnd> TestFrontEnds() {
  return {TestFrontEnd{"Win32", [](HeadlessOperator* script) -> std::unique_ptr<FrontEnd> {
                         return std::make_unique<Win32FrontEnd>(script);
                       }}};
}

}  // namespace orv::ui
