// The wizard's frame: opening and closing switches on the virtual clock, the disabled buttons
// while it opens, the stage table of ShowStep, the action button per stage with CompareLibrate's
// results, the camera form's calibration, and what closing hands back.
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "calibration/cor_file.h"
#include "calibration/measured_text.h"
#include "dialogs/ccd/test_support.h"
#include "framework/window_state.h"
#include "hostapi/vision.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"
#include "simhost/help_opener.h"
#include "resources/resource_ids.h"

namespace {

using orvcali_testing::BannerOf;
using orvcali_testing::CcdBench;

CString TextOf(CWnd& wnd, int id) {
  CString text;
  wnd.GetDlgItemText(id, text);
  return text;
}

TEST(CcdWizardTest, ButtonsStayDisabledAndCloseIsIgnoredWhileOpening) {
  CcdBench b;
  b.vision.HoldOpeningSwitch();
  auto wizard = b.NewWizard();
  b.op.WaitUntil([&] { return b.vision.Find("UnInitJPG") != nullptr; }, "the switch starts")
      .Do([&] {
        for (int id : {IDC_MARK_CCD_BUTTON, IDCANCEL, IDC_CALLSM_HELP}) {
          EXPECT_FALSE(wizard->GetDlgItem(id)->IsWindowEnabled()) << id;
        }
        EXPECT_EQ(BannerOf(*wizard), 18029u);
        EXPECT_TRUE(wizard->m_dlgCamera.IsWindowVisible());
        EXPECT_FALSE(wizard->m_dlgCcdGalvo.IsWindowVisible());
        EXPECT_FALSE(wizard->GetDlgItem(IDC_FORM_PLACE)->IsWindowVisible());
        EXPECT_EQ(b.vision.m_nPicMode, 1);  // set by the camera form already
      })
      .CloseBox()
      .PressKey(VK_ESCAPE)
      .Do([&] {
        EXPECT_FALSE(wizard->IsEnded());
        b.vision.Release();
      });
  b.WaitOpened(*wizard);
  b.op.Do([&] {
        EXPECT_TRUE(wizard->GetDlgItem(IDC_MARK_CCD_BUTTON)->IsWindowEnabled());
        EXPECT_TRUE(wizard->GetDlgItem(IDC_CALLSM_HELP)->IsWindowEnabled());
      })
      .Click(IDCANCEL);
  EXPECT_EQ(wizard->DoModal(), IDCANCEL);
  EXPECT_EQ(b.vision.Names(), (std::vector<std::string>{"UnInitJPG", "InitBMP"}));
  wizard.reset();
  EXPECT_EQ(b.vision.Names(),
            (std::vector<std::string>{"UnInitJPG", "InitBMP", "UnInitBMP", "InitJPG"}));
  EXPECT_EQ(b.vision.m_nPicMode, 0);
}

// The opening switch waits until 8 s have passed since the last switch ended (whole 1000 ms
// sleeps), none without a previous switch; each switch settles 8 s after itself. With no camera
// no switch operation is called, but the waits are the same.
TEST(CcdWizardTest, SwitchWaitsOnTheProcessClock) {
  struct Case {
    bool camera;
    int64_t last_switch_ago_ms;  // -1: no switch yet
    int64_t first_wait_ms;       // from opening to the switch
  } const cases[] = {{true, -1, 0}, {true, 3000, 5000}, {true, 2500, 6000}, {false, 3000, 5000}};
  for (const Case& c : cases) {
    CcdBench b;
    b.vision.enable = c.camera;
    b.clock.Advance(100000);
    const int64_t opened = b.clock.NowMs();
    b.vision.m_dwLastSwitchTick = c.last_switch_ago_ms < 0
                                      ? 0xFFFFFFFFu
                                      : static_cast<uint32_t>(opened - c.last_switch_ago_ms);
    auto wizard = b.NewWizard();
    int64_t freed = 0;
    b.WaitOpened(*wizard);
    b.op.Do([&] { freed = b.clock.NowMs(); }).Click(IDCANCEL);
    wizard->DoModal();
    const int64_t switched = static_cast<int64_t>(b.vision.m_dwLastSwitchTick) & 0xFFFFFFFF;
    SCOPED_TRACE(testing::Message() << "camera " << c.camera << " ago " << c.last_switch_ago_ms);
    EXPECT_GE(switched - (opened & 0xFFFFFFFF), c.first_wait_ms);
    EXPECT_LT(switched - (opened & 0xFFFFFFFF), c.first_wait_ms + 1000);
    EXPECT_GE(freed - opened, c.first_wait_ms + 8000);
    if (c.camera) {
      ASSERT_NE(b.vision.Find("UnInitJPG"), nullptr);
      EXPECT_GE(b.vision.Find("UnInitJPG")->at_ms - opened, c.first_wait_ms);
    }
    const int64_t closing = b.clock.NowMs();
    wizard.reset();
    // The closing switch: 8 s after the opening one ended at the earliest, then its settle.
    EXPECT_GE(b.clock.NowMs() - closing, 8000);
    EXPECT_EQ(b.vision.Find("UnInitBMP") != nullptr, c.camera);
    EXPECT_EQ(b.vision.Find("InitJPG") != nullptr, c.camera);
  }
}

// A simulated camera whose world runs 1000 times faster waits 1/1000 of the switches' settles and
// of the pause before a run's measurement; the fixed times hold for a real camera (above).
TEST(CcdWizardTest, ASimulatedCameraWaitsAsFastAsItsWorld) {
  CcdBench b;
  b.vision.SetWaitScale(0.001);
  b.vision.m_dwLastSwitchTick = static_cast<uint32_t>(b.clock.NowMs());
  const int64_t opened = b.clock.NowMs();
  auto wizard = b.NewWizard();
  int64_t freed = 0, marked = 0, measured = 0;
  b.vision.calib_galv = [&](int, std::vector<tagPOINTF>&, int, int) {
    measured = b.clock.NowMs();
    return 0;
  };
  b.WaitOpened(*wizard);
  b.op.Do([&] { freed = b.clock.NowMs(); })
      .Do([&] {
        wizard->m_dlgCcdGalvo.ShowStep(2);
        wizard->m_dlgCcdGalvo.OnBnClickedMarkMcal();
      })
      .WaitUntil([&] { return b.bench.mgr.LastRun() > 0 && !wizard->m_dlgCcdGalvo.IsMarking(); },
                 "the run", 60000)
      .Do([&] { marked = b.clock.NowMs(); })
      .AnswerMessageBox(IDOK, L"Calib Galv fail!")
      .WaitUntil([&] { return measured > 0; }, "the measurement", 60000)
      .Click(IDCANCEL);
  wizard->DoModal();
  EXPECT_GE(freed - opened, 16);  // the settle after the last switch and its own, 8 ms each
  EXPECT_LT(freed - opened, 1000);  // not 16 s (the live picture's timer moves the clock too)
  EXPECT_LT(measured - marked, 1000);  // not 3 s
  const int64_t closing = b.clock.NowMs();
  wizard.reset();
  EXPECT_LT(b.clock.NowMs() - closing, 1000);
}

// The centre pixel of the live picture's surface (0 before anything was drawn).
uint32_t LivePixel(CDlgCCDCal& wizard) {
  orv::ui::WindowState* state = wizard.GetDlgItem(IDC_VISION_PIC)->State().get();
  std::lock_guard<std::mutex> lock(state->mu);
  const orv::ui::Image& surface = state->surface;
  if (!state->has_surface || surface.pixels.empty()) return 0;
  return surface.pixels[(surface.height / 2) * surface.width + surface.width / 2];
}

// Timer 1 draws the service's frame stretched over the picture every 150 ms; no frame leaves
// the control as it was.
TEST(CcdWizardTest, LivePictureFollowsTheServiceFrames) {
  CcdBench b;
  auto wizard = b.NewWizard();
  b.WaitOpened(*wizard);
  b.op.WaitUntil([&] { return LivePixel(*wizard) == 0xff3060a0u; }, "the first frame is drawn")
      .Do([&] { b.vision.no_frame = true; })
      .WaitUntil([&] { return b.vision.frames_asked > 3; }, "more ticks")
      .Do([&] { EXPECT_EQ(LivePixel(*wizard), 0xff3060a0u); })
      .Click(IDCANCEL);
  wizard->DoModal();
}

TEST(CcdWizardTest, ShowStepTableAndBanners) {
  struct Case {
    int stage;
    int entry;  // -1: the combo is left alone
    const wchar_t* tip1;
    const wchar_t* action;
    const wchar_t* tip2;
    bool next, previous;
  } const cases[] = {
      {1, 0, L"请把标刻纸张，平放在振镜中心，单击3 X 3校准", L"3 X 3 校准",
       L"如果3X3校准已做好，请单击下一步，进入9 X 9校准", true, true},
      {2, 2, L"请把标刻纸张，平放在振镜中心，单击9 X 9校准", L"9 X 9 校准",
       L"如果9 X 9校准已做好，请单击下一步，所见所得校准", true, true},
      {3, 2, L"请把标刻纸张，平放在振镜中心，单击所见所得校准", L"所见所得校准",
       L"如果所见所得校准已做好，请单击关闭完成校准", false, true},
      {0, 2, L"请把标定板平放在振镜中心，然后单击相机校准", L"相机校准",
       L"如果相机已经标定好，请单击下一步进入3X3校准", true, false},
  };
  CcdBench b;
  auto wizard = b.NewWizard();
  b.WaitOpened(*wizard);
  b.op.Do([&] {
    CCcdGalCal& form = wizard->m_dlgCcdGalvo;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.stage);
      form.ShowStep(c.stage);
      EXPECT_EQ(form.m_nStep, c.stage);
      EXPECT_EQ(TextOf(*wizard, IDC_STEP_TIP1), CString(c.tip1));
      EXPECT_EQ(TextOf(*wizard, IDC_MARK_CCD_BUTTON), CString(c.action));
      EXPECT_EQ(TextOf(*wizard, IDC_STEP_TIP2), CString(c.tip2));
      EXPECT_EQ(wizard->GetDlgItem(IDC_NEXT_BUTTON)->IsWindowEnabled() != FALSE, c.next);
      EXPECT_EQ(wizard->GetDlgItem(IDC_PREVIOUS_BUTTON)->IsWindowEnabled() != FALSE, c.previous);
      // Shown, so that the tips that send the operator to them are true.
      EXPECT_TRUE(wizard->GetDlgItem(IDC_NEXT_BUTTON)->IsWindowVisible());
      EXPECT_TRUE(wizard->GetDlgItem(IDC_PREVIOUS_BUTTON)->IsWindowVisible());
      EXPECT_EQ(form.m_cmbPointCount.GetCurSel(), c.entry);
      EXPECT_EQ(BannerOf(*wizard), 18029u + c.stage);
    }
    // Outside 0 to 3: the stage, texts and list stay; the banner of the current stage again.
    form.ShowStep(2);
    form.ShowStep(7);
    EXPECT_EQ(form.m_nStep, 2);
    EXPECT_EQ(TextOf(*wizard, IDC_MARK_CCD_BUTTON), CString(L"9 X 9 校准"));
    EXPECT_EQ(BannerOf(*wizard), 18031u);
    wizard->ShowStepTips(4);
    EXPECT_EQ(BannerOf(*wizard), 18031u);
    wizard->ShowStepTips(0);
    EXPECT_EQ(BannerOf(*wizard), 18029u);
    wizard->ShowChildForm(0);
    EXPECT_TRUE(wizard->m_dlgCamera.IsWindowVisible());
    EXPECT_FALSE(form.IsWindowVisible());
    wizard->ShowChildForm(2);
    EXPECT_EQ(form.m_nStep, 1);
    EXPECT_FALSE(wizard->m_dlgCamera.IsWindowVisible());
    EXPECT_TRUE(form.IsWindowVisible());
  });
  b.op.Click(IDCANCEL);
  wizard->DoModal();
}

// Stage 0 runs the camera calibration: two failures, then a success, each picture under a new
// index; the spacing goes through the edit with three decimals.
TEST(CcdWizardTest, CameraCalibrationAtStageZero) {
  CcdBench b;
  b.vision.RADUvevez::SetCalibSpace(1.23456f);
  b.vision.calib_ccd = 0;
  auto wizard = b.NewWizard();
  b.WaitOpened(*wizard);
  b.op.Do([&] { EXPECT_EQ(TextOf(wizard->m_dlgCamera, IDC_CAM_CALIB_SPACE), CString(L"1.235")); })
      .AnswerMessageBox(IDOK, L"标定板标定失败!")
      .Click(IDC_MARK_CCD_BUTTON)
      .AnswerMessageBox(IDOK, L"标定板标定失败!")
      .Click(IDC_MARK_CCD_BUTTON)
      .Do([&] {
        EXPECT_EQ(wizard->m_dlgCcdGalvo.m_nStep, 0);
        EXPECT_EQ(BannerOf(*wizard), 18029u);
        EXPECT_TRUE(wizard->m_dlgCamera.IsWindowVisible());
        b.vision.calib_ccd = 1;
        b.vision.lens_views = 1;
      })
      // The second line tells what a lens fitted from the board's one view costs.
      .AnswerMessageBox(IDOK, L"标定板标定成功!\n镜头由这一张标定板图片拟合")
      .Click(IDC_MARK_CCD_BUTTON)
      .Do([&] {
        CCcdGalCal& form = wizard->m_dlgCcdGalvo;
        EXPECT_EQ(form.m_nStep, 1);
        EXPECT_EQ(BannerOf(*wizard), 18030u);
        EXPECT_FALSE(wizard->m_dlgCamera.IsWindowVisible());
        EXPECT_TRUE(form.IsWindowVisible());
        EXPECT_EQ(form.m_cmbPointCount.GetCurSel(), 0);
        EXPECT_EQ(TextOf(*wizard, IDC_MARK_CCD_BUTTON), CString(L"3 X 3 校准"));
      })
      .Click(IDCANCEL);
  wizard->DoModal();
  std::vector<int> saved, shown;
  int reinit = 0;
  for (const auto& call : b.vision.Calls()) {
    if (call.name == "SaveCailCCDBmp") saved.push_back(call.args[0]);
    if (call.name == "GetCailCCDBmp") shown.push_back(call.args[0]);
    if (call.name == "ReInitVision") ++reinit;
  }
  EXPECT_EQ(saved, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(shown, saved);
  EXPECT_EQ(reinit, 2);
  EXPECT_EQ(b.vision.m_nCalibPicIndex, 3);
  EXPECT_FLOAT_EQ(b.vision.last_space, 1.235f);
}

// With the host's base service (no camera), the wizard opens and stage 0 says why nothing is
// calibrated: the board calibration fails, or, in a build without the camera (no OpenCV), the
// camera is not in this build.
TEST(CcdWizardTest, WithoutACameraStageZeroSaysSo) {
  CcdBench b;
  RADUvevez::SetInstance(nullptr);
  auto wizard = b.NewWizard();
  b.WaitOpened(*wizard);
  b.op.AnswerMessageBox(IDOK, ORV_CAMERA_IN_BUILD ? L"标定板标定失败!" : L"此版本没有相机")
      .Click(IDC_MARK_CCD_BUTTON)
      .Do([&] {
        EXPECT_EQ(wizard->m_dlgCcdGalvo.m_nStep, 0);
        EXPECT_TRUE(wizard->m_dlgCamera.IsWindowVisible());
      })
      .Click(IDCANCEL);
  wizard->DoModal();
}

// Stages 1 to 3: CompareLibrate's answer decides; only stage 1 asks to clear the file; No to a
// question marks nothing.
TEST(CcdWizardTest, ActionButtonPerStageWithCompareLibrate) {
  struct Case {
    int stage;
    int compare;
    std::vector<std::pair<int, std::wstring>> boxes;  // answer, text
  } const cases[] = {
      {1, -1, {{IDOK, L"标定板没有校准"}}},
      {1, -2, {{IDOK, L"标定板没有校准"}}},
      {1, -3, {{IDOK, L"请拿走标定板"}}},
      {1, 0, {{IDNO, L"是否清除当前的校正文件?"}}},
      {2, 0, {{IDNO, L"请确认振镜下面平放了标刻纸?"}}},
      {3, 5, {{IDNO, L"请确认振镜下面平放了标刻纸?"}}},
      {3, -3, {{IDOK, L"请拿走标定板"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stage " << c.stage << " compare " << c.compare);
    CcdBench b;
    b.vision.compare = c.compare;
    auto wizard = b.NewWizard();
    b.WaitOpened(*wizard);
    b.op.Do([&] { wizard->m_dlgCcdGalvo.ShowStep(c.stage); });
    for (const auto& [answer, text] : c.boxes) b.op.AnswerMessageBox(answer, text);
    b.op.Click(IDC_MARK_CCD_BUTTON)
        .Do([&] {
          EXPECT_EQ(wizard->m_dlgCcdGalvo.m_nStep, c.stage);
          EXPECT_FALSE(wizard->m_dlgCcdGalvo.IsMarking());
        })
        .Click(IDCANCEL);
    wizard->DoModal();
    EXPECT_EQ(b.BoxTexts().size(), c.boxes.size());
    EXPECT_EQ(b.bench.mgr.LastRun(), 0);
  }
}

// Closing with the close button hands nothing back; the form's close (and a successful stage 3)
// copies the form's flag and record into the wizard.
TEST(CcdWizardTest, ClosingHandsBackOnlyThroughTheForm) {
  for (bool through_form : {false, true}) {
    CcdBench b;
    auto wizard = b.NewWizard();
    wizard->m_LmcPar.CalPar.ValSize = 90.0;
    b.WaitOpened(*wizard);
    b.op.Do([&] {
      wizard->m_dlgCcdGalvo.m_bCalChanged = true;
      wizard->m_dlgCcdGalvo.m_LmcPar.CalPar.ValSize = 120.0;
      if (through_form) wizard->m_dlgCcdGalvo.OnBnClickedCancel();
    });
    if (!through_form) b.op.Click(IDCANCEL);
    EXPECT_EQ(wizard->DoModal(), IDCANCEL);
    EXPECT_EQ(wizard->m_bCalChanged, through_form);
    EXPECT_EQ(wizard->m_LmcPar.CalPar.ValSize, through_form ? 120.0 : 90.0);
  }
}

// Mended: closing during a run switched the camera back (8 s and more) before the form's
// destructor stopped the run, and the laser went on marking meanwhile. The run stops when the
// windows go, before the closing switch.
TEST(CcdWizardTest, ClosingDuringARunStopsItBeforeTheCameraSwitchesBack) {
  CcdBench b;
  b.bench.mgr.SetTimeFactor(0.001);  // a run far longer than the test
  int stops_at_switch = -1;
  bool marking_at_switch = true;
  b.vision.on_call = [&](const std::string& name) {
    if (name != "UnInitBMP") return;
    stops_at_switch = b.bench.mgr.every_device_stops;
    marking_at_switch = b.bench.mgr.IsMarking();
  };
  auto wizard = b.NewWizard();
  b.WaitOpened(*wizard);
  b.op.Do([&] { wizard->m_dlgCcdGalvo.ShowStep(2); })
      .AnswerMessageBox(IDYES, L"请确认振镜下面平放了标刻纸?")
      .Click(IDC_MARK_CCD_BUTTON)
      .WaitUntil([&] { return b.bench.mgr.IsMarking(); }, "the run is pending")
      .Click(IDCANCEL);
  wizard->DoModal();
  wizard.reset();
  EXPECT_EQ(stops_at_switch, 1);
  EXPECT_FALSE(marking_at_switch);
  EXPECT_EQ(b.vision.Find("CalibGalv"), nullptr);  // no measurement of the stopped run
}

// Mended: the action button (and next and previous) acted while a run or its follow-up was
// pending: a second run was measured as the first, or the file was cleared under a run. From
// the hand-off until timer 2 has measured the run, they do nothing; afterwards they act again.
// Pressed while the run marks, right after it, and in the 3 s before the measurement, on a
// gated clock.
TEST(CcdWizardTest, StageButtonsDoNothingWhileARunIsPending) {
  enum Timing { kDuringTheRun, kRightAfter, kBeforeTheMeasurement };
  const char* const kTimings[] = {"during the run", "right after it", "before the measurement"};
  for (Timing timing : {kDuringTheRun, kRightAfter, kBeforeTheMeasurement}) {
    SCOPED_TRACE(kTimings[timing]);
    CcdBench b(/*gated=*/true);
    if (timing == kDuringTheRun) b.bench.mgr.SetTimeFactor(0.001);
    auto wizard = b.NewWizard();
    CCcdGalCal& form = wizard->m_dlgCcdGalvo;
    auto compared = [&] {
      int n = 0;
      for (const auto& name : b.vision.Names()) n += name == "CompareLibrate";
      return n;
    };
    b.WaitOpened(*wizard);
    b.op.Do([&] { form.ShowStep(2); })
        .AnswerMessageBox(IDYES, L"请确认振镜下面平放了标刻纸?")
        .Click(IDC_MARK_CCD_BUTTON);
    if (timing == kDuringTheRun) {
      b.op.WaitUntil([&] { return b.bench.mgr.IsMarking(); }, "the run marks");
    } else {
      b.op.WaitUntil(
          [&] {
            if (b.bench.mgr.IsMarking()) b.gate.Advance(1);
            return b.bench.mgr.LastRun() == 1 && !b.bench.mgr.IsMarking();
          },
          "the run ends");
    }
    if (timing == kBeforeTheMeasurement) b.op.Do([&] { b.gate.Advance(1500); });
    b.op.Click(IDC_MARK_CCD_BUTTON)
        .Do([&] {
          wizard->OnBnClickedNextButton();
          wizard->OnBnClickedPreviousButton();
          EXPECT_TRUE(form.IsRunPending());
          EXPECT_EQ(compared(), 1);
          EXPECT_EQ(form.m_nStep, 2);
          EXPECT_EQ(b.bench.mgr.LastRun(), 1);
          form.OnBnClickedButtonStopmark();
        })
        .AnswerMessageBox(IDOK, L"Calib Galv fail!")
        .WaitUntil(
            [&] {
              b.gate.Advance(100);
              return !form.IsRunPending();
            },
            "timer 2 measures the run")
        .Do([&] { b.vision.compare = -3; })
        .AnswerMessageBox(IDOK, L"请拿走标定板")
        .Click(IDC_MARK_CCD_BUTTON)
        .Do([&] { EXPECT_EQ(compared(), 2); })
        .Click(IDCANCEL);
    wizard->DoModal();
    b.Destroy(wizard);
    EXPECT_EQ(b.BoxTexts().size(), 3u);
  }
}

// Mended: without a correction file, stage 1 opened the save dialog twice (and timer 2 a third
// time), and a cancel still started the run. The file is chosen once, first; a cancel starts
// nothing.
TEST(CcdWizardTest, StageOneWithoutAFileChoosesOneOnceAndACancelStartsNoRun) {
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "chosen");
    CcdBench b;
    auto wizard = b.NewWizard();
    wizard->m_LmcPar.strCorFile = L"";
    const std::wstring path = b.Path(L"stage1.cor");
    b.WaitOpened(*wizard);
    b.op.Do([&] { wizard->m_dlgCcdGalvo.ShowStep(1); })
        .AnswerMessageBox(IDYES, L"是否清除当前的校正文件?");
    if (cancel) {
      b.op.CancelFileDialog();
    } else {
      b.op.ChooseFile(path).AnswerMessageBox(IDNO, L"请确认振镜下面平放了标刻纸?");
    }
    b.op.Click(IDC_MARK_CCD_BUTTON)
        .Do([&] {
          EXPECT_EQ(wizard->m_dlgCcdGalvo.m_strCalFile, CString(cancel ? L"" : path.c_str()));
        })
        .Click(IDCANCEL);
    wizard->DoModal();
    EXPECT_EQ(b.op.FileDialogs().size(), 1u);
    EXPECT_EQ(b.BoxTexts().size(), cancel ? 1u : 2u);
    EXPECT_EQ(b.bench.mgr.LastRun(), 0);
    // Nothing marked: the file the stage made for its start is gone again, as before it.
    EXPECT_FALSE(orv::Fs().FileExists(path));
  }
}

// Next and previous, shown, pass a finished stage by (a camera calibrated before) and go back.
TEST(CcdWizardTest, NextAndPreviousPassStagesBy) {
  CcdBench b;
  auto wizard = b.NewWizard();
  CCcdGalCal& form = wizard->m_dlgCcdGalvo;
  b.WaitOpened(*wizard);
  b.op.Click(IDC_NEXT_BUTTON)
      .Do([&] {
        EXPECT_EQ(form.m_nStep, 1);
        EXPECT_TRUE(form.IsWindowVisible());
        EXPECT_FALSE(wizard->m_dlgCamera.IsWindowVisible());
      })
      .Click(IDC_NEXT_BUTTON)
      .Click(IDC_NEXT_BUTTON)
      .Do([&] {
        EXPECT_EQ(form.m_nStep, 3);
        EXPECT_FALSE(wizard->GetDlgItem(IDC_NEXT_BUTTON)->IsWindowEnabled());
      })
      .Click(IDC_PREVIOUS_BUTTON)
      .Click(IDC_PREVIOUS_BUTTON)
      .Click(IDC_PREVIOUS_BUTTON)
      .Do([&] {
        EXPECT_EQ(form.m_nStep, 0);
        EXPECT_TRUE(wizard->m_dlgCamera.IsWindowVisible());
      })
      .Click(IDCANCEL);
  wizard->DoModal();
  EXPECT_TRUE(b.BoxTexts().empty());
}

// Mended: stage 1 emptied the card's correction file at "clear?", and No at "paper?", Escape, a
// refused run or a failed measurement left it so. The file (and the configuration) stay as
// they were until the stage has stored its correction; the question says what each answer does.
TEST(CcdWizardTest, StageOneKeepsTheOldCorrectionUntilItsRunSucceeds) {
  enum class End { kPaperNo, kDoorOpen, kMeasureFails, kSucceeds };
  for (End end : {End::kPaperNo, End::kDoorOpen, End::kMeasureFails, End::kSucceeds}) {
    SCOPED_TRACE(static_cast<int>(end));
    CcdBench b;
    const std::wstring path = b.Path(L"ruler.cor");
    GalvoCalRecord ruler;
    ruler.ValSize = 80;
    ruler.Stacks[2].order = 9;
    ruler.Stacks[2].Points = orv::ResetGrid(9, 80.0);
    ASSERT_TRUE(orv::WriteCorFile(b.bench.mgr.InstanceOfIni(path.c_str(), 1, 0), ruler));
    const std::string before = b.bench.Get(path);
    if (end == End::kSucceeds) {
      b.vision.calib_galv = [](int n, std::vector<tagPOINTF>& out, int, int) {
        for (const tagCalPoint& p : orv::ResetGrid(n == 81 ? 9 : 3, 80.0)) {
          out.push_back({static_cast<float>(p.xNominal + 0.2), static_cast<float>(p.yNominal)});
        }
        return 1;
      };
    }
    if (end == End::kDoorOpen) b.bench.frame.SetInterlock(false, true, L"");
    auto wizard = b.NewWizard();
    wizard->m_LmcPar.strCorFile = path.c_str();
    CCcdGalCal& form = wizard->m_dlgCcdGalvo;
    b.WaitOpened(*wizard);
    b.op.Do([&] { form.ShowStep(1); })
        .AnswerMessageBox(IDYES, b.bench.Lang(L"IDS_WIZARD_CLEAR_NO").str())
        .AnswerMessageBox(end == End::kPaperNo ? IDNO : IDYES, L"请确认振镜下面平放了标刻纸?");
    if (end == End::kDoorOpen) b.op.AnswerMessageBox(IDOK);
    if (end == End::kMeasureFails) b.op.AnswerMessageBox(IDOK, L"Calib Galv fail!");
    if (end == End::kSucceeds) b.op.AnswerMessageBox(IDOK, L"Calib Galv success!\n");
    b.op.Click(IDC_MARK_CCD_BUTTON)
        .WaitUntil([&] { return !form.IsRunPending(); }, "the stage ends", 60000)
        .Do([&] {
          if (end == End::kSucceeds) {
            EXPECT_EQ(form.m_nStep, 2);
            EXPECT_NE(b.bench.Get(path), before);
            EXPECT_FALSE(orv::Fs().FileExists(path + L".bak"));
          } else {
            EXPECT_EQ(form.m_nStep, 1);
            EXPECT_EQ(b.bench.Get(path), before);
            EXPECT_FALSE(orv::Fs().FileExists(path + L".bak"));
            EXPECT_FALSE(form.m_bCalChanged);
            EXPECT_EQ(form.m_LmcPar.CalPar.Stacks[2].Points.size(), 81u);  // read back
          }
        })
        .Click(IDCANCEL);
    wizard->DoModal();
  }
}

// Mended: the wizard's help said "The help document was not found." The camera guide opens in
// the form this platform has, as the verification dialog's does.
TEST(CcdWizardTest, TheHelpButtonOpensTheCameraGuide) {
  if (orv::kWindowsBuild) GTEST_SKIP() << "the stand-in viewer is a shell script";
  orv::testing::TempFolder dir;
  const std::wstring viewer = dir.File(L"viewer.sh");
  orv::testing::WriteBytes(viewer,
                           "#!/bin/sh\necho \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n");
  ::chmod(orv::ToUtf8(viewer).c_str(), 0755);
  orv::SetHelpViewerForTesting(orv::ToUtf8(viewer));
  CcdBench b;
  auto wizard = b.NewWizard();
  b.WaitOpened(*wizard);
  b.op.Click(IDC_CALLSM_HELP).Click(IDCANCEL);
  wizard->DoModal();
  for (int i = 0; i < 500 && !orv::Fs().FileExists(viewer + L".args"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  orv::SetHelpViewerForTesting("");
  EXPECT_TRUE(b.BoxTexts().empty());
  ASSERT_TRUE(orv::Fs().FileExists(viewer + L".args"));
  EXPECT_EQ(orv::testing::ReadBytes(viewer + L".args"),
            orv::ToUtf8(orv::ExeFolder()) + "help/Quvi视觉使用说明.html\n");
}

TEST(CcdWizardTest, DeleteNPointCalibrationAsksAndReports) {
  CcdBench b;
  auto wizard = b.NewWizard();
  b.WaitOpened(*wizard);
  b.op.AnswerMessageBox(IDNO, L"确认删除所见所得功能吗?")
      .Do([&] { wizard->OnBnClickedBtnCcdcailbCancle(); })
      .AnswerMessageBox(IDYES, L"确认删除所见所得功能吗?")
      .AnswerMessageBox(IDOK, L"Clear Npoints Calib success!")
      .Do([&] { wizard->OnBnClickedBtnCcdcailbCancle(); })
      .Do([&] { b.vision.clear_npoints = 0; })
      .AnswerMessageBox(IDYES)
      .AnswerMessageBox(IDOK, L"Clear Npoints Calib fail!")
      .Do([&] { wizard->OnBnClickedBtnCcdcailbCancle(); })
      .Click(IDCANCEL);
  wizard->DoModal();
  int cleared = 0;
  for (const auto& name : b.vision.Names()) cleared += name == "ClearCalibNpoints";
  EXPECT_EQ(cleared, 2);
}

}  // namespace
