// Test helpers of the framework's tests: templates registered in memory, a scripted operator
// whose failures fail the test, a virtual process clock, and the front end the rule tests run
// on. The rule tests are value-parameterised over TestFrontEnds(): framework_test runs them on
// the headless front end, framework_rules_qt_test on the Qt one, with the same scripts.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/front_end.h"
#include "framework/headless.h"
#include "framework/resources.h"
#include "platform/clock.h"

namespace orv::ui {

// A front end for the rule tests: its name in the test names, and how to make it around the
// scripted operator (empty: the operator itself is the front end).
struct TestFrontEnd {
  std::string name;
  std::function<std::unique_ptr<FrontEnd>(HeadlessOperator* script)> make;
};
inline void PrintTo(const TestFrontEnd& f, std::ostream* out) {
  *out << f.name;
}

// The front ends of this test binary; each binary links one definition
// (headless_test_front_end.cpp or qt/qt_test_front_end.cpp).
std::vector<TestFrontEnd> TestFrontEnds();

// Runs every TEST_P of a FrameworkTest suite on each front end of the binary.
#define ORV_ON_EVERY_FRONT_END(suite)                                             \
  INSTANTIATE_TEST_SUITE_P(FrontEnd, suite, ::testing::ValuesIn(TestFrontEnds()), \
                           [](const auto& info) { return info.param.name; })

class FrameworkTest : public ::testing::TestWithParam<TestFrontEnd> {
 protected:
  FrameworkTest()
      : resources_(std::make_shared<MemoryResources>("test")),
        front_end_(GetParam().make ? GetParam().make(&op_) : nullptr),
        front_(front_end_ ? front_end_.get() : &op_) {
    ResourceChain::Instance().Register(resources_);
    op_.SetFailureHandler([](const std::string& text) { ADD_FAILURE() << text; });
    op_.SetStallTimeout(3000);
    previous_clock_ = SetProcessClock(&clock_);
  }
  ~FrameworkTest() override {
    SetProcessClock(previous_clock_ == &clock_ ? nullptr : previous_clock_);
    ResourceChain::Instance().Unregister(resources_.get());
  }
  void AddDialog(int id, const std::string& text) { resources_->AddDialog(id, text); }

  std::shared_ptr<MemoryResources> resources_;
  HeadlessOperator op_;
  std::unique_ptr<FrontEnd> front_end_;  // the Qt front end; null when op_ is the front end
  ScopedFrontEnd front_;
  VirtualClock clock_;
  Clock* previous_clock_ = nullptr;
};

}  // namespace orv::ui
