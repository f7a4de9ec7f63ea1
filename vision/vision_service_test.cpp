// The vision service on the simulated camera: the camera calibration road, mark measurement and
// the N-point transform against the simulation's truth (in the board's frame), the picture modes
// and the live picture, and every bad input failing cleanly.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>
#include <regex>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "framework/window_state.h"
#include "platform/files.h"
#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"
#include "sim/realism.h"
#include "simhost/sim_mark_mgr.h"
#include "simhost/work_surface.h"
#include "vision/opencv_vision.h"
#include "vision/sim/sim_frame_source.h"
#include "vision/sim/vision_test_scene.h"

namespace {

namespace vt = orv::vision::testing;
using orv::sim::Point2;
using orv::vision::OpenCvVision;
using orv::vision::SimFrameSource;

void Burn(orv::host::WorkSurface* surface, const std::vector<orv::sim::InkLine>& lines) {
  for (const orv::sim::InkLine& line : lines) {
    std::vector<orv::host::PointMm> pts;
    for (Point2 p : line) pts.push_back({p.x, p.y});
    surface->Burn(1, std::move(pts));
  }
}

class VisionService : public ::testing::Test {
 public:
  // One board calibration for the suite (it takes a second): the stored file is copied into
  // each test's folder.
  static void SetUpTestSuite() {
    orv::testing::TempFolder folder;
    orv::host::WorkSurface surface;
    auto source = std::make_unique<SimFrameSource>(&surface, 1);
    SimFrameSource* src = source.get();
    OpenCvVision service(std::move(source), folder.path());
    src->PlaceBoard();
    placement_ = new orv::sim::BoardPlacement(*src->LastPlacement());
    ASSERT_EQ(service.CalibCCD(), 1) << service.LastError();
    calibration_ = new std::string(orv::testing::ReadBytes(folder.File(L"camera.yml")));
  }
  static void TearDownTestSuite() {
    delete placement_;
    delete calibration_;
  }

  void SetUp() override { Make(); }

  void Make() {
    service_.reset();
    auto source = std::make_unique<SimFrameSource>(&surface_, 1);
    source_ = source.get();
    service_ = std::make_unique<OpenCvVision>(std::move(source), folder_.path());
  }
  void InstallCalibration() {
    orv::testing::WriteBytes(folder_.File(L"camera.yml"), *calibration_);
    service_->ReInitVision();
  }
  // The service again on realistic pictures (sim/realism.h), with the suite's calibration.
  void MakeRealistic(unsigned effects) {
    service_.reset();
    auto source = std::make_unique<SimFrameSource>(&surface_, 1, effects);
    source_ = source.get();
    service_ = std::make_unique<OpenCvVision>(std::move(source), folder_.path());
    InstallCalibration();
  }
  // The marks land through the head; truth in the board's frame.
  void MarkGrid(int n, double half, const orv::sim::ScanHead& head) {
    Burn(&surface_, vt::Land(vt::CrossFigure(vt::Grid(n, half), 2 * half, 4), head));
  }
  Point2 TruthInBoard(const orv::sim::ScanHead& head, Point2 command) const {
    return placement_->ToBoard(head.Landed(command.x, command.y));
  }

  static orv::sim::BoardPlacement* placement_;
  static std::string* calibration_;
  orv::testing::TempFolder folder_;
  orv::host::WorkSurface surface_;
  SimFrameSource* source_ = nullptr;
  std::unique_ptr<OpenCvVision> service_;
};

orv::sim::BoardPlacement* VisionService::placement_ = nullptr;
std::string* VisionService::calibration_ = nullptr;

TEST_F(VisionService, CameraCalibrationRoad) {
  EXPECT_EQ(service_->CompareLibrate(), -1);  // nothing stored yet
  EXPECT_EQ(service_->CalibCCD(), 0);         // no board under the camera: said so
  EXPECT_EQ(service_->GetLastFailure().key, L"IDS_VISION_NO_BOARD");
  source_->PlaceBoard();
  ASSERT_TRUE(service_->SaveCailCCDBmp(0));
  std::unique_ptr<VisionBitmap> picture(service_->GetCailCCDBmp(0));
  ASSERT_NE(picture, nullptr);
  float w = 0, h = 0;
  service_->GetBmpWH(w, h);
  EXPECT_EQ(picture->width, 2592);
  EXPECT_EQ(picture->height, 1944);
  EXPECT_EQ(w, 2592.0f);
  EXPECT_EQ(h, 1944.0f);
  EXPECT_EQ(service_->GetCailCCDBmp(1), nullptr);  // nothing stored under 1

  service_->SetCalibSpace(5.0f);
  service_->SaveParam();
  ASSERT_EQ(service_->CalibCCD(), 1) << service_->LastError();
  EXPECT_LE(service_->Calibration()->rms_px, 0.15);
  EXPECT_EQ(service_->CompareLibrate(), -3);  // the board still lies under the galvo
  source_->RemoveBoard();
  EXPECT_EQ(service_->CompareLibrate(), 0);

  // A new service on the same folder finds the calibration and the spacing.
  service_->SetCalibSpace(7.0f);  // not saved
  Make();
  EXPECT_EQ(service_->CompareLibrate(), 0);
  EXPECT_FLOAT_EQ(service_->GetCalibSpace(), 5.0f);
}

TEST_F(VisionService, MeasuresMarksInTheBoardsFrame) {
  InstallCalibration();
  const orv::sim::ScanHead head(100.0, 1);
  MarkGrid(9, 40, head);
  EXPECT_EQ(service_->CompareLibrate(), 0);  // marks are no board
  std::vector<tagPOINTF> points;
  EXPECT_EQ(service_->GetMeasureNoise(), 0.0f);  // nothing measured yet
  ASSERT_EQ(service_->CalibGalv(81, points, 40, 40), 1) << service_->LastError();
  ASSERT_EQ(points.size(), 81u);
  // The spread the marks show, in mm per axis: at least the floor, of the size of the error.
  EXPECT_GE(service_->GetMeasureNoise(), OpenCvVision::kMinMeasureNoise);
  EXPECT_LE(service_->GetMeasureNoise(), 0.003f);
  const std::vector<Point2> nominal = vt::Grid(9, 40);
  double sum = 0, worst = 0;
  for (size_t k = 0; k < nominal.size(); ++k) {
    const Point2 t = TruthInBoard(head, nominal[k]);
    const double e = std::hypot(points[k].x - t.x, points[k].y - t.y);
    sum += e * e;
    worst = std::max(worst, e);
  }
  EXPECT_LE(1000 * std::sqrt(sum / 81), 5.0);
  EXPECT_LE(1000 * worst, 15.0);
}

TEST_F(VisionService, PickedPointIsMarkedWhereItWasPicked) {
  InstallCalibration();
  // The galvo's corrected frame sits slightly turned and shifted against the board's.
  auto land = [](Point2 c) {
    const double t = 0.002;
    return Point2{c.x * std::cos(t) - c.y * std::sin(t) + 0.05,
                  c.x * std::sin(t) + c.y * std::cos(t) - 0.03};
  };
  Burn(&surface_, vt::Land(vt::CrossFigure(vt::Grid(3, 40), 80, 4), land));
  ASSERT_EQ(service_->CalibNpoints(-40, 40, 40, 40, 80), 1) << service_->LastError();
  EXPECT_TRUE(service_->HasNpoints());
  double sum = 0;
  int n = 0;
  for (double y = -40; y <= 40; y += 10) {
    for (double x = -40; x <= 40; x += 10, ++n) {
      // The operator picks the pixel that sees board point (x, y).
      const Point2 px = source_->Camera().Project(placement_->ToSurface({x, y}));
      double cx = 0, cy = 0;
      ASSERT_TRUE(service_->PixelToCommand(px.x, px.y, &cx, &cy));
      const Point2 landed = placement_->ToBoard(land({cx, cy}));
      sum += (landed.x - x) * (landed.x - x) + (landed.y - y) * (landed.y - y);
    }
  }
  EXPECT_LE(1000 * std::sqrt(sum / n), 20.0);

  // Kept across a restart, forgotten when cleared.
  Make();
  EXPECT_TRUE(service_->HasNpoints());
  EXPECT_NE(service_->ClearCalibNpoints(), 0);
  EXPECT_FALSE(service_->HasNpoints());
  EXPECT_FALSE(orv::Fs().FileExists(folder_.File(L"npoints.yml")));
}

TEST_F(VisionService, PictureModesAndLivePicture) {
  bool del = false;
  std::unique_ptr<VisionBitmap> frame(service_->GetWorkerBmp(del));
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(del);
  EXPECT_LE(frame->width, OpenCvVision::kPreviewWidth);
  EXPECT_NEAR(static_cast<double>(frame->width) / frame->height, 2592.0 / 1944.0, 0.01);
  EXPECT_TRUE(service_->UnInitJPG());
  del = true;
  EXPECT_EQ(service_->GetWorkerBmp(del), nullptr);  // no picture while switching
  EXPECT_FALSE(del);
  EXPECT_TRUE(service_->InitBMP(nullptr));
  frame.reset(service_->GetWorkerBmp(del));
  EXPECT_NE(frame, nullptr);
  EXPECT_TRUE(service_->UnInitBMP());
  EXPECT_TRUE(service_->InitJPG(nullptr));
  EXPECT_TRUE(service_->GetEnableCCD());
  EXPECT_FLOAT_EQ(service_->GetCCDCrossSize(), 4.0f);
}

TEST_F(VisionService, MeasuresMarksTheMarkingManagerBurnt) {
  // The marks as the host's marking manager burns them (moving straight in galvo units).
  CSimMarkMgr mgr;
  mgr.AddDefaultCards();
  mgr.SetTimeFactor(1e6);
  orv::testing::WriteBytes(folder_.File(L"camera.yml"), *calibration_);
  OpenCvVision vision(std::make_unique<SimFrameSource>(&mgr.Surface(), 1), folder_.path());
  std::vector<tagPathData> paths;
  for (const auto& line : vt::CrossFigure(vt::Grid(9, 40), 80, 4)) {
    std::vector<tagPOINTF> pts;
    for (Point2 p : line) pts.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    paths.push_back(Polyline(std::move(pts)));
  }
  tagLmcPar card = (*mgr.m_pLmcPars)[0];
  tagMarkCtlData ctl;
  wchar_t device[] = L"0";
  ASSERT_TRUE(mgr.MarkPathsSDK(device, paths, &ctl, card, nullptr));
  std::vector<tagPOINTF> points;
  ASSERT_EQ(vision.CalibGalv(81, points, 40, 40), 1) << vision.LastError();
  const std::vector<Point2> nominal = vt::Grid(9, 40);
  double sum = 0;
  for (size_t k = 0; k < nominal.size(); ++k) {
    const Point2 t = TruthInBoard(mgr.HeadOf(0), nominal[k]);
    sum += std::pow(points[k].x - t.x, 2) + std::pow(points[k].y - t.y, 2);
  }
  EXPECT_LE(1000 * std::sqrt(sum / 81), 5.0);
}

// Pictures of marks as a real sheet shows them (every realistic effect: width, ragged edges, a
// rim, gaps, fibres, dust and a smudge, uneven light, defocus, JPEG): the centres within about a
// tenth of a pixel RMS and a third of one at worst (the table over many seeds is vision/sim/README.md's:
// the three lines of an arm burnt unevenly pull its centre by up to 0.1 px), and a mark that is
// missing (its rings left: rings are no mark) or doubled fails the whole measurement, naming the
// mark. The board calibration of the ideal pictures serves: the camera's geometry is the seed's
// either way.
TEST_F(VisionService, RealisticMarksAreMeasuredAndAMissingOrDoubledOneIsNamed) {
  MakeRealistic(orv::sim::kAllEffects);
  const orv::sim::ScanHead head(100.0, 2);
  const std::vector<Point2> nominal = vt::Grid(5, 40);  // 25 marks: drawn sooner than 81
  const auto figure = vt::CrossFigure(nominal, 80, 4);  // per mark 6 lines and its rings
  auto burn_without = [&](size_t missing, std::optional<size_t> doubled) {
    std::vector<std::vector<Point2>> lines;
    for (size_t k = 0; k < figure.size(); ++k) {
      const size_t mark = k / 7;
      if (mark == missing && k % 7 != 6) continue;
      lines.push_back(figure[k]);
      if (doubled && mark == *doubled && k % 7 != 6) {
        lines.push_back(figure[k]);
        for (Point2& p : lines.back()) p.x += 1.0;
      }
    }
    surface_.Clear();
    Burn(&surface_, vt::Land(lines, head));
  };

  burn_without(nominal.size(), std::nullopt);  // every mark
  std::vector<tagPOINTF> points;
  ASSERT_EQ(service_->CalibGalv(25, points, 40, 40), 1) << service_->LastError();
  double sum = 0, worst = 0;
  for (size_t k = 0; k < nominal.size(); ++k) {
    const Point2 landed = head.Landed(nominal[k].x, nominal[k].y);
    const Point2 t = placement_->ToBoard(landed);
    const Point2 a = source_->Camera().Project(landed);
    const Point2 b = source_->Camera().Project({landed.x + 0.01, landed.y});
    const double px = std::hypot(points[k].x - t.x, points[k].y - t.y) *
                      std::hypot(b.x - a.x, b.y - a.y) / 0.01;
    sum += px * px;
    worst = std::max(worst, px);
  }
  EXPECT_LE(std::sqrt(sum / 25), 0.12);
  EXPECT_LE(worst, 0.35);

  burn_without(6, std::nullopt);
  EXPECT_EQ(service_->CalibGalv(25, points, 40, 40), 0);
  EXPECT_NE(service_->LastError().find("mark 7 "), std::string::npos) << service_->LastError();
  EXPECT_NE(service_->LastError().find("no mark found"), std::string::npos);
  // For the operator: which marks, what is wrong with them and what to do, as language keys.
  const std::vector<std::wstring> missing = {L"1", L"25", L"7", L"IDS_CLI_MARK_NOT_FOUND",
                                             L"IDS_VISION_HINT_NOT_FOUND"};
  EXPECT_EQ(service_->GetLastFailure().key, L"IDS_VISION_MARKS_REFUSED");
  EXPECT_EQ(service_->GetLastFailure().args, missing);

  burn_without(nominal.size(), 18);
  EXPECT_EQ(service_->CalibGalv(25, points, 40, 40), 0);
  EXPECT_NE(service_->LastError().find("mark 19 "), std::string::npos) << service_->LastError();
  EXPECT_NE(service_->LastError().find("second mark"), std::string::npos);
  const VisionFailure doubled = service_->GetLastFailure();
  ASSERT_EQ(doubled.args.size(), 5u);
  EXPECT_EQ(doubled.args[3], L"IDS_CLI_MARK_DOUBLED");
  EXPECT_EQ(doubled.args[4], L"IDS_VISION_HINT_FRESH_SHEET");
  burn_without(nominal.size(), std::nullopt);
  ASSERT_EQ(service_->CalibGalv(25, points, 40, 40), 1);
  EXPECT_TRUE(service_->GetLastFailure().key.empty());
}

// A brushed plate's grain runs along one arm of every mark and troubles its halves far more than
// the other arm's: each axis is judged against its own scatter, so the grain is no hair.
TEST_F(VisionService, BrushedMetalsGrainIsNoHair) {
  MakeRealistic(orv::sim::kEffectMetal);
  MarkGrid(9, 40, orv::sim::ScanHead(100.0, 3));
  std::vector<tagPOINTF> points;
  EXPECT_EQ(service_->CalibGalv(81, points, 40, 40), 1) << service_->LastError();
}

TEST_F(VisionService, LivePictureFollowsTheSheetAsLinesAreBurnt) {
  // The live view adds new lines to what it drew before; the result is the picture of the whole
  // sheet, and a new sheet is blank again.
  auto mean = [](SimFrameSource& s) {
    cv::Mat g;
    EXPECT_TRUE(s.GrabPreview(&g, OpenCvVision::kPreviewWidth));
    return cv::mean(g)[0];
  };
  const double blank = mean(*source_);
  const orv::sim::ScanHead head(100.0, 1);
  const auto lines = vt::Land(vt::CrossFigure(vt::Grid(9, 40), 80, 4), head);
  const size_t half = lines.size() / 2;
  Burn(&surface_, {lines.begin(), lines.begin() + half});
  mean(*source_);
  Burn(&surface_, {lines.begin() + half, lines.end()});
  const double stepwise = mean(*source_);
  orv::host::WorkSurface whole;
  Burn(&whole, lines);
  SimFrameSource fresh(&whole, 1);
  EXPECT_NEAR(stepwise, mean(fresh), 0.05);
  EXPECT_LT(stepwise, blank - 0.3);  // the marks show
  surface_.Clear();
  EXPECT_NEAR(mean(*source_), blank, 0.05);
}

// Each bad input fails cleanly: a zero or negative answer, never a guessed result.
TEST_F(VisionService, BadInputFailsCleanly) {
  const orv::sim::ScanHead head(100.0, 1);
  struct Case {
    const char* name;
    std::function<void(VisionService&)> set_up;
    std::function<void(VisionService&)> check;
  };
  auto calib_fails = [](VisionService& t) {
    EXPECT_EQ(t.service_->CalibCCD(), 0);
    EXPECT_FALSE(t.service_->LastError().empty());
  };
  auto measure_fails = [](VisionService& t) {
    std::vector<tagPOINTF> points;
    EXPECT_EQ(t.service_->CalibGalv(9, points, 40, 40), 0);
    EXPECT_FALSE(t.service_->LastError().empty());
  };
  auto nine_marks = [&head](VisionService& t) {
    t.InstallCalibration();
    t.MarkGrid(3, 40, head);
  };
  const Case cases[] = {
      {"no board", [](VisionService&) {}, calib_fails},
      {"half-covered board",
       [](VisionService& t) {
         t.InstallCalibration();
         t.source_->PlaceBoard();
         t.source_->CoverBoard(orv::sim::RectMm{5, -70, 80, 70});
       },
       [&](VisionService& t) {
         EXPECT_EQ(t.service_->CompareLibrate(), -3);  // what shows of it still lies there
         calib_fails(t);
       }},
      {"board laid down turned",
       [](VisionService& t) {
         orv::sim::BoardPlacement p;
         p.theta = 0.08;
         t.source_->PlaceBoardAt(p);
       },
       calib_fails},
      {"board lifted at one edge",
       [](VisionService& t) {
         orv::sim::BoardPlacement p;
         p.lift = 0.05;
         t.source_->PlaceBoardAt(p);
       },
       [&](VisionService& t) {
         calib_fails(t);
         EXPECT_NE(t.service_->LastError().find("flat"), std::string::npos)
             << t.service_->LastError();
       }},
      {"spacing that is no number",
       [](VisionService& t) {
         t.source_->PlaceBoard();
         t.service_->SetCalibSpace(0.0f);
       },
       calib_fails},
      {"camera gives no picture",
       [](VisionService& t) {
         t.InstallCalibration();
         t.source_->PlaceBoard();
         t.source_->SetFailing(true);
       },
       [&](VisionService& t) {
         calib_fails(t);
         measure_fails(t);
         EXPECT_EQ(t.service_->CompareLibrate(), -2);
         bool del = false;
         EXPECT_EQ(t.service_->GetWorkerBmp(del), nullptr);
         EXPECT_FALSE(t.service_->SaveCailCCDBmp(0));
       }},
      {"no stored calibration", [&](VisionService& t) { t.MarkGrid(3, 40, head); },
       [&](VisionService& t) {
         EXPECT_EQ(t.service_->CompareLibrate(), -1);
         measure_fails(t);
       }},
      {"damaged calibration file",
       [&](VisionService& t) {
         t.MarkGrid(3, 40, head);
         std::string bad = *calibration_;
         bad.resize(bad.size() / 2);
         orv::testing::WriteBytes(t.folder_.File(L"camera.yml"), bad + "\n%%garbage: [");
         t.service_->ReInitVision();
       },
       [&](VisionService& t) {
         EXPECT_EQ(t.service_->CompareLibrate(), -2);
         measure_fails(t);
       }},
      {"paper removed",
       [&](VisionService& t) {
         nine_marks(t);
         t.source_->SetPaper(false);
       },
       measure_fails},
      {"marks off the picture", nine_marks,
       [](VisionService& t) {
         std::vector<tagPOINTF> points;
         EXPECT_EQ(t.service_->CalibGalv(9, points, 75, 75), 0);
       }},
      {"not a square number of marks", nine_marks,
       [](VisionService& t) {
         std::vector<tagPOINTF> points;
         EXPECT_EQ(t.service_->CalibGalv(8, points, 40, 40), 0);
         EXPECT_EQ(t.service_->CalibGalv(9, points, 0, 40), 0);
       }},
      {"one mark missing",
       [&](VisionService& t) {
         t.InstallCalibration();
         std::vector<Point2> pts = vt::Grid(3, 40);
         pts.erase(pts.begin() + 4);
         Burn(&t.surface_, vt::Land(vt::CrossFigure(pts, 80, 4), head));
       },
       measure_fails},
      {"one mark doubled",
       [&](VisionService& t) {
         nine_marks(t);
         Burn(&t.surface_, vt::Land(vt::CrossFigure({{40.7, 39.6}}, 80, 4), head));
       },
       measure_fails},
      {"one mark smeared",
       [&](VisionService& t) {
         nine_marks(t);
         std::vector<std::vector<Point2>> smear;
         for (double d : {-0.3, -0.22, 0.22, 0.3}) {
           smear.push_back({{-2, d}, {2, d}});
           smear.push_back({{d, -2}, {d, 2}});
         }
         Burn(&t.surface_, vt::Land(smear, head));
       },
       measure_fails},
      {"nine-point pattern of another size", nine_marks,
       [](VisionService& t) { EXPECT_EQ(t.service_->CalibNpoints(-30, 30, 30, 30, 60), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    surface_.Clear();
    orv::Fs().DeleteFile(folder_.File(L"camera.yml"));
    Make();
    c.set_up(*this);
    c.check(*this);
  }
}

// A saved file is whole and in range, or refused with its name, and never slows or stops the
// service: the defaults hold, no nine-point transform is used, and it says so.
TEST_F(VisionService, DamagedSavedFilesAreRefused) {
  const std::string affine =
      "%YAML:1.0\n---\naffine: !!opencv-matrix\n   rows: 2\n   cols: 3\n   dt: d\n"
      "   data: [ 1., 0., 0.5, 0., 1., -0.5 ]\n";
  const std::string settings = "%YAML:1.0\n---\ncalib_space: 5.\ncross_size: 4.\nboard_cols: 22\n"
                               "board_rows: 19\n";
  struct Case {
    const char* file;
    std::string bytes;  // "fifo": a FIFO; "sparse": a 3 GB sparse file
    const char* says;   // empty: accepted
  };
  const Case cases[] = {
      {"npoints.yml", affine, ""},
      {"npoints.yml", std::regex_replace(affine, std::regex("0\\.5,"), "1e300,"), "npoints.yml"},
      {"npoints.yml", affine.substr(0, affine.size() - 5), "make it again"},
      {"npoints.yml", "%YAML:1.0\n---\n", "make it again"},
      {"vision.yml", settings, ""},
      {"vision.yml", std::regex_replace(settings, std::regex("cross_size: 4\\."), "cross_size: 1e5"),
       "vision.yml"},
      {"vision.yml", std::regex_replace(settings, std::regex("board_cols: 22"), "board_cols: x"),
       "vision.yml"},
#if !defined(_WIN32)
      {"camera.yml", "fifo", "FIFO"},
#endif
      {"camera.yml", "sparse", "larger"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.bytes.substr(0, 200));
    for (const wchar_t* f : {L"camera.yml", L"vision.yml", L"npoints.yml"})
      orv::Fs().DeleteFile(folder_.File(f));
    orv::testing::WriteBytes(folder_.File(L"camera.yml"), *calibration_);
    const std::wstring path = folder_.File(orv::FromUtf8(c.file));
    if (c.bytes == "fifo") {
#if !defined(_WIN32)
      orv::Fs().DeleteFile(path);
      ASSERT_EQ(mkfifo(orv::ToUtf8(path).c_str(), 0600), 0);
#endif
    } else if (c.bytes == "sparse") {
      std::error_code error;
      std::filesystem::resize_file(std::filesystem::path(path), 3ULL << 30, error);
      ASSERT_FALSE(error) << error.message();
    } else {
      orv::testing::WriteBytes(path, c.bytes);
    }
    Make();
    const std::string error = service_->LastError();
    if (*c.says == '\0') {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    EXPECT_EQ(service_->HasNpoints(), c.bytes == affine);
    EXPECT_FLOAT_EQ(service_->GetCCDCrossSize(), 4.0f);
    // A pixel maps only to a finite point on the field; far off the picture it is refused.
    double x = 0, y = 0;
    if (service_->Calibration()) {
      EXPECT_TRUE(service_->PixelToCommand(1296, 972, &x, &y));
      EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
      EXPECT_FALSE(service_->PixelToCommand(1e12, 1e12, &x, &y));
    } else {
      EXPECT_FALSE(service_->PixelToCommand(1296, 972, &x, &y));
    }
  }
}

TEST(CaptureFrameSource, ReadsAVideoFileFrameByFrame) {
  orv::testing::TempFolder folder;
  const std::string path = orv::ToUtf8(folder.File(L"shot.avi"));
  {
    cv::VideoWriter writer(path, cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'),
                           5.0, cv::Size(320, 240), true);
    ASSERT_TRUE(writer.isOpened());
    for (int i = 0; i < 3; ++i) {
      cv::Mat frame(240, 320, CV_8UC3, cv::Scalar(40 + 60 * i, 40 + 60 * i, 40 + 60 * i));
      writer.write(frame);
    }
  }
  std::unique_ptr<orv::vision::FrameSource> source =
      orv::vision::MakeFrameSource(path.c_str(), nullptr);
  cv::Mat gray;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(source->Grab(&gray)) << i;
    EXPECT_EQ(gray.type(), CV_8UC1);
    EXPECT_EQ(gray.size(), cv::Size(320, 240));
    EXPECT_NEAR(cv::mean(gray)[0], 40 + 60 * i, 6);
  }
  EXPECT_FALSE(source->Grab(&gray));  // the video has ended
  EXPECT_TRUE(source->Reopen());
  EXPECT_TRUE(source->Grab(&gray));

  // Names that would block the open or give no pictures are refused at once: a FIFO (Linux) and
  // a folder.
  std::vector<std::string> refused = {orv::ToUtf8(folder.path())};
#if !defined(_WIN32)
  refused.push_back(orv::ToUtf8(folder.File(L"cam.fifo")));
  ASSERT_EQ(mkfifo(refused.back().c_str(), 0600), 0);
#endif
  for (const std::string& name : refused) {
    std::unique_ptr<orv::vision::FrameSource> none =
        orv::vision::MakeFrameSource(name.c_str(), nullptr);
    EXPECT_FALSE(none->Grab(&gray)) << name;
  }

  // A source that cannot be opened gives no picture, and the service fails cleanly on it.
  OpenCvVision service(orv::vision::MakeFrameSource("/no/such/camera.avi", nullptr), folder.path());
  bool del = false;
  EXPECT_EQ(service.GetWorkerBmp(del), nullptr);
  EXPECT_EQ(service.CalibCCD(), 0);
  EXPECT_EQ(service.CompareLibrate(), -1);
}

#if !defined(_WIN32)  // ffmpeg's back end (Windows reads with Media Foundation, which takes no TIFF)
// A picture file as the camera source goes through the video back end, whose own log lines
// ("[tiff @ 0x...] Uncompressing failed") stay off standard error.
TEST(CaptureFrameSource, TheBackEndsLogStaysOffStandardError) {
  orv::testing::TempFolder folder;
  // A TIFF of 64 x 64 pixels whose one deflated strip is no deflate stream.
  std::string tiff = std::string("II*\0", 4) + std::string("\x18\0\0\0", 4) + std::string(16, 'x');
  const uint32_t entries[][3] = {{256, 4, 64}, {257, 4, 64}, {258, 3, 8}, {259, 3, 8}, {262, 3, 1},
                                 {273, 4, 8},  {277, 3, 1},  {278, 4, 64}, {279, 4, 16}};
  auto put = [&](uint32_t v, int n) {
    for (int k = 0; k < n; ++k) tiff += static_cast<char>(v >> (8 * k));
  };
  put(9, 2);
  for (const auto& e : entries) {
    put(e[0], 2);
    put(e[1], 2);
    put(1, 4);
    put(e[2], 4);
  }
  put(0, 4);
  const std::wstring path = folder.File(L"camera.tif");
  orv::testing::WriteBytes(path, tiff);
  const std::wstring log = folder.File(L"stderr.txt");
  std::fflush(stderr);
  const int saved = ::dup(2);
  const int to = ::open(orv::ToUtf8(log).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(to, 0);
  ::dup2(to, 2);
  ::close(to);
  bool grabbed = false;
  {
    std::unique_ptr<orv::vision::FrameSource> source =
        orv::vision::MakeFrameSource(orv::ToUtf8(path).c_str(), nullptr);
    cv::Mat gray;
    grabbed = source->Grab(&gray);
  }
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  EXPECT_EQ(orv::testing::ReadBytes(log), "");
  EXPECT_TRUE(grabbed);  // the back end took the file
}
#endif

}  // namespace
