// The CCD road on the simulated laser, through the wizard's own buttons as an operator works:
// board placed, camera calibration, board removed, stage 1 (cleared file, 3 x 3 marked, measured,
// saved), stage 2 (9 x 9 through the 3 x 3 result), stage 3 (nine-point pattern, N-point
// calibration, the wizard closes and hands the card back). Then the verification figure is
// marked through the new correction and its error taken from where the marks truly landed.
//
// Twice: with a scripted camera whose CalibGalv reports where the cross marks landed (3 um of
// noise), which measures the wizard, the files and the engine alone; and with the host's OpenCV
// vision service on the simulated camera, whose field is the board's: there the errors are taken
// in the board's frame, from the rigid placement the simulation knows.
#include <cstdio>
#include <cstdlib>

#include "calibration/cor_file.h"
#include "calibration/measured_text.h"
#include "dialogs/verification/test_support.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "dialogs/ccd/test_support.h"
#include "dialogs/verification/sim_bench.h"
#include "resources/resource_ids.h"
#include "sim/measuring.h"
#include "vision/opencv_vision.h"
#include "vision/sim/sim_frame_source.h"

namespace {

using orvcali_testing::CcdBench;

TEST(CcdEndToEndTest, WizardCalibratesTheFieldThroughTheCamera) {
  CcdBench b;
  const std::wstring cor = b.Path(L"field.cor");
  // The host's first card marks through the file the wizard writes.
  tagLmcPar& live = (*b.bench.mgr.m_pLmcPars)[0];
  live.nUseCorFile = 1;
  live.strCorFile = cor.c_str();

  bool board = true;
  b.vision.compare = -3;
  orv::sim::CameraDevice camera(7);
  std::vector<int> measured_counts;
  b.vision.calib_galv = [&](int n, std::vector<tagPOINTF>& out, int, int) {
    const auto lines = b.bench.mgr.Surface().LinesOfRun(b.bench.mgr.LastRun());
    const auto landed = orvcali::LandedCameraMarks(lines, n, true);
    if (static_cast<int>(landed.size()) != n) return 0;
    for (const auto& p : landed) {
      const orv::sim::Point2 read = camera.Read({p.x, p.y});
      out.push_back({static_cast<float>(read.x), static_cast<float>(read.y)});
    }
    measured_counts.push_back(n);
    return 1;
  };

  auto wizard = b.NewWizard();
  wizard->m_LmcPar.strCorFile = cor.c_str();
  wizard->m_LmcPar.nUseCorFile = 1;
  CCcdGalCal& form = wizard->m_dlgCcdGalvo;
  auto& op = b.op;
  auto stage_is = [&](int s) { return [&, s] { return form.m_nStep == s && !form.IsMarking(); }; };
  b.WaitOpened(*wizard);
  op.AnswerMessageBox(IDOK, L"标定板标定成功!")
      .Click(IDC_MARK_CCD_BUTTON)
      .Do([&] { ASSERT_EQ(form.m_nStep, 1); })
      .AnswerMessageBox(IDOK, L"请拿走标定板")
      .Click(IDC_MARK_CCD_BUTTON)
      .Do([&] {
        board = false;
        b.vision.compare = 0;
      })
      // Stage 1.
      .AnswerMessageBox(IDYES, L"是否清除当前的校正文件?")
      .AnswerMessageBox(IDYES, L"请确认振镜下面平放了标刻纸?")
      .AnswerMessageBox(IDOK, L"Calib Galv success!")
      .Click(IDC_MARK_CCD_BUTTON)
      .WaitUntil(stage_is(2), "stage 1 is measured and saved", 60000)
      .Do([&] {
        EXPECT_EQ(form.m_listPoints.GetItemCount(), 81);
        EXPECT_EQ(live.CalPar.Stacks[0].Points.size(), 9u);
      })
      // Stage 2.
      .AnswerMessageBox(IDYES, L"请确认振镜下面平放了标刻纸?")
      .AnswerMessageBox(IDOK, L"Calib Galv success!")
      .Click(IDC_MARK_CCD_BUTTON)
      .WaitUntil(stage_is(3), "stage 2 is measured and saved", 60000)
      // Stage 3: the wizard ends itself.
      .AnswerMessageBox(IDYES, L"请确认振镜下面平放了标刻纸?")
      .AnswerMessageBox(IDOK, L"Npoints Calib success!")
      .Click(IDC_MARK_CCD_BUTTON);
  EXPECT_EQ(wizard->DoModal(), IDCANCEL);
  EXPECT_FALSE(board);
  EXPECT_EQ(measured_counts, (std::vector<int>{9, 81}));
  ASSERT_NE(b.vision.Find("CalibNpoints"), nullptr);
  EXPECT_EQ(b.vision.Find("CalibNpoints")->args, (std::vector<int>{-40, 40, 40, 40, 80}));
  EXPECT_TRUE(wizard->m_bCalChanged);
  EXPECT_EQ(wizard->m_LmcPar.CalPar.order, 9);
  EXPECT_EQ(wizard->m_LmcPar.CalPar.Stacks[2].Points.size(), 81u);
  GalvoCalRecord saved;
  orv::ReadCorFile(b.bench.mgr.InstanceOfIni(cor.c_str(), 1, 0), saved);
  EXPECT_EQ(saved.order, 9);
  EXPECT_EQ(live.CalPar.order, 9);
  const tagLmcPar card = wizard->m_LmcPar;
  wizard.reset();

  // The verification figure through the new correction, with the verification dialog.
  auto dlg = b.bench.NewDialog();
  dlg->m_LmcPar = card;
  orvcali::FigureError error;
  op.Click(IDC_MARK_REGRESS)
      .WaitUntil([&] { return !dlg->IsMarking(); }, "the verification figure is marked", 60000)
      .Do([&] {
        const auto lines = b.bench.mgr.Surface().LinesOfRun(b.bench.mgr.LastRun());
        error = orvcali::VerificationCornerError(lines, 100.0, 5.0f, 80.0);
      })
      .Click(IDCANCEL);
  dlg->DoModal();
  std::printf(
      "CCD road, verification figure corners inside the 80 mm area: %d points, RMS %.2f um, "
      "max %.2f um (camera noise 3 um, no camera placement error)\n",
      error.points, error.rms_um, error.max_um);
  EXPECT_EQ(error.points, 32);
  EXPECT_LE(error.rms_um, 8.0);
  EXPECT_LE(error.max_um, 25.0);
}

// The verification figure's lines in the board's frame.
std::vector<orv::host::BurntLine> InBoardFrame(std::vector<orv::host::BurntLine> lines,
                                               const orv::sim::BoardPlacement& board) {
  for (auto& line : lines) {
    for (auto& p : line.points) {
      const orv::sim::Point2 q = board.ToBoard({p.x, p.y});
      p = {q.x, q.y};
    }
  }
  return lines;
}

struct RoadResult {
  orvcali::FigureError board, surface;
};

// The whole road with the camera of seed (its pose, lens, noise and the board's placement).
RoadResult CameraRoad(uint64_t seed) {
  CcdBench b;
  RADUvevez::SetInstance(nullptr);
  auto source = std::make_unique<orv::vision::SimFrameSource>(&b.bench.mgr.Surface(), seed);
  orv::vision::SimFrameSource* camera = source.get();
  orv::vision::OpenCvVision vision(std::move(source), b.Path(L"vision"));
  RADUvevez::SetInstance(&vision);

  const std::wstring cor = b.Path(L"field.cor");
  tagLmcPar& live = (*b.bench.mgr.m_pLmcPars)[0];
  live.nUseCorFile = 1;
  live.strCorFile = cor.c_str();
  auto wizard = b.NewWizard();
  wizard->m_LmcPar.strCorFile = cor.c_str();
  wizard->m_LmcPar.nUseCorFile = 1;
  CCcdGalCal& form = wizard->m_dlgCcdGalvo;
  auto& op = b.op;
  // Fresh paper for every stage, as the operator confirms it.
  auto fresh_paper = [&] { b.bench.mgr.Surface().Clear(); };
  auto stage_is = [&](int s) { return [&, s] { return form.m_nStep == s && !form.IsMarking(); }; };
  camera->PlaceBoard();
  b.WaitOpened(*wizard);
  op.AnswerMessageBox(IDOK, L"标定板标定成功!")
      .Click(IDC_MARK_CCD_BUTTON)
      .Do([&] { ASSERT_EQ(form.m_nStep, 1) << vision.LastError(); })
      .AnswerMessageBox(IDOK, L"请拿走标定板")
      .Click(IDC_MARK_CCD_BUTTON)
      .Do([&] {
        camera->RemoveBoard();
        fresh_paper();
      })
      .AnswerMessageBox(IDYES, L"是否清除当前的校正文件?")
      .AnswerMessageBox(IDYES, L"请确认振镜下面平放了标刻纸?")
      .AnswerMessageBox(IDOK, L"Calib Galv success!")
      .Click(IDC_MARK_CCD_BUTTON)
      .WaitUntil(stage_is(2), "stage 1 is measured and saved", 60000)
      .Do(fresh_paper)
      .AnswerMessageBox(IDYES, L"请确认振镜下面平放了标刻纸?")
      .AnswerMessageBox(IDOK, L"Calib Galv success!")
      .Click(IDC_MARK_CCD_BUTTON)
      .WaitUntil(stage_is(3), "stage 2 is measured and saved", 60000)
      .Do(fresh_paper)
      .AnswerMessageBox(IDYES, L"请确认振镜下面平放了标刻纸?")
      .AnswerMessageBox(IDOK, L"Npoints Calib success!")
      .Click(IDC_MARK_CCD_BUTTON);
  EXPECT_EQ(wizard->DoModal(), IDCANCEL);
  if (!vision.LastError().empty()) std::printf("vision: %s\n", vision.LastError().c_str());
  EXPECT_TRUE(wizard->m_bCalChanged);
  EXPECT_EQ(wizard->m_LmcPar.CalPar.Stacks[2].Points.size(), 81u);
  EXPECT_TRUE(vision.HasNpoints());
  const tagLmcPar card = wizard->m_LmcPar;
  wizard.reset();

  auto dlg = b.bench.NewDialog();
  dlg->m_LmcPar = card;
  orvcali::FigureError error, in_surface;
  op.Do(fresh_paper)
      .Click(IDC_MARK_REGRESS)
      .WaitUntil([&] { return !dlg->IsMarking(); }, "the verification figure is marked", 60000)
      .Do([&] {
        const auto lines = b.bench.mgr.Surface().LinesOfRun(b.bench.mgr.LastRun());
        error = orvcali::VerificationCornerError(InBoardFrame(lines, *camera->LastPlacement()),
                                                 100.0, 5.0f, 80.0);
        in_surface = orvcali::VerificationCornerError(lines, 100.0, 5.0f, 80.0);
      })
      .Click(IDCANCEL);
  dlg->DoModal();
  RADUvevez::SetInstance(&b.vision);
  return {error, in_surface};
}

// The camera sees no marks (the paper was taken away after the run): "Calib Galv fail!" with its
// cause, the stage stays at 1, and the correction file the stage cleared is back as it was (a
// ruler's correction the operator had), never a correction from guessed points.
TEST(CcdEndToEndTest, MarksTheCameraCannotSeeGiveTheFailurePath) {
  CcdBench b;
  RADUvevez::SetInstance(nullptr);
  auto source = std::make_unique<orv::vision::SimFrameSource>(&b.bench.mgr.Surface(), 1);
  orv::vision::SimFrameSource* camera = source.get();
  orv::vision::OpenCvVision vision(std::move(source), b.Path(L"vision"));
  RADUvevez::SetInstance(&vision);
  const std::wstring cor = b.Path(L"field.cor");
  GalvoCalRecord ruler;
  ruler.ValSize = 80;
  ruler.Stacks[2].order = 9;
  ruler.Stacks[2].Points = orv::ResetGrid(9, 80.0);
  ASSERT_TRUE(orv::WriteCorFile(b.bench.mgr.InstanceOfIni(cor.c_str(), 1, 0), ruler));
  const std::string before = b.bench.Get(cor);
  auto wizard = b.NewWizard();
  wizard->m_LmcPar.strCorFile = cor.c_str();
  CCcdGalCal& form = wizard->m_dlgCcdGalvo;
  camera->PlaceBoard();
  b.WaitOpened(*wizard);
  b.op.AnswerMessageBox(IDOK, L"标定板标定成功!")
      .Click(IDC_MARK_CCD_BUTTON)
      .Do([&] {
        ASSERT_EQ(form.m_nStep, 1) << vision.LastError();
        camera->RemoveBoard();
      })
      .AnswerMessageBox(IDYES, L"是否清除当前的校正文件?")
      .AnswerMessageBox(IDYES, L"请确认振镜下面平放了标刻纸?")
      .Click(IDC_MARK_CCD_BUTTON)
      .Do([&] {
        camera->SetPaper(false);
        EXPECT_NE(b.bench.Get(cor), before);  // cleared for the stage
        EXPECT_EQ(b.bench.Get(cor + L".bak"), before);
      })
      .AnswerMessageBox(IDOK, L"Calib Galv fail!\n")
      .WaitUntil([&] { return vision.LastError().size() > 0 && !form.IsMarking(); },
                 "the measurement fails", 60000)
      .WaitUntil([&] { return b.op.PendingAnswers() == 0; }, "the failure is shown", 20000)
      .Do([&] {
        EXPECT_EQ(form.m_nStep, 1);
        const std::wstring said = b.BoxTexts().back();
        EXPECT_NE(said.find(L"个未测到"), std::wstring::npos) << orv::ToUtf8(said);
        EXPECT_NE(said.find(orvcali_testing::VerificationBench::Lang(L"IDS_WIZARD_RESTORED").str()),
                  std::wstring::npos);
        EXPECT_EQ(b.bench.Get(cor), before);
      })
      .Click(IDCANCEL);
  wizard->DoModal();
  EXPECT_EQ(b.bench.Get(cor), before);
  EXPECT_FALSE(orv::Fs().FileExists(cor + L".bak"));
  EXPECT_FALSE(wizard->m_bCalChanged);
  RADUvevez::SetInstance(&b.vision);
}

// Camera seeds from ORV_VISION_SEEDS (as many as the vision tests run; 1 without it).
TEST(CcdEndToEndTest, WizardOnTheOpenCvServiceAndTheSimulatedCamera) {
  const char* setting = std::getenv("ORV_VISION_SEEDS");
  const int seeds = setting != nullptr && std::atoi(setting) > 0 ? std::atoi(setting) : 1;
  for (int seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE(testing::Message() << "camera seed " << seed);
    const RoadResult r = CameraRoad(static_cast<uint64_t>(seed));
    std::printf(
        "CCD road on the OpenCV service, camera seed %d, verification corners inside the "
        "80 mm area in the board's frame: %d points, RMS %.2f um, max %.2f um (surface "
        "frame: RMS %.2f um)\n",
        seed, r.board.points, r.board.rms_um, r.board.max_um, r.surface.rms_um);
    EXPECT_EQ(r.board.points, 32);
    EXPECT_LE(r.board.rms_um, 8.0);
    EXPECT_LE(r.board.max_um, 25.0);
  }
}

}  // namespace
