// The main road on the simulated laser, through the dialog's own handlers as an operator works:
// new file, 9 x 9, reset, mark the correction points, measure them into a file, import, save,
// mark the verification figure through the new correction and measure its error; then a second
// round with the same file, which must not be worse.
#include <cstdio>

#include "calibration/cor_file.h"
#include "calibration/ini_file.h"
#include "dialogs/verification/sim_bench.h"
#include "dialogs/verification/test_support.h"
#include "resources/resource_ids.h"

namespace {

using orvcali_testing::VerificationBench;

TEST(VerificationEndToEndTest, TwoRoundsOfNineByNineOnTheSimulatedLaser) {
  VerificationBench bench;
  const std::wstring cor = bench.Path(L"field.cor");
  const std::wstring measured = bench.Path(L"measured.txt");
  // The host's first card marks through the file the dialog saves.
  tagLmcPar& live = (*bench.mgr.m_pLmcPars)[0];
  live.nUseCorFile = 1;
  live.strCorFile = cor.c_str();
  auto dlg = bench.NewDialog();
  dlg->m_LmcPar.nUseCorFile = 0;
  dlg->m_LmcPar.strCorFile = L"";

  orv::sim::MeasuringDevice device(1);
  orvcali::FigureError errors[2];
  auto& op = bench.op;

  auto idle = [&] {
    return !dlg->IsMarking() && dlg->GetDlgItem(IDC_MARK_MCAL)->IsWindowEnabled();
  };
  auto round = [&](int r) {
    op.Click(IDC_MARK_MCAL)
        .WaitUntil(idle, "the correction points are marked", 60000)
        .Do([&] {
          const auto lines = bench.mgr.Surface().LinesOfRun(bench.mgr.LastRun());
          const auto landed = orvcali::LandedCorrectionPoints(lines, 9);
          ASSERT_EQ(landed.size(), 81u);
          bench.Put(measured, orvcali::MeasuredValueFile(landed, device));
        })
        .ChooseFile(measured)
        .AnswerMessageBox(IDOK, L"导入成功")
        .Click(IDC_BUTTON_LOAD_DATA);
    if (r == 1) op.AnswerMessageBox(IDYES, L"覆盖原有9x9数据?");
    op.AnswerMessageBox(IDOK, L"保存成功")
        .Click(IDC_SAVE)
        .Do([&, r] {
          ASSERT_EQ(dlg->LastFit().size(), 81u);
          EXPECT_FALSE(dlg->LastFitLine().IsEmpty());
          EXPECT_EQ(dlg->m_Grid.GetColumnCount(), 6);
        })
        .Click(IDC_MARK_REGRESS)
        .WaitUntil(idle, "the verification figure is marked", 60000)
        .Do([&, r] {
          const auto lines = bench.mgr.Surface().LinesOfRun(bench.mgr.LastRun());
          errors[r] = orvcali::VerificationCornerError(lines, 100.0, 5.0f, 80.0);
        });
  };

  op.ChooseFile(cor).Click(IDC_LOAD_NEWFILE).Select(IDC_CMB_PNTCOUNT, 2);
  op.AnswerMessageBox(IDYES).Click(IDC_RESET);
  orvcali::FigureError before;
  op.Click(IDC_MARK_REGRESS)
      .WaitUntil(idle, "the verification figure is marked without a correction", 60000)
      .Do([&] {
        const auto lines = bench.mgr.Surface().LinesOfRun(bench.mgr.LastRun());
        before = orvcali::VerificationCornerError(lines, 100.0, 5.0f, 80.0);
      });
  round(0);
  round(1);
  op.Click(IDCANCEL);
  EXPECT_EQ(dlg->DoModal(), IDCANCEL);

  std::printf("uncorrected: %d points, RMS %.2f um, max %.2f um\n", before.points, before.rms_um,
              before.max_um);
  EXPECT_GT(before.rms_um, 100.0);
  for (int r = 0; r < 2; ++r) {
    std::printf(
        "round %d: verification figure corners inside the area: %d points, RMS %.2f um, "
        "max %.2f um\n",
        r + 1, errors[r].points, errors[r].rms_um, errors[r].max_um);
    EXPECT_EQ(errors[r].points, 32);
    EXPECT_LE(errors[r].rms_um, 8.0) << "round " << r + 1;
    EXPECT_LE(errors[r].max_um, 25.0) << "round " << r + 1;
  }
  EXPECT_LE(errors[1].rms_um, errors[0].rms_um * 1.05);

  // The file, the configuration key and the host's live card.
  CIniFile& cfg = bench.mgr.InstanceOfIni(L"config/KmtCAD.cfg", 0, 0);
  EXPECT_EQ(cfg.GetString(L"default", L"COR_FILENAME", L""), CString(cor));
  GalvoCalRecord saved;
  orv::ReadCorFile(bench.mgr.InstanceOfIni(cor.c_str(), 1, 0), saved);
  EXPECT_EQ(saved.order, 9);
  EXPECT_EQ(saved.Stacks[2].Points.size(), 81u);
  EXPECT_EQ(live.CalPar.Stacks[2].Points.size(), 81u);
  EXPECT_EQ(live.CalPar.order, 9);
}

}  // namespace
