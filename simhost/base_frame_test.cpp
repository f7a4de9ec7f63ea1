/*
 * Checks the frame's state, its change notifications and the lookup by window, using a subclass
 * that counts calls of the notification hook.
 */
#include "hostapi/base_frame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "simhost/sim_mark_mgr.h"

namespace {

class CountingFrame : public CBaseFrame {
 public:
  // Atomic because the hook runs on whichever thread made the change.
  std::atomic<int> changes{0};

 protected:
  void OnFrameStateChanged() override { ++changes; }
};

TEST(BaseFrameTest, InterlockIsACopyAndTheReasonFits) {
  CountingFrame frame;
  MarkInterlock lock = frame.GetMarkInterlock();
  EXPECT_TRUE(lock.bDoorClosed);
  EXPECT_TRUE(lock.bReady);
  EXPECT_STREQ(lock.pszReason, L"");

  frame.SetInterlock(true, false, L"激光器未就绪");
  lock = frame.GetMarkInterlock();
  // Far longer than the buffer, to force the reason to be cut; the 127 characters expected below
  // leave one element for the terminator.
  frame.SetInterlock(false, true, std::wstring(500, L'x').c_str());
  EXPECT_STREQ(lock.pszReason, L"激光器未就绪");  // the earlier copy keeps its text
  lock = frame.GetMarkInterlock();
  EXPECT_FALSE(lock.bDoorClosed);
  EXPECT_EQ(std::wcslen(lock.pszReason), 127u);
}

TEST(BaseFrameTest, RunCallsAndHostStateNotifyFromAnyThread) {
  CountingFrame frame;
  CSimMarkMgr mgr;
  frame.SetMarkMgr(&mgr);
  frame.SetActiveDocName(L"Doc1.orv");
  EXPECT_EQ(frame.GetMarkMgr(), &mgr);
  EXPECT_EQ(frame.GetActiveDocName(), L"Doc1.orv");

  frame.SetMarkIdle(false);
  frame.PrepareMarkRun();
  EXPECT_FALSE(frame.IsMarkIdle());
  // The change comes from a second thread; joining it first makes sure the checks below see its
  // result.
  std::thread worker([&] { frame.SetMarkIdle(true); });
  worker.join();
  EXPECT_TRUE(frame.IsMarkIdle());
  EXPECT_EQ(frame.PreparedRuns(), 1);
  // One notification for each setter call: manager, document name, idle off, run prepared, idle
  // on.
  EXPECT_EQ(frame.changes, 5);
}

TEST(BaseFrameTest, FoundFromItsWindow) {
  // Plain ints serve as windows, since the table compares addresses and does not look behind them.
  int window = 0, other = 0;
  {
    CountingFrame frame;
    frame.SetFrameWindow(&window);
    EXPECT_EQ(CBaseFrame::OfWindow(&window), &frame);
    EXPECT_EQ(CBaseFrame::OfWindow(&other), nullptr);
    EXPECT_EQ(CBaseFrame::OfWindow(nullptr), nullptr);
  }
  EXPECT_EQ(CBaseFrame::OfWindow(&window), nullptr);  // a frame that has gone is not found
}

}  // namespace
