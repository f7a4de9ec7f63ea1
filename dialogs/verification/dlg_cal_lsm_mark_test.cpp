// The verification dialog's marking: the control states, the hand-off to the marking manager,
// the worker, stop and close. Also built with ThreadSanitizer (label tsan).
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "dialogs/verification/test_support.h"
#include "framework/window_state.h"
#include "platform/files.h"
#include "platform/numconv.h"
#include "platform/paths.h"
#include "platform/testing/fault_fs.h"
#include "platform/testing/gated_clock.h"
#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"
#include "resources/resource_ids.h"
#include "simhost/help_opener.h"

namespace {

using orvcali_testing::VerificationBench;

const int kMarkButtons[] = {IDC_MARK_MAX, IDC_MARK_CAL, IDC_MARK_MCAL, IDC_MARK_REGRESS};

class MarkTest : public testing::Test {
 protected:
  explicit MarkTest(bool with_frame = true) : bench(with_frame), dlg(bench.NewDialog()) {}
  void Run() {
    bench.op.Click(IDCANCEL);
    EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  }
  bool Enabled(int id) { return dlg->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
  std::vector<bool> ButtonStates() {
    std::vector<bool> states;
    for (int id : kMarkButtons) states.push_back(Enabled(id));
    return states;
  }
  std::function<bool()> Idle() {
    return [this] { return !dlg->IsMarking() && Enabled(IDC_MARK_MAX); };
  }
  std::function<bool()> Marking() {
    return [this] { return dlg->IsMarking() && bench.mgr.IsMarking(); };
  }

  VerificationBench bench;
  std::unique_ptr<CDlgCalLsm> dlg;
};

TEST_F(MarkTest, SetCtlStatusFollowsTheSelectionUntilTheCloseButtonClearsTheFlag) {
  bench.op.Do([this] {
    struct Case {
      int index;
      std::vector<bool> states;  // 18008, 18009, 1069, 18011
    } const cases[] = {{0, {true, true, false, true}},
                       {1, {true, false, true, true}},
                       {-1, {true, false, false, true}}};
    for (const Case& c : cases) {
      dlg->m_cmbPointCount.SetCurSel(c.index);
      dlg->SetCtlStatus(TRUE);
      EXPECT_EQ(ButtonStates(), c.states) << "index " << c.index;
      dlg->SetCtlStatus(FALSE);
      EXPECT_EQ(ButtonStates(), std::vector<bool>(4, false));
    }
    dlg->m_bUpdateCtl = false;
    dlg->SetCtlStatus(TRUE);
    EXPECT_EQ(ButtonStates(), std::vector<bool>(4, false));
    dlg->m_bUpdateCtl = true;
  });
  Run();
}

TEST_F(MarkTest, CorrectionPointsAreMarkedOnTheWorkerAndTheButtonsComeBack) {
  dlg->m_strCalFile = L"";
  // A run of a few tenths of a second in real time: long enough that the worker cannot have
  // ended it before the step after the click looks at the buttons.
  bench.mgr.SetTimeFactor(1.0);
  bench.op.Select(IDC_CMB_PNTCOUNT, 1)
      .Type(IDC_CALIB_SIZE, L"80")
      .Click(IDC_MARK_MCAL)
      .Do([this] {
        // Disabled at once, on the dialog's thread, before the worker runs.
        EXPECT_FALSE(Enabled(IDC_MARK_MAX));
        EXPECT_EQ(dlg->m_vPaths.size(), 56u);
        EXPECT_EQ(dlg->m_MarkCtl.nMarkMode, 16);
        EXPECT_FALSE(bench.frame.IsMarkIdle());
      })
      .WaitUntil(Idle(), "the run ends")
      .Do([this] {
        EXPECT_EQ(ButtonStates(), (std::vector<bool>{true, false, true, true}));
        EXPECT_TRUE(bench.frame.IsMarkIdle());
        EXPECT_EQ(bench.frame.PreparedRuns(), 1);
        EXPECT_EQ(bench.mgr.Surface().LinesOfRun(bench.mgr.LastRun()).size(), 56u);
        EXPECT_EQ(dlg->m_LmcPar.CalPar.WorkSize, 100.0);
      });
  Run();
}

TEST_F(MarkTest, ThreeByThreeRefusesTheCorrectionPoints) {
  bench.op.Select(IDC_CMB_PNTCOUNT, 0).Do([this] {
    // The button is disabled for 3X3; its handler refuses too.
    dlg->OnBnClickedMarkMcal();
  });
  bench.op.AnswerMessageBox(IDOK, L"检定点数不正确，必须超过3x3点").Do([this] {
    EXPECT_TRUE(dlg->m_vPaths.empty());
    EXPECT_EQ(bench.mgr.LastRun(), 0);
    EXPECT_TRUE(bench.frame.IsMarkIdle());  // told idle again: nothing runs
  });
  Run();
  const auto boxes = bench.op.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].request.caption, L"");
}

TEST_F(MarkTest, TheInterlockRefusesWithItsMessages) {
  bench.frame.SetInterlock(false, true, L"");
  bench.op.AnswerMessageBox(IDOK, VerificationBench::Lang(L"IDS_ERR_DOOROPEN").str())
      .Click(IDC_MARK_MAX)
      .Do([this] { bench.frame.SetInterlock(true, false, L"laser warming up"); })
      .AnswerMessageBox(IDOK, L"laser warming up")
      .Click(IDC_MARK_REGRESS)
      .Do([this] {
        EXPECT_EQ(bench.mgr.LastRun(), 0);
        EXPECT_EQ(ButtonStates(), std::vector<bool>(4, true));  // as the dialog opened
        EXPECT_EQ(bench.frame.PreparedRuns(), 0);
      });
  Run();
}

TEST_F(MarkTest, FiguresCarryTheirControlCodes) {
  struct Case {
    int button;
    size_t paths;
    int code;
  } const cases[] = {{IDC_MARK_MAX, 4, 10}, {IDC_MARK_CAL, 8, 10}, {IDC_MARK_REGRESS, 14, 16}};
  bench.op.Select(IDC_CMB_PNTCOUNT, 0);
  for (const Case& c : cases) {
    bench.op.Click(c.button).WaitUntil(Idle(), "the run ends").Do([this, c] {
      EXPECT_EQ(dlg->m_vPaths.size(), c.paths) << c.button;
      EXPECT_EQ(dlg->m_MarkCtl.nMarkMode, c.code) << c.button;
    });
  }
  bench.op.Select(IDC_CMB_PNTCOUNT, 3).Click(IDC_MARK_REGRESS).WaitUntil(Idle(), "the run ends");
  bench.op.Do([this] { EXPECT_EQ(dlg->m_LmcPar.CalPar.order, 17); });
  Run();
  EXPECT_EQ(bench.frame.PreparedRuns(), 4);
}

// Mended: after "保存" with a name from the save dialog the member names the new file, so the
// maximum figure (which exchanges no data) marks through it rather than uncorrected.
TEST_F(MarkTest, TheMaximumFigureAfterASaveMarksThroughTheNewFile) {
  const std::wstring path = bench.Path(L"new.cor");
  dlg->m_strCalFile = L"";
  bench.op.Select(IDC_CMB_PNTCOUNT, 0)
      .AnswerMessageBox(IDYES)
      .Click(IDC_RESET)
      .Do([this] {
        for (int row = 1; row < dlg->m_Grid.GetRowCount(); ++row) {
          for (int col = 3; col <= 4; ++col) {
            CString text;
            text.Format(L"%.4f", orv::wtof(dlg->m_Grid.GetItemText(row, col - 2)) * 1.002 + 0.01);
            dlg->m_Grid.SetItemText(row, col, text);
          }
        }
      })
      .ChooseFile(path)
      .AnswerMessageBox(IDOK, L"保存成功")
      .Click(IDC_SAVE)
      .Do([this, path] { EXPECT_EQ(dlg->m_strCalFile, CString(path)); })
      .Click(IDC_MARK_MAX)
      .WaitUntil(Idle(), "the run ends")
      .Do([this, path] { EXPECT_EQ(dlg->m_LmcPar.strCorFile, CString(path)); });
  Run();
}

// Mended: the range message raised as the click on "标刻校正点" takes the focus from the area edit
// takes the mouse; the value is clamped and nothing is marked.
TEST_F(MarkTest, ARangeMessageOnTheWayToAMarkingButtonCancelsTheRun) {
  bench.op.Select(IDC_CMB_PNTCOUNT, 1)
      .Type(IDC_CALIB_SIZE, L"130")
      .AnswerMessageBox(IDOK, L"100")
      .Click(IDC_MARK_MCAL)
      .Do([this] {
        CString text;
        dlg->GetDlgItemText(IDC_CALIB_SIZE, text);
        EXPECT_EQ(text, L"100.0");
        EXPECT_FALSE(dlg->IsMarking());
        EXPECT_EQ(bench.mgr.LastRun(), 0);
        EXPECT_EQ(bench.frame.PreparedRuns(), 0);
      });
  Run();
}

TEST_F(MarkTest, StopEndsARunAndTheWorkerReEnablesTheButtons) {
  bench.mgr.SetTimeFactor(0.01);  // a run that would take minutes
  bench.op.Click(IDC_MARK_MAX)
      .WaitUntil(Marking(), "the run is pending")
      .Click(IDC_BUTTON_STOPMARK)
      .WaitUntil(Idle(), "the stopped run returns")
      .Do([this] {
        EXPECT_EQ(bench.mgr.every_device_stops, 1);
        EXPECT_TRUE(bench.frame.IsMarkIdle());
      });
  Run();
  EXPECT_EQ(bench.mgr.every_device_stops, 2);  // the close button after a run
}

// Mended: a marking button pressed again while its run was being prepared stopped that run and
// marked the figure a second time. Now the second press does nothing: one run prepared, no stop.
TEST_F(MarkTest, AMarkingButtonPressedAgainDuringItsRunDoesNothing) {
  bench.mgr.SetTimeFactor(0.01);  // a run that would take minutes
  bench.op
      .Do([this] {
        dlg->OnBnClickedMarkRegress();
        dlg->OnBnClickedMarkRegress();
        dlg->OnBnClickedMarkMax();
      })
      .WaitUntil(Marking(), "the run is pending")
      .Do([this] {
        EXPECT_EQ(bench.frame.PreparedRuns(), 1);
        EXPECT_EQ(bench.mgr.every_device_stops, 0);
      })
      .Click(IDC_BUTTON_STOPMARK)
      .WaitUntil(Idle(), "the stopped run returns");
  Run();
}

// Mended: a stop pressed after the hand-off but before the manager had taken the run on was lost,
// and the run went on. The manager holds the worker at its own stop of the device (the run must
// not start) or on its way into MarkPathsSDK (the run must end as soon as it is taken on). On a
// gated clock, so that the run cannot end by itself meanwhile.
TEST(MarkStopTest, AStopRightAfterTheHandOffIsNeverLost) {
  using Hold = orvcali_testing::CountingMarkMgr::Hold;
  for (Hold hold : {Hold::kOwnStop, Hold::kEntry}) {
    SCOPED_TRACE(hold == Hold::kOwnStop ? "held at its own stop" : "held entering the manager");
    orv::testing::GatedClock clock;
    orv::Clock* previous = orv::SetProcessClock(&clock);
    {
      VerificationBench bench;
      bench.mgr.SetTimeFactor(0.001);  // minutes of clock time for the maximum figure
      auto dlg = bench.NewDialog();
      bench.mgr.HoldWorkerAt(hold);
      bench.op.Click(IDC_MARK_MAX)
          .WaitUntil([&] { return bench.mgr.WorkerHeld(); }, "the worker is held")
          .Click(IDC_BUTTON_STOPMARK)
          .Do([&] { bench.mgr.Release(); })
          .WaitUntil(
              [&] {
                clock.Advance(10);
                return !dlg->IsMarking();
              },
              "the stopped run returns")
          .Do([&] {
            EXPECT_FALSE(bench.mgr.IsMarking());
            EXPECT_EQ(bench.mgr.LastRun(), hold == Hold::kEntry ? 1 : 0);
            EXPECT_TRUE(bench.mgr.Surface().LinesOfRun(1).empty());
            EXPECT_TRUE(dlg->GetDlgItem(IDC_MARK_MAX)->IsWindowEnabled());
          })
          .Click(IDCANCEL);
      dlg->DoModal();
    }
    orv::SetProcessClock(previous);
  }
}

// The table, reset and save stay usable while a run is pending; they change the dialog's record
// while the worker marks its own copy of the run (ThreadSanitizer checks the pair).
TEST_F(MarkTest, TheTableAndSaveDuringARunLeaveTheRunAlone) {
  // A run of about a minute, reading its card line by line, so that it is still pending after the
  // save even on a slow sanitizer build; the stop ends it.
  bench.mgr.SetTimeFactor(0.01);
  dlg->m_strCalFile = bench.Path(L"during.cor").c_str();
  bench.op.Select(IDC_CMB_PNTCOUNT, 1)
      .Click(IDC_MARK_MCAL)
      .WaitUntil(Marking(), "pending")
      .AnswerMessageBox(IDYES)
      .Click(IDC_RESET)
      .EditCell(IDC_GRID, 1, 3, L"-40.5")
      .AnswerMessageBox(IDOK, L"保存成功")
      .Click(IDC_SAVE)
      .Do([this] {
        EXPECT_TRUE(dlg->IsMarking());
        EXPECT_EQ(dlg->m_LmcPar.CalPar.Stacks[1].Points.size(), 25u);
      })
      .Click(IDC_BUTTON_STOPMARK)
      .WaitUntil(Idle(), "the stopped run returns");
  Run();
}

TEST_F(MarkTest, StopWhileIdleOnlyTellsTheFrameAndTheManager) {
  bench.op.Click(IDC_BUTTON_STOPMARK).Do([this] {
    EXPECT_EQ(bench.mgr.every_device_stops, 1);
    EXPECT_TRUE(bench.frame.IsMarkIdle());
    EXPECT_EQ(bench.mgr.LastRun(), 0);
  });
  Run();
  EXPECT_EQ(bench.mgr.every_device_stops, 1);  // no worker: close sends nothing
}

// The close button clears the flag before it waits, so the ending worker leaves every control
// as it was: the marking buttons stay disabled.
TEST_F(MarkTest, CloseDuringARunStopsItAndNoControlChangesAfterwards) {
  bench.mgr.SetTimeFactor(0.01);
  std::vector<std::shared_ptr<orv::ui::WindowState>> buttons;  // kept past the window's end
  bench.op.Select(IDC_CMB_PNTCOUNT, 1).Click(IDC_MARK_MCAL).WaitUntil(Marking(), "pending").Do([&] {
    for (int id : kMarkButtons) buttons.push_back(dlg->GetDlgItem(id)->State());
  });
  Run();
  for (const auto& button : buttons) {
    std::lock_guard<std::mutex> lock(button->mu);
    EXPECT_FALSE(button->enabled) << button->id;
  }
  EXPECT_FALSE(dlg->m_bUpdateCtl);
  EXPECT_FALSE(dlg->IsMarking());
  EXPECT_FALSE(bench.mgr.IsMarking());
  EXPECT_EQ(bench.mgr.every_device_stops, 1);
  EXPECT_TRUE(bench.frame.IsMarkIdle());
}

TEST_F(MarkTest, AFinishedRunStillGetsOneStopRequestAtClose) {
  bench.op.Click(IDC_MARK_MAX).WaitUntil(Idle(), "the run ends");
  Run();
  EXPECT_EQ(bench.mgr.every_device_stops, 1);
  EXPECT_TRUE(dlg->m_bUpdateCtl == false);
}

// The build renders the help documents beside the programs (bin/help/): the button opens the
// guide's page in the viewer. Without the page, the "no help document" message.
TEST_F(MarkTest, TheHelpButtonOpensTheGuidePage) {
  if (orv::kWindowsBuild) GTEST_SKIP() << "the stand-in viewer is a shell script";
  orv::testing::TempFolder dir;
  const std::wstring viewer = dir.File(L"viewer.sh");
  orv::testing::WriteBytes(viewer,
                           "#!/bin/sh\necho \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n");
  ::chmod(orv::ToUtf8(viewer).c_str(), 0755);
  orv::SetHelpViewerForTesting(orv::ToUtf8(viewer));
  bench.op.Click(IDC_CALLSM_HELP);
  Run();
  for (int i = 0; i < 500 && !orv::Fs().FileExists(viewer + L".args"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  orv::SetHelpViewerForTesting("");
  EXPECT_TRUE(bench.op.MessageBoxes().empty());
  ASSERT_TRUE(orv::Fs().FileExists(viewer + L".args"));
  EXPECT_EQ(orv::testing::ReadBytes(viewer + L".args"),
            orv::ToUtf8(orv::ExeFolder()) + "help/OrvCAD振镜校正使用说明书5.2.html\n");
}

// A file system on which no help document exists.
class NoHelpFileSystem : public orv::testing::FaultyFileSystem {
 public:
  bool FileExists(const std::wstring& path) override {
    return path.find(L"/help/") == std::wstring::npos && FaultyFileSystem::FileExists(path);
  }
};

TEST_F(MarkTest, TheHelpButtonReportsAMissingFile) {
  NoHelpFileSystem fs;
  orv::testing::ScopedFileSystem use(&fs);
  bench.op.AnswerMessageBox(IDOK, VerificationBench::Lang(L"IDS_NO_HELPDOC").str())
      .Click(IDC_CALLSM_HELP);
  Run();
}

class MarkWithoutFrameTest : public MarkTest {
 protected:
  MarkWithoutFrameTest() : MarkTest(false) {}
};

TEST_F(MarkWithoutFrameTest, MarksWithTheGivenManagerAndNoInterlock) {
  bench.frame.SetInterlock(false, false, L"not asked");
  bench.op.Click(IDC_MARK_MAX).WaitUntil(Idle(), "the run ends").Do([this] {
    EXPECT_EQ(bench.mgr.LastRun(), 1);
    EXPECT_EQ(bench.frame.PreparedRuns(), 0);
  });
  Run();
  EXPECT_TRUE(bench.op.MessageBoxes().empty());
}

}  // namespace
