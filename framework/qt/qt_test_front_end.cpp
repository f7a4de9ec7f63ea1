// framework_rules_qt_test runs the framework's rule tests on the Qt front end: every dialog is a
// real widget tree (QT_QPA_PLATFORM=offscreen) and the scripted operator's input goes through
// the widgets.
#include <QApplication>

#include "framework/qt/qt_front_end.h"
#include "framework/test_support.h"

namespace orv::ui {
namespace {

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "framework_rules_qt_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);  // lives until the process ends
  (void)app;
}

}  // namespace

std::vector<TestFrontEnd> TestFrontEnds() {
  return {TestFrontEnd{"Qt", [](HeadlessOperator* script) -> std::unique_ptr<FrontEnd> {
                         EnsureApplication();
                         return std::make_unique<QtFrontEnd>(script);
                       }}};
}

}  // namespace orv::ui
