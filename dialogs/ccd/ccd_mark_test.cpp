// The CCD galvo form's marking: the camera figures handed to the manager, the refusal of a 3 x 3
// run without a camera, and the worker's follow-up (timer 2) after every run but the maximum
// figure, also after a stop. Runs under ThreadSanitizer in CI (label tsan).
#include "dialogs/ccd/test_support.h"
#include "resources/resource_ids.h"

namespace {

using orvcali_testing::CcdBench;

struct MarkedRun {
  size_t lines = 0;
  int step = 0;
};

// Opens a wizard, applies stage, runs mark(form) and waits for the worker and its follow-up
// (what follow_up names in the vision service's calls, or nothing when empty).
MarkedRun MarkThroughTheForm(CcdBench& b, int stage, const std::function<void(CCcdGalCal&)>& mark,
                             const std::string& follow_up) {
  MarkedRun run;
  auto wizard = b.NewWizard();
  CCcdGalCal& form = wizard->m_dlgCcdGalvo;
  b.WaitOpened(*wizard);
  b.op.Do([&] {
    form.ShowStep(stage);
    mark(form);
    run.step = form.m_nStep;
  });
  b.op.WaitUntil([&] { return !form.IsMarking(); }, "the worker ends", 20000);
  if (!follow_up.empty()) {
    b.op.WaitUntil([&] { return b.vision.Find(follow_up) != nullptr; }, "timer 2 follows", 20000);
  }
  b.op.Do([&] {
        run.lines = b.bench.mgr.LastRun() == 0
                        ? 0
                        : b.bench.mgr.Surface().LinesOfRun(b.bench.mgr.LastRun()).size();
        for (int id :
             {IDC_MARK_MAX, IDC_MARK_CAL, IDC_MARK_MCAL, IDC_MARK_REGRESS, IDC_MARK_NINE_POINT}) {
          EXPECT_TRUE(form.GetDlgItem(id)->IsWindowEnabled()) << id;
        }
      })
      .Click(IDCANCEL);
  wizard->DoModal();
  return run;
}

TEST(CcdMarkTest, CorrectionPointsPerCameraSetting) {
  struct Case {
    bool camera;
    int stage;
    size_t lines;
    int step;
  } const cases[] = {{true, 1, 68, 1}, {false, 2, 578, 2}, {true, 2, 572, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "camera " << c.camera << " stage " << c.stage);
    CcdBench b;
    b.vision.enable = c.camera;
    b.op.AnswerMessageBox(IDOK, L"Calib Galv fail!");
    const MarkedRun run = MarkThroughTheForm(
        b, c.stage, [](CCcdGalCal& f) { f.MarkCurrentStep(); }, "CalibGalv");
    EXPECT_EQ(run.lines, c.lines);
    EXPECT_EQ(run.step, c.step);
    const auto* call = b.vision.Find("CalibGalv");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->args[0], c.stage == 1 ? 9 : 81);
  }
}

TEST(CcdMarkTest, ThreeByThreeWithoutCameraIsRefused) {
  CcdBench b;
  b.vision.enable = false;
  b.op.AnswerMessageBox(IDOK, L"检定点数不正确，必须超过3x3点");
  const MarkedRun run = MarkThroughTheForm(
      b, 1, [](CCcdGalCal& f) { f.OnBnClickedMarkMcal(); }, "");
  EXPECT_EQ(run.lines, 0u);
  EXPECT_EQ(run.step, 1);
  EXPECT_EQ(b.bench.mgr.LastRun(), 0);
}

TEST(CcdMarkTest, NinePointPatternIsFollowedByTheNPointCalibration) {
  CcdBench b;
  b.vision.npoints = 0;
  b.op.AnswerMessageBox(IDOK, L"Npoints Calib fail!");
  const MarkedRun run = MarkThroughTheForm(
      b, 3, [](CCcdGalCal& f) { f.MarkCurrentStep(); }, "CalibNpoints");
  EXPECT_EQ(run.lines, 66u);
  EXPECT_EQ(run.step, 3);
}

// Mended: a stop pressed after the hand-off but before the manager had taken the run on was
// lost. The manager holds the worker at its own stop of the device (the run must not start) or on
// its way into MarkPathsSDK (the run must end as soon as it is taken on); the maximum figure, so
// that no camera follow-up comes after. On a gated clock, so that the run cannot end by itself.
TEST(CcdMarkTest, AStopRightAfterTheHandOffIsNeverLost) {
  using Hold = orvcali_testing::CountingMarkMgr::Hold;
  for (Hold hold : {Hold::kOwnStop, Hold::kEntry}) {
    SCOPED_TRACE(hold == Hold::kOwnStop ? "held at its own stop" : "held entering the manager");
    CcdBench b(/*gated=*/true);
    b.bench.mgr.SetTimeFactor(0.001);
    auto wizard = b.NewWizard();
    CCcdGalCal& form = wizard->m_dlgCcdGalvo;
    b.WaitOpened(*wizard);
    b.op.Do([&] {
          b.bench.mgr.HoldWorkerAt(hold);
          form.ShowStep(1);
          form.OnBnClickedMarkMax();
        })
        .WaitUntil([&] { return b.bench.mgr.WorkerHeld(); }, "the worker is held")
        .Do([&] {
          form.OnBnClickedButtonStopmark();
          b.bench.mgr.Release();
        })
        .WaitUntil(
            [&] {
              b.gate.Advance(10);
              return !form.IsMarking();
            },
            "the stopped run returns")
        .Do([&] {
          EXPECT_FALSE(b.bench.mgr.IsMarking());
          EXPECT_EQ(b.bench.mgr.LastRun(), hold == Hold::kEntry ? 1 : 0);
          EXPECT_TRUE(b.bench.mgr.Surface().LinesOfRun(1).empty());
        })
        .Click(IDCANCEL);
    wizard->DoModal();
    b.Destroy(wizard);
  }
}

// A run handed over during the previous run's follow-up replaces it: only the new run is
// pending, and the earlier run is never measured. On a gated clock.
TEST(CcdMarkTest, ARunHandedOverDuringAFollowUpReplacesIt) {
  CcdBench b(/*gated=*/true);
  auto wizard = b.NewWizard();
  CCcdGalCal& form = wizard->m_dlgCcdGalvo;
  b.WaitOpened(*wizard);
  b.op.Do([&] {
        form.ShowStep(2);
        form.MarkCurrentStep();
      })
      .WaitUntil(
          [&] {
            if (b.bench.mgr.IsMarking()) b.gate.Advance(1);
            return b.bench.mgr.LastRun() == 1 && !b.bench.mgr.IsMarking();
          },
          "the first run ends")
      .Do([&] {
        b.bench.mgr.SetTimeFactor(0.001);
        form.OnBnClickedMarkMax();
      })
      .WaitUntil([&] { return b.bench.mgr.IsMarking(); }, "the second run marks")
      .Do([&] {
        EXPECT_TRUE(form.IsRunPending());
        b.gate.Advance(5000);  // past the first run's follow-up
      })
      .Do([&] {
        EXPECT_TRUE(form.IsRunPending());
        form.OnBnClickedButtonStopmark();
      })
      .WaitUntil(
          [&] {
            b.gate.Advance(10);
            return !form.IsMarking();
          },
          "the second run stops")
      .Do([&] { EXPECT_FALSE(form.IsRunPending()); })
      .Click(IDCANCEL);
  wizard->DoModal();
  b.Destroy(wizard);
  EXPECT_EQ(b.vision.Find("CalibGalv"), nullptr);
}

TEST(CcdMarkTest, StoppedRunIsStillFollowedAndTheMaximumFigureIsNot) {
  {
    CcdBench b;
    b.bench.mgr.SetTimeFactor(5.0);
    b.op.AnswerMessageBox(IDOK, L"Calib Galv fail!");
    MarkThroughTheForm(
        b, 2,
        [](CCcdGalCal& f) {
          f.MarkCurrentStep();
          f.OnBnClickedButtonStopmark();
        },
        "CalibGalv");
  }
  {
    CcdBench b;
    const MarkedRun run = MarkThroughTheForm(
        b, 1, [](CCcdGalCal& f) { f.OnBnClickedMarkMax(); }, "");
    EXPECT_EQ(run.lines, 4u);
    // Time for a follow-up that must not come: the worker's 3 s are virtual.
    b.clock.Advance(10000);
    EXPECT_EQ(b.vision.Find("CalibGalv"), nullptr);
    EXPECT_EQ(b.vision.Find("CalibNpoints"), nullptr);
  }
}

}  // namespace
