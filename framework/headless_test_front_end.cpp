// framework_test runs the rule tests on the headless front end: the scripted operator is the
// front end itself.
#include "framework/test_support.h"

namespace orv::ui {

std::vector<TestFrontEnd> TestFrontEnds() {
  return {TestFrontEnd{"Headless", nullptr}};
}

}  // namespace orv::ui
