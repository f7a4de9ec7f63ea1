// Test helpers of the framework's tests: templates registered in memory, a scripted operator
// whose failures fail the test, and a virtual process clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/front_end.h"
#include "framework/headless.h"
#include "framework/resources.h"
#include "platform/clock.h"

namespace orv::ui {

class FrameworkTest : public ::testing::Test {
 protected:
  FrameworkTest() : resources_(std::make_shared<MemoryResources>("test")), front_(&op_) {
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
  ScopedFrontEnd front_;
  VirtualClock clock_;
  Clock* previous_clock_ = nullptr;
};

}  // namespace orv::ui
