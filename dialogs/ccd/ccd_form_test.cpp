// The CCD galvo form: the point list, the cleared start of stage 1, SaveCOEF with a stack index,
// and the camera flow of timer 2 on success and failure, inside an open wizard.
#include <cmath>
#include <filesystem>
#include "calibration/cor_file.h"
#include "calibration/ini_file.h"
#include "calibration/measured_text.h"
#include "calibration/rigid_motion.h"
#include "dialogs/ccd/test_support.h"
#include "platform/files.h"
#include "platform/numconv.h"
#include "platform/paths.h"
#include "platform/testing/fault_fs.h"
#include "platform/testing/temp_folder.h"
#include "resources/resource_ids.h"

namespace {

using orvcali_testing::BannerOf;
using orvcali_testing::CcdBench;

// A wizard open on a card whose correction file is path, the form at stage `stage`; body runs
// on the dialog's thread with the form; then the wizard is closed.
void WithForm(CcdBench& b, const std::wstring& path, int stage,
              const std::function<void(CDlgCCDCal&, CCcdGalCal&)>& body) {
  auto wizard = b.NewWizard();
  wizard->m_LmcPar.strCorFile = path.c_str();
  b.WaitOpened(*wizard);
  b.op.Do([&] {
    wizard->m_dlgCcdGalvo.ShowStep(stage);
    body(*wizard, wizard->m_dlgCcdGalvo);
  });
  b.op.Do([&] {
    if (!wizard->IsEnded()) wizard->EndDialog(IDCANCEL);
  });
  wizard->DoModal();
}

void SetArea(CCcdGalCal& form, const wchar_t* area) {
  form.SetDlgItemText(IDC_CALIB_SIZE, area);
  ASSERT_TRUE(form.UpdateData(TRUE));
}

GalvoCalRecord ReadBack(CcdBench& b, const std::wstring& path) {
  GalvoCalRecord rec;
  orv::ReadCorFile(b.bench.mgr.InstanceOfIni(path.c_str(), 1, 0), rec);
  return rec;
}

double Cell(CCcdGalCal& form, int row, int col) {
  return orv::wtof(form.m_listPoints.GetItemText(row, col));
}

TEST(CcdFormTest, ResetGridDataRowsAndAreaRange) {
  CcdBench b;
  WithForm(b, L"", 1, [&](CDlgCCDCal&, CCcdGalCal& form) {
    SetArea(form, L"100");
    ASSERT_EQ(form.ResetGridData(0), 0);
    const double want[9][2] = {{-50, 50}, {0, 50},    {50, 50}, {-50, 0}, {0, 0},
                               {50, 0},   {-50, -50}, {0, -50}, {50, -50}};
    ASSERT_EQ(form.m_listPoints.GetItemCount(), 9);
    for (int k = 0; k < 9; ++k) {
      EXPECT_EQ(form.m_listPoints.GetItemText(k, 0), CString(std::to_wstring(k + 1).c_str()));
      EXPECT_EQ(Cell(form, k, 1), want[k][0]);
      EXPECT_EQ(Cell(form, k, 2), want[k][1]);
      EXPECT_EQ(Cell(form, k, 3), want[k][0]);
      EXPECT_EQ(Cell(form, k, 4), want[k][1]);
    }
    // The range check of the area itself (the field of 100 mm would refuse 160 on input).
    for (double area : {80.0, 160.0}) {
      form.m_LmcPar.CalPar.ValSize = area;
      EXPECT_EQ(form.ResetGridData(2), 0) << area;
      EXPECT_EQ(form.m_listPoints.GetItemCount(), 81);
    }
    b.op.AnswerMessageBox(IDOK, L"检定区域不在80~160内")
        .AnswerMessageBox(IDOK, L"检定区域不在80~160内");
    for (double area : {79.9, 160.1}) {
      form.m_LmcPar.CalPar.ValSize = area;
      EXPECT_EQ(form.ResetGridData(0), -1) << area;
      EXPECT_EQ(form.m_listPoints.GetItemCount(), 81);  // the list stays as it was
    }
    // A stack without points: no rows in ShowStackData, n^2 numbered empty rows in SetGridData.
    tagStack empty;
    empty.order = 3;
    form.SetGridData(empty);
    EXPECT_EQ(form.m_listPoints.GetItemCount(), 9);
    EXPECT_EQ(form.m_listPoints.GetItemText(8, 1), CString(L""));
    form.m_LmcPar.CalPar.Stacks[1].Points.clear();
    form.ShowStackData(1);
    EXPECT_EQ(form.m_listPoints.GetItemCount(), 0);
  });
}

// A record of 17 points per side selects an entry the box does not have: with a file named,
// SetData falls back to entry 0; without one the box stays without a selection.
// The marks the camera measures follow kOrders' slots; the 25 x 25 slot has none.
TEST(CcdFormTest, CameraMarksOfEachComboEntry) {
  const int expected[][2] = {{-1, 0},  {0, 9},    {1, 25},   {2, 81}, {3, 289},
                             {4, 1089}, {5, 4225}, {6, 0},    {7, 0}};
  for (const auto& [index, marks] : expected) {
    EXPECT_EQ(CameraMarksOfIndex(index), marks) << "entry " << index;
  }
}

TEST(CcdFormTest, OrderOutsideTheBoxSelectsNothingOrFallsBack) {
  for (bool with_file : {true, false}) {
    CcdBench b;
    auto wizard = b.NewWizard();
    wizard->m_LmcPar.CalPar.order = 17;
    wizard->m_LmcPar.strCorFile = with_file ? b.Path(L"field.cor").c_str() : L"";
    b.WaitOpened(*wizard);
    b.op.Do([&] {
          EXPECT_EQ(wizard->m_dlgCcdGalvo.m_cmbPointCount.GetCurSel(), with_file ? 0 : -1);
        })
        .Click(IDCANCEL);
    wizard->DoModal();
  }
}

TEST(CcdFormTest, ClearCorrectionFileReturnCodes) {
  // Area 100: stack 2 holds the 9 x 9 nominal grid, stack 0 the 3 x 3 one, measured = nominal.
  {
    CcdBench b;
    const std::wstring path = b.Path(L"field.cor");
    orv::Fs().WriteFileAtomic(path, "old contents\n");
    GalvoCalRecord rec;
    WithForm(b, path, 1, [&](CDlgCCDCal&, CCcdGalCal& form) {
      SetArea(form, L"100");
      EXPECT_EQ(form.ClearCorrectionFile(), 0);
      EXPECT_EQ(form.m_listPoints.GetItemCount(), 9);
      EXPECT_EQ(Cell(form, 0, 1), -50.0);
      EXPECT_TRUE(form.m_bCalChanged);
      rec = ReadBack(b, path);
      EXPECT_EQ(b.bench.Get(path + L".bak"), "old contents\n");
      EXPECT_EQ(b.bench.mgr.InstanceOfIni(L"config/KmtCAD.cfg", 0, 0)
                    .GetString(L"default", L"COR_FILENAME", L""),
                CString(path.c_str()));
    });
    EXPECT_TRUE(b.BoxTexts().empty());
    // Closed before the stage stored its correction: the old file is back, its copy gone.
    EXPECT_EQ(b.bench.Get(path), "old contents\n");
    EXPECT_FALSE(orv::Fs().FileExists(path + L".bak"));
    ASSERT_EQ(rec.Stacks[2].Points.size(), 81u);
    ASSERT_EQ(rec.Stacks[0].Points.size(), 9u);
    EXPECT_EQ(rec.Stacks[2].Points[0].xNominal, -50.0);
    EXPECT_EQ(rec.Stacks[2].Points[0].yNominal, 50.0);
    EXPECT_EQ(rec.Stacks[2].Points[1].xNominal, -37.5);
    EXPECT_EQ(rec.Stacks[2].Points[80].xNominal, 50.0);
    EXPECT_EQ(rec.Stacks[2].Points[80].yNominal, -50.0);
    EXPECT_EQ(rec.Stacks[0].Points[1].xNominal, 0.0);
    EXPECT_EQ(rec.Stacks[0].Points[2].xNominal, 50.0);
    for (const tagCalPoint& p : rec.Stacks[2].Points) {
      EXPECT_EQ(p.xMeasured, p.xNominal);
      EXPECT_EQ(p.yMeasured, p.yNominal);
    }
    EXPECT_EQ(rec.order, 3);
    // The configuration names what it named before the clear.
    CIniFile& cfg = b.bench.mgr.InstanceOfIni(L"config/KmtCAD.cfg", 0, 0);
    EXPECT_EQ(cfg.GetString(L"default", L"COR_FILENAME", L""), CString(L""));
  }
  // Area 70: the message once, -1, the file already emptied.
  {
    CcdBench b;
    const std::wstring path = b.Path(L"field.cor");
    orv::Fs().WriteFileAtomic(path, "old contents\n");
    b.op.AnswerMessageBox(IDOK, L"检定区域不在80~160内");
    WithForm(b, path, 1, [&](CDlgCCDCal&, CCcdGalCal& form) {
      SetArea(form, L"70");
      EXPECT_EQ(form.ClearCorrectionFile(), -1);
      EXPECT_EQ(b.bench.Get(path), "");
      EXPECT_TRUE(form.RestoreCorrection());  // as the wizard does after a refused clear
      EXPECT_FALSE(form.m_bCalChanged);
    });
    EXPECT_EQ(b.BoxTexts().size(), 1u);
    EXPECT_EQ(b.bench.Get(path), "old contents\n");
  }
  // A folder that does not exist: SaveCalibration with 2 gives -1, so -2.
  {
    CcdBench b;
    const std::wstring folder = b.Path(L"gone");
    const std::wstring path = folder + L"/field.cor";
    b.op.AnswerMessageBox(IDOK, L"校正文件文件路径:" + folder + L"不存在!");
    WithForm(b, path, 1, [&](CDlgCCDCal&, CCcdGalCal& form) {
      SetArea(form, L"100");
      EXPECT_EQ(form.ClearCorrectionFile(), -2);
      EXPECT_FALSE(form.m_bCalChanged);
    });
    EXPECT_EQ(b.BoxTexts().size(), 1u);
    EXPECT_FALSE(orv::Fs().FolderExists(folder));
  }
  // A file larger than any correction file cannot be kept to put back: it is neither read whole
  // nor cleared, and the box names it with why.
  {
    CcdBench b;
    const std::wstring path = b.Path(L"field.cor");
    orv::Fs().WriteFileAtomic(path, "old contents\n");
    std::filesystem::resize_file(orv::testing::SystemPath(path), orv::kMaxTextFileBytes + 1);
    b.op.AnswerMessageBox(IDOK, L"field.cor: 大于 16 MB");
    WithForm(b, path, 1, [&](CDlgCCDCal&, CCcdGalCal& form) {
      SetArea(form, L"100");
      EXPECT_EQ(form.ClearCorrectionFile(), -2);
      EXPECT_FALSE(form.m_bCalChanged);
    });
    EXPECT_EQ(b.BoxTexts().size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(orv::testing::SystemPath(path)), orv::kMaxTextFileBytes + 1);
    EXPECT_FALSE(orv::Fs().FileExists(path + L".bak"));
  }
}

TEST(CcdFormTest, SaveCoefWithAStackIndex) {
  CcdBench b;
  const std::wstring path = b.Path(L"field.cor");
  WithForm(b, path, 1, [&](CDlgCCDCal&, CCcdGalCal& form) {
    GalvoCalRecord& rec = form.m_LmcPar.CalPar;
    SetArea(form, L"80");
    // A first measured X of zero is refused before anything is written.
    form.ResetGridData(0);
    form.m_listPoints.SetItemText(0, 3, L"0.0000");
    b.op.AnswerMessageBox(IDOK, L"数据无效，请检查并更正!");
    EXPECT_FALSE(form.SaveCOEF(path.c_str(), 0));
    EXPECT_FALSE(orv::Fs().FileExists(path));
    EXPECT_FALSE(form.m_bCalChanged);

    // Stack 2 leaves stack 0's scale lines alone.
    rec.Stacks[0].XT.clear();
    form.ResetGridData(2);
    ASSERT_TRUE(form.SaveCOEF(path.c_str(), 2));
    EXPECT_TRUE(form.m_bCalChanged);
    EXPECT_TRUE(rec.Stacks[0].XT.empty());
    EXPECT_EQ(rec.Stacks[2].Points.size(), 81u);
    EXPECT_EQ(rec.order, 9);
    // Stack 0 extends its six scale-line vectors to the line count.
    form.ResetGridData(0);
    ASSERT_TRUE(form.SaveCOEF(path.c_str(), 0));
    const tagStack& s0 = rec.Stacks[0];
    EXPECT_EQ(s0.LineCount, 21);
    for (const auto* v : {&s0.XT, &s0.YT, &s0.XA, &s0.YA, &s0.XR, &s0.YR}) {
      EXPECT_EQ(v->size(), 21u);
    }
    EXPECT_EQ(s0.XR[20], 1.0);
    EXPECT_EQ(rec.order, 3);
    EXPECT_EQ(rec.Stacks[2].Points.size(), 81u);
  });
  const GalvoCalRecord rec = ReadBack(b, path);
  EXPECT_EQ(rec.Stacks[0].Points.size(), 9u);
  EXPECT_EQ(rec.Stacks[2].Points.size(), 81u);
  // SaveCOEF shows no "保存成功" and records no configuration key.
  EXPECT_EQ(b.BoxTexts().size(), 1u);
}

// The camera's answer: the list's nominal points moved by (dx, dy), or a scripted failure.
std::function<int(int, std::vector<tagPOINTF>&, int, int)> Measures(double area, double dx,
                                                                    double dy, int give = -1) {
  return [=](int n, std::vector<tagPOINTF>& out, int, int) {
    const int side = n == 81 ? 9 : 3;
    for (const tagCalPoint& p : orv::ResetGrid(side, area)) {
      out.push_back({static_cast<float>(p.xNominal + dx), static_cast<float>(p.yNominal + dy)});
    }
    if (give >= 0) out.resize(give);
    return 1;
  };
}

// Where the galvo's axes lie in the board's frame, from the marks: the board (-0.40,
// +0.36) mm and -1.93 mrad off, recovered from nine marks, and said in the success message.
TEST(CcdFormTest, TheBoardsPlacementFromTheMeasuredMarks) {
  const double turn = -1.93e-3, dx = -0.40, dy = 0.36;
  std::vector<orv::PlanePoint> nominal, measured;
  for (const tagCalPoint& p : orv::ResetGrid(3, 80.0)) {
    nominal.push_back({p.xNominal, p.yNominal});
    measured.push_back({std::cos(turn) * p.xNominal - std::sin(turn) * p.yNominal + dx,
                        std::sin(turn) * p.xNominal + std::cos(turn) * p.yNominal + dy});
  }
  const orv::RigidMotion placed = orv::FitRigidMotion(nominal, measured);
  EXPECT_NEAR(placed.dx_mm, dx, 1e-9);
  EXPECT_NEAR(placed.dy_mm, dy, 1e-9);
  EXPECT_NEAR(placed.turn_rad, turn, 1e-12);
  const orv::PlanePoint back = placed.Undo(measured[2]);
  EXPECT_NEAR(back.x, nominal[2].x, 1e-9);
  EXPECT_NEAR(back.y, nominal[2].y, 1e-9);
  EXPECT_EQ(orv::FitRigidMotion({}, {}).dx_mm, 0.0);
}

TEST(CcdFormTest, TimerTwoMeasuresSavesAndAdvances) {
  CcdBench b;
  const std::wstring path = b.Path(L"field.cor");
  b.vision.calib_galv = Measures(80.9, 0.012, -0.021);
  b.op.AnswerMessageBox(IDOK, L"Calib Galv success!\n校正在标定板坐标系中：振镜中心位于标定板上 (0.012, -0.021) mm，振镜 X 轴相对标定板转 0.00 mrad。");
  WithForm(b, path, 1, [&](CDlgCCDCal& wizard, CCcdGalCal& form) {
    SetArea(form, L"80.9");
    form.ResetGridData(0);
    form.OnTimer(CCcdGalCal::kMeasureTimer);
    EXPECT_EQ(form.m_nStep, 2);
    EXPECT_EQ(form.m_cmbPointCount.GetCurSel(), 2);
    EXPECT_EQ(BannerOf(wizard), 18031u);
    EXPECT_TRUE(form.m_bCalChanged);
  });
  const auto* call = b.vision.Find("CalibGalv");
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->args, (std::vector<int>{9, 40, 40}));
  const GalvoCalRecord rec = ReadBack(b, path);
  ASSERT_EQ(rec.Stacks[0].Points.size(), 9u);
  EXPECT_NEAR(rec.Stacks[0].Points[0].xMeasured, -40.438, 1e-6);
  EXPECT_EQ(rec.order, 3);
}

// Points the engine refuses to fit (every mark reported at one place): the failure message, the
// file keeps what it held, no change is reported to the host; the stage moves on as after any
// failed save.
TEST(CcdFormTest, RefusedFitAfterAMeasurementWritesNothing) {
  CcdBench b;
  const std::wstring path = b.Path(L"field.cor");
  orv::Fs().WriteFileAtomic(path, "kept\n");
  b.vision.calib_galv = [](int n, std::vector<tagPOINTF>& out, int, int) {
    out.assign(n, tagPOINTF{5.0f, 5.0f});
    return 1;
  };
  b.op.AnswerMessageBox(IDOK, L"Calib Galv success!")
      .AnswerMessageBox(IDOK, b.bench.Lang(L"ID_MSG_SAVE_CAL_PARAM_FAILURE").str());
  WithForm(b, path, 1, [&](CDlgCCDCal&, CCcdGalCal& form) {
    SetArea(form, L"80");
    form.ResetGridData(0);
    form.OnTimer(CCcdGalCal::kMeasureTimer);
    EXPECT_FALSE(form.m_bCalChanged);
    EXPECT_EQ(form.m_nStep, 2);
  });
  EXPECT_EQ(b.BoxTexts().size(), 2u);
  EXPECT_EQ(b.bench.Get(path), "kept\n");
}

// The camera's save onto a full disk: the failure message names the file and the system's
// words for why; no file is left.
TEST(CcdFormTest, AFailedWriteAfterAMeasurementNamesItsCause) {
  CcdBench b;
  const std::wstring path = b.Path(L"field.cor");
  b.vision.calib_galv = Measures(80, 0.012, -0.021);
  const std::wstring failure = b.bench.Lang(L"ID_MSG_SAVE_CAL_PARAM_FAILURE").str() + L"\n" +
                               path + L": No space left on device";
  b.op.AnswerMessageBox(IDOK, L"Calib Galv success!").AnswerMessageBox(IDOK, failure);
  orv::testing::FaultyFileSystem faulty;
  WithForm(b, path, 1, [&](CDlgCCDCal&, CCcdGalCal& form) {
    SetArea(form, L"80");
    form.ResetGridData(0);
    orv::testing::ScopedFileSystem use(&faulty);
    faulty.FailWritesAfterBytes(0);
    form.OnTimer(CCcdGalCal::kMeasureTimer);
    EXPECT_FALSE(form.m_bCalChanged);
  });
  ASSERT_EQ(b.BoxTexts().size(), 2u);
  EXPECT_EQ(b.BoxTexts()[1], failure);
  EXPECT_EQ(b.bench.Get(path), "<missing>");
}

// The correction file is saved but the configuration cannot be written: said so, with the
// system's words, never as a plain success; the file is there and the configuration as it was.
TEST(CcdFormTest, AConfigurationThatCannotBeWrittenIsSaid) {
  CcdBench b;
  const std::wstring path = b.Path(L"field.cor");
  b.vision.calib_galv = Measures(80, 0.012, -0.021);
  const std::wstring warning =
      L"校正文件已保存, 但配置文件 (config/KmtCAD.cfg) 未能记录它, 主机启动时不会按它打标: "
      L"Permission denied";
  b.op.AnswerMessageBox(IDOK, L"Calib Galv success!").AnswerMessageBox(IDOK, warning);
  // An existing configuration: its store is cached and saves through the file system (the direct
  // mode on Windows is the system's profile functions, which no test file system sees).
  const std::wstring config = orv::DataFolder() + L"config/KmtCAD.cfg";
  ASSERT_TRUE(orv::Fs().CreateFolderPath(orv::FolderOf(config)));
  ASSERT_TRUE(orv::Fs().WriteFileAtomic(
      config, "[FileBegin]\r\n[SYSPAR]\r\nILOGLEVEL=2\r\n[FileEnd]\r\n"));
  orv::testing::FaultyFileSystem faulty;
  WithForm(b, path, 1, [&](CDlgCCDCal&, CCcdGalCal& form) {
    SetArea(form, L"80");
    form.ResetGridData(0);
    orv::testing::ScopedFileSystem use(&faulty);
    faulty.FailWritesTo(L"KmtCAD.cfg");
    form.OnTimer(CCcdGalCal::kMeasureTimer);
    EXPECT_TRUE(form.m_bCalChanged);
  });
  ASSERT_EQ(b.BoxTexts().size(), 2u);
  EXPECT_EQ(b.BoxTexts()[1], warning);
  EXPECT_EQ(ReadBack(b, path).Stacks[0].Points.size(), 9u);
  EXPECT_TRUE(b.bench.mgr.InstanceOfIni(L"config/KmtCAD.cfg", 1, 0)
                  .GetString(L"default", L"COR_FILENAME", L"")
                  .IsEmpty());
}

TEST(CcdFormTest, TimerTwoFailureKeepsTheStageAndTheList) {
  struct Case {
    const char* what;
    std::function<int(int, std::vector<tagPOINTF>&, int, int)> answer;
  } const cases[] = {
      {"nothing measured", nullptr},
      {"fewer marks than asked", Measures(80, 0.01, 0.01, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CcdBench b;
    const std::wstring path = b.Path(L"field.cor");
    b.vision.calib_galv = c.answer;
    b.op.AnswerMessageBox(IDOK, L"Calib Galv fail!");
    WithForm(b, path, 1, [&](CDlgCCDCal& wizard, CCcdGalCal& form) {
      SetArea(form, L"80");
      form.ResetGridData(0);
      form.OnTimer(CCcdGalCal::kMeasureTimer);
      EXPECT_EQ(form.m_nStep, 1);
      EXPECT_EQ(BannerOf(wizard), 18030u);
      EXPECT_EQ(form.m_listPoints.GetItemText(0, 3), CString(L"-40.0000"));
    });
    EXPECT_EQ(b.BoxTexts().size(), 1u);
    EXPECT_FALSE(orv::Fs().FileExists(path));
  }
}

TEST(CcdFormTest, TimerTwoAtStageThreeRunsTheNPointCalibration) {
  for (int result : {0, 1}) {
    CcdBench b;
    b.vision.npoints = result;
    b.op.AnswerMessageBox(IDOK, result ? L"Npoints Calib success!" : L"Npoints Calib fail!");
    bool ended = false;
    WithForm(b, L"", 3, [&](CDlgCCDCal& wizard, CCcdGalCal& form) {
      SetArea(form, L"80.9");
      form.m_bCalChanged = true;
      form.OnTimer(CCcdGalCal::kMeasureTimer);
      ended = wizard.IsEnded();
      EXPECT_EQ(form.m_nStep, 3);
    });
    EXPECT_EQ(ended, result != 0);
    const auto* call = b.vision.Find("CalibNpoints");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->args, (std::vector<int>{-40, 40, 40, 40, 80}));
  }
}

}  // namespace
