/*
 * Runs the scale-line dialog modally under a scripted operator. Each test queues its edits, waits
 * and clicks before DoModal, which plays them, then checks the closing code and the lists or marks
 * left behind. The fixture swaps the process-wide clock and resource handle for the length of a
 * test.
 */
#include "hostapi/set_rv_dialog.h"
#include "simhost/optpanel/scale_line_rows.h"

#include <gtest/gtest.h>

#include "framework/front_end.h"
#include "framework/headless.h"
#include "framework/resources.h"
#include "framework/win_names.h"
#include "platform/clock.h"
#include "simhost/sim_mark_mgr.h"

namespace {

// The dialog under a scripted operator, with the library's resources preferred as the module
// prefers them while it shows the dialog.
class SetRvDialogTest : public testing::Test {
 protected:
  SetRvDialogTest() : front_(&op_) {
    op_.SetFailureHandler([](const std::string& text) { ADD_FAILURE() << text; });
    op_.SetStallTimeout(3000);
    orv::SetProcessClock(&clock_);
    previous_ = AfxGetResourceHandle();
    AfxSetResourceHandle(OptPanelResourceHandle());
    // Five lines over 80 mm lie 80 / (5 - 1) = 20 mm apart, so equal division gives -40, -20, 0,
    // 20, 40.
    card_.CalPar.ValSize = 80.0;
    card_.CalPar.Stacks[0].LineCount = 5;
  }
  // The body runs before the members are destroyed, so the process clock lets go of clock_ while
  // it still exists.
  ~SetRvDialogTest() override {
    AfxSetResourceHandle(previous_);
    orv::SetProcessClock(nullptr);
  }

  orv::VirtualClock clock_;
  // Declared before front_, which is constructed with its address and must be destroyed first.
  orv::ui::HeadlessOperator op_;
  orv::ui::ScopedFrontEnd front_;
  HINSTANCE previous_ = nullptr;
  tagLmcPar card_;
};

TEST_F(SetRvDialogTest, ShowsEqualDivisionAndReturnsTheEditedLists) {
  CDlgSetRV dialog(&card_, 1, 2, nullptr);
  // Grid rows count from 1 here: row 2 edits m_vMeasured[1] and row 5 edits m_vMeasured[4].
  op_.WaitUntil([&] { return dialog.GetDlgItem(CDlgSetRV::kGridId) != nullptr; }, "grid")
      .EditCell(CDlgSetRV::kGridId, 2, 2, L"-20.1")
      .EditCell(CDlgSetRV::kGridId, 5, 2, L"40.2")
      .Click(IDOK);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.m_vTheory, (std::vector<double>{-40, -20, 0, 20, 40}));
  EXPECT_EQ(dialog.m_vMeasured, (std::vector<double>{-40, -20.1, 0, 20, 40.2}));
  ASSERT_EQ(dialog.m_vRatio.size(), 5u);
  EXPECT_DOUBLE_EQ(dialog.m_vRatio[1], 20.1 / 20);
  // Measured over theoretical would be 0 / 0 here, so the ratio is expected to be 1.
  EXPECT_DOUBLE_EQ(dialog.m_vRatio[2], 1.0);  // the centre line
  EXPECT_DOUBLE_EQ(dialog.m_vRatio[4], 40.2 / 40);
}

TEST_F(SetRvDialogTest, StoredLinesAndABadCell) {
  tagStack& stack = card_.CalPar.Stacks[0];
  stack.XT = {-30, -15, 0, 15, 30};
  stack.XA = {-30.3, -15, 0, 15, 30.3};
  std::vector<double> t, m, r;
  InitialScaleLines(card_, 0, 1, &t, &m, &r);  // another mode keeps stored positions
  EXPECT_EQ(t, stack.XT);
  EXPECT_EQ(m, stack.XA);
  // 30.3 / 30, measured over theoretical.
  EXPECT_DOUBLE_EQ(r[0], 1.01);
  InitialScaleLines(card_, 0, 2, &t, &m, &r);  // equal division over ValSize
  EXPECT_EQ(t, (std::vector<double>{-40, -20, 0, 20, 40}));

  CDlgSetRV dialog(&card_, 0, 2, nullptr);
  op_.WaitUntil([&] { return dialog.GetDlgItem(CDlgSetRV::kGridId) != nullptr; }, "grid")
      .EditCell(CDlgSetRV::kGridId, 3, 2, L"1,5")
      .AnswerMessageBox(IDOK, L"不是数字")
      .Click(IDOK)
      .Click(IDCANCEL);
  // The rejected cell keeps the dialog open after IDOK, so the later IDCANCEL decides the result.
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(op_.MessageBoxes().size(), 1u);
}

TEST_F(SetRvDialogTest, MarksTheLinesThroughTheManager) {
  CSimMarkMgr mgr;
  // Without a card no device number is valid, and MarkPathsSDK would return false before counting
  // a run.
  mgr.AddDefaultCards();
  CDlgSetRV dialog(&card_, 0, 2, nullptr);
  dialog.SetMarkMgr(&mgr);
  // Both conditions are needed: IsMarking is also false before the run starts, and LastRun is
  // already 1 while it is pending.
  op_.Click(CDlgSetRV::kMarkId)
      .WaitUntil([&] { return mgr.LastRun() == 1 && !mgr.IsMarking(); }, "the run")
      .Click(IDOK);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // The axis and one tick per line.
  EXPECT_EQ(mgr.Surface().LinesOfRun(1).size(), 6u);
}

}  // namespace
