// orvcali camera marks run as a user runs it: the simulated camera is calibrated on the board by
// the vision service (its folder, as the CCD wizard leaves it), sheets marked through a simulated
// head are photographed into PNG files, and the command measures them. The file it writes is
// compared with where the marks landed (the head's known distortion, in the board's frame) and
// fitted by orvcali fit; the faults a user meets are refused with their cause.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/name_flipper.h"
#include "platform/text_codec.h"
#include "sim/realism.h"
#include "sim/scan_head.h"
#include "simhost/work_surface.h"
#include "vision/opencv_vision.h"
#include "vision/sim/other_camera.h"
#include "vision/sim/sim_frame_source.h"
#include "vision/sim/vision_test_scene.h"

namespace {

namespace fs = std::filesystem;
namespace vt = orv::vision::testing;
using orv::sim::Point2;

struct Result {
  int status;
  std::string out;
  std::string err;
};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The measured values of a file of "No X Y" and "k X Y" lines, by row.
std::vector<Point2> ReadMeasured(const std::string& text) {
  std::vector<Point2> points;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    int k = 0;
    double x = 0, y = 0;
    if (std::sscanf(line.c_str(), "%d %lf %lf", &k, &x, &y) != 3) continue;
    EXPECT_EQ(k, static_cast<int>(points.size()) + 1) << line;
    points.push_back({x, y});
  }
  return points;
}

// Marks per side of the full sheets: 9, as the CCD road marks them; fewer in the sanitizer builds,
// where the finder runs several times slower (ORV_MARKS_POINTS, set by the build).
int SheetPoints() {
  const char* v = std::getenv("ORV_MARKS_POINTS");
  return v != nullptr && std::atoi(v) >= 3 ? std::atoi(v) : 9;
}

std::string Text(int n) {
  return std::to_string(n);
}

// The head the sheets are marked through: uncorrected, its marks land up to a millimetre off.
const orv::sim::ScanHead& Head() {
  static const orv::sim::ScanHead head(100.0, 5);
  return head;
}

// A simulated camera over a sheet of its own, calibrated on the board by the vision service, which
// stores the calibration in folder as the CCD wizard does; effects: the realistic ones of
// sim/realism.h.
struct Bench {
  Bench(const fs::path& at, uint64_t seed, unsigned effects) : folder(at) {
    auto owned = std::make_unique<orv::vision::SimFrameSource>(&surface, seed, effects);
    source = owned.get();
    vision = std::make_unique<orv::vision::OpenCvVision>(std::move(owned),
                                                         orv::FromUtf8(folder.string()));
    source->PlaceBoard();
    EXPECT_EQ(vision->CalibCCD(), 1) << vision->LastError();
    source->RemoveBoard();
  }
  // Photographs a fresh sheet with crosses marked through the head at points (commanded mm),
  // shifted on the sheet by shift mm, into file (PNG or JPEG by its name).
  std::string Shoot(const fs::path& file, const std::vector<Point2>& points,
                    Point2 shift = {0, 0}) {
    surface.Clear();
    for (const orv::sim::InkLine& line : vt::Land(vt::CrossFigure(points, 80, 4), [&](Point2 c) {
           const Point2 p = Head().Landed(c.x, c.y);
           return Point2{p.x + shift.x, p.y + shift.y};
         })) {
      std::vector<orv::host::PointMm> burnt;
      for (Point2 p : line) burnt.push_back({p.x, p.y});
      surface.Burn(1, std::move(burnt));
    }
    return Photograph(file);
  }
  // The sheet as it lies now.
  std::string Photograph(const fs::path& file) {
    cv::Mat gray;
    EXPECT_TRUE(source->Grab(&gray));
    EXPECT_TRUE(cv::imwrite(file.string(), gray));
    return file.string();
  }
  // Where the mark commanded at command landed, in the board's frame.
  Point2 Truth(Point2 command) const {
    return source->LastPlacement()->ToBoard(Head().Landed(command.x, command.y));
  }
  // The RMS and the largest distance, in um, of measured from where the marks at points landed.
  std::pair<double, double> Error(const std::vector<Point2>& points,
                                  const std::vector<Point2>& measured) const {
    double sum = 0, worst = 0;
    for (size_t k = 0; k < points.size() && k < measured.size(); ++k) {
      const Point2 t = Truth(points[k]);
      const double e = std::hypot(measured[k].x - t.x, measured[k].y - t.y);
      sum += e * e;
      worst = std::max(worst, e);
    }
    return {1000 * std::sqrt(sum / points.size()), 1000 * worst};
  }

  fs::path folder;
  orv::host::WorkSurface surface;
  orv::vision::SimFrameSource* source = nullptr;
  std::unique_ptr<orv::vision::OpenCvVision> vision;
};

// One calibrated camera and the common pictures for the whole suite: rendering a 5-megapixel
// picture and calibrating take a second or so each.
class CameraMarks : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::temp_directory_path() /
                        ("orvcali-marks-test-" + std::to_string(::getpid())));
    fs::create_directories(*dir_ / "empty");
    bench_ = new Bench(*dir_ / "vision", 3, 0);
    bench_->Shoot(Picture("sheet"), vt::Grid(SheetPoints(), 40));
    bench_->Shoot(Picture("three"), vt::Grid(3, 40));
    bench_->Photograph(Picture("three_again"));  // the same sheet once more
  }
  static void TearDownTestSuite() {
    delete bench_;
    fs::remove_all(*dir_);
    delete dir_;
  }

  Result Run(const std::string& args, const char* lang = "en") {
    return RunTool("ORVCALI_HOME=" + dir_->string() + " " ORVCALI_BIN, args, lang);
  }
  // tool: the command that starts a tool, with its own settings; it runs in the suite's folder.
  Result RunTool(const std::string& tool, const std::string& args, const char* lang = "en") {
    const std::string out = (*dir_ / "stdout.txt").string(), err = (*dir_ / "stderr.txt").string();
    const std::string cmd = "cd " + dir_->string() + " && ORVCALI_LANG=" + lang + " " + tool +
                            " " + args + " >" + out + " 2>" + err;
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
  }
  static std::string Picture(const char* name) { return (*dir_ / name).string() + ".png"; }
  static std::string Calibration() { return " --calibration " + (*dir_ / "vision").string(); }

  static fs::path* dir_;
  static Bench* bench_;
};

fs::path* CameraMarks::dir_ = nullptr;
Bench* CameraMarks::bench_ = nullptr;

// A full sheet: the file holds every mark where it landed, numbered as the point table numbers
// its rows, and fits into a correction.
TEST_F(CameraMarks, MeasuresASheetFromPicturesAndTheFileFits) {
  const int n = SheetPoints();
  const std::vector<Point2> grid = vt::Grid(n, 40);
  const std::string file = (*dir_ / "measured.txt").string();
  const Result r = Run("camera marks --json" + Calibration() + " --points " + Text(n) + " -o " +
                       file + " " + Picture("sheet"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("{\"points\": " + Text(n) + ", \"area\": 80.0000, \"pictures\": 1, ", 0),
            0u)
      << r.out;
  EXPECT_NE(r.out.find("{\"mark\": " + Text(n * n) + ", \"x\": "), std::string::npos);
  EXPECT_NE(r.err.find("wrote " + file), std::string::npos) << r.err;
  const std::string text = Slurp(file);
  EXPECT_EQ(text.rfind("No X Y\r\n1 ", 0), 0u) << text.substr(0, 40);
  const std::vector<Point2> measured = ReadMeasured(text);
  ASSERT_EQ(measured.size(), grid.size());
  const auto [rms_um, max_um] = bench_->Error(grid, measured);
  EXPECT_LE(rms_um, 5.0);
  EXPECT_LE(max_um, 15.0);

  const Result fit = Run("fit --points " + Text(n) + " --area 80 --field 100 -o " +
                         (*dir_ / "fit.cor").string() + " " + file);
  EXPECT_EQ(fit.status, 0) << fit.err;

  // Without -o the file goes to standard output and the quality of each mark to standard error;
  // two pictures of one sheet are averaged; -o replaces only a file of its own kind.
  const Result out = Run("camera marks" + Calibration() + " --points 3 " + Picture("three") + " " +
                         Picture("three_again"));
  ASSERT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(ReadMeasured(out.out).size(), 9u);
  EXPECT_NE(out.err.find("9 marks measured in 2 picture(s)"), std::string::npos) << out.err;
  EXPECT_NE(out.err.find(" mark      X mm      Y mm strength scatter um\n    1  "),
            std::string::npos)
      << out.err;
  const Result over_cor = Run("camera marks" + Calibration() + " --points 3 -o " +
                              (*dir_ / "fit.cor").string() + " " + Picture("three"));
  EXPECT_EQ(over_cor.status, 2);
  EXPECT_NE(over_cor.err.find("not a measured-value file"), std::string::npos) << over_cor.err;
  // A file is of the kind by all of it: a note of one line of two words, or one long line of
  // JSON, is no measured-value file.
  for (const std::string& foreign :
       {std::string("hello world\n"), "{\"values\": [" + std::string(5000, '7') + "]}\n"}) {
    const fs::path note = *dir_ / "note.txt";
    std::ofstream(note, std::ios::binary) << foreign;
    const Result r = Run("camera marks" + Calibration() + " --points 3 -o " + note.string() + " " +
                         Picture("three"));
    EXPECT_EQ(r.status, 2) << foreign.substr(0, 20) << r.err;
    EXPECT_NE(r.err.find("not a measured-value file"), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(note), foreign);
  }
  // -q: nothing on standard error, neither the marks' table nor the file written.
  const Result quiet = Run("camera marks -q" + Calibration() + " --points 3 -o " +
                           (*dir_ / "quiet.txt").string() + " " + Picture("three"));
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(ReadMeasured(Slurp(*dir_ / "quiet.txt")).size(), 9u);
  // Standard output by its system's name appends where the shell redirected it.
  const fs::path results = *dir_ / "results.txt";
  std::ofstream(results, std::ios::binary) << "earlier results\n";
  const std::string line = "ORVCALI_HOME=" + dir_->string() + " " ORVCALI_BIN " camera marks" +
                           Calibration() + " --points 3 -q -o /dev/stdout " + Picture("three") +
                           " >>" + results.string() + " 2>/dev/null";
  EXPECT_EQ(std::system(line.c_str()), 0);
  const std::string appended = Slurp(results);
  EXPECT_EQ(appended.rfind("earlier results\nNo X Y\r\n1 ", 0), 0u) << appended.substr(0, 60);
}

// The files the camera commands write, written again and again while their name flips between a
// file of their kind and a link to an operator's note elsewhere: the measured-value file of camera
// marks -o, the camera.yml camera plane stores in its folder. The note is never replaced, nor the
// link by a file.
TEST_F(CameraMarks, AFlippingLinkNeverGetsAForeignFileReplaced) {
  // camera plane's picture: the board lying flat, photographed by the suite's camera.
  bench_->source->PlaceBoard();
  const std::string board = bench_->Photograph(Picture("board"));
  bench_->source->RemoveBoard();
  const fs::path marks = *dir_ / "race_marks", plane = *dir_ / "race_plane";
  fs::create_directories(marks);
  fs::copy(*dir_ / "vision", plane, fs::copy_options::recursive);
  const std::string camera = Slurp(plane / "camera.yml");
  const struct {
    fs::path folder;
    const wchar_t* name;
    std::string own;
    std::string args;
  } writers[] = {
      {marks, L"measured.txt", "No X Y\r\n1 0.5 0.5\r\n",
       "camera marks -q" + Calibration() + " --points 3 -o " + (marks / "measured.txt").string() +
           " " + Picture("three")},
      {plane, L"camera.yml", camera,
       "camera plane -q --calibration " + plane.string() + " " + board},
  };
  for (const auto& w : writers) {
    int bad_status = 0, written = 0;
    std::string bad_err;
    const std::string damage = orv::testing::WriteWhileNameFlips(
        orv::FromUtf8(w.folder.string()), w.name,
        orv::FromUtf8((*dir_ / "notes.txt").string()), w.own,
        [&] {
          const Result r = Run(w.args);
          written += r.status == 0;
          const bool refused = r.err.find("it is not replaced") != std::string::npos;
          if (r.status < 0 || r.status > 2 || (r.status == 1 && refused))
            bad_status = r.status, bad_err = r.err;
        },
        3.0, 1000, [&] { return written > 0; });
    EXPECT_EQ(damage, "") << w.args;
    EXPECT_EQ(bad_status, 0) << w.args << "\n" << bad_err;
    EXPECT_GT(written, 0) << w.args;  // the race ran against writes, not only refusals
  }
}

// What goes wrong in the field is refused with its cause, and no file is written.
TEST_F(CameraMarks, RefusesWhatItCannotMeasureAndNamesTheMarks) {
  const std::vector<Point2> grid3 = vt::Grid(3, 40);
  std::vector<Point2> gaps = grid3;
  gaps.erase(gaps.begin() + 6);  // mark 7
  gaps.erase(gaps.begin() + 1);  // mark 2
  std::vector<Point2> doubled = grid3;
  doubled.push_back({0.8, 0.5});  // beside mark 5
  const std::string three = Picture("three"), sheet = Picture("sheet");
  const std::string moved = bench_->Shoot(Picture("moved"), grid3, {0.05, 0});
  cv::Mat small;
  cv::resize(cv::imread(three, cv::IMREAD_GRAYSCALE), small, {1296, 972});
  const std::string other_size = (*dir_ / "other_size.png").string();
  cv::imwrite(other_size, small);
  const std::string cal = Calibration();
  struct Case {
    const char* what;
    std::string args;
    int status;
    std::vector<std::string> says;
    const char* lang = "en";
  };
  cv::Mat noise(972 * 2, 1296 * 2, CV_8UC1);
  cv::randu(noise, 0, 255);
  const std::string noisy = (*dir_ / "noise.png").string();
  cv::imwrite(noisy, noise);
  const Case cases[] = {
      {"a picture of something else, given up early",
       cal + " --points 9 " + noisy,
       1,
       {"noise.png: given up after 16 of 81 marks, 16 of them not measured"}},
      {"every fault of every picture told",
       cal + " --points 3 " + bench_->Shoot(Picture("gaps"), gaps) + " " +
           bench_->Shoot(Picture("doubled"), doubled) + " " + other_size,
       2,
       {"gaps.png: 2 of 9 marks not measured: 2, 7 (no mark found); check --points",
        "doubled.png: 1 of 9 marks not measured: 5 (a second mark beside it)",
        "1296 x 972 pixels, not the size the camera was calibrated at (2592 x 1944)"}},
      {"a denser sheet than --points",
       cal + " --points 3 " + sheet,
       1,
       {"a mark lies between marks 4 and 5, at (-20.000, 0.000) mm: the sheet holds more marks "
        "than 3 x 3"}},
      {"a sparser sheet than --points",
       cal + " --points 5 " + three,
       1,
       {"16 of 25 marks not measured: 2, 4, 6-10, 12, 14, 16-20, 22, 24 (no mark found)"}},
      {"marks off the picture, in Chinese",
       cal + " --points 3 --area 200 " + three,
       1,
       {"9 个标记中 8 个未能测量: 1-4, 6-9 (在图片之外)"},
       "zh_CN"},
      {"the sheet moved between pictures",
       cal + " --points 3 " + three + " " + moved,
       1,
       {"9 of 9 marks lie more than 20 um apart in two pictures, mark "}},
      {"an uncalibrated folder",
       " --calibration " + (*dir_ / "empty").string() + " --points 3 " + three,
       2,
       {"no board calibration of the camera (camera.yml) in this folder"}},
      {"the data folder, not the vision folder",
       " --calibration " + dir_->string() + " --points 3 " + three,
       2,
       {"vision holds one: give that folder"}},
      {"no regular file", cal + " --points 3 " + dir_->string(), 2, {"a folder"}},
      {"marks too close for their crosses",
       cal + " --points 17 --area 40 " + three,
       2,
       {"the marks lie 2.50 mm apart, too close for crosses of 4.0 mm"}},
      {"rings that reach the neighbours, refused before anything is measured",
       cal + " --points 17 --area 80 " + three,
       2,
       {"the marks lie 5.00 mm apart, too close for crosses of 4.0 mm with their rings (at least "
        "8.30 mm apart): use an area of at least 132.8 mm for 17 x 17, or at most 9 x 9 over 80.0 mm"}},
      {"no grid size", cal + " --points 4 " + three, 2, {"--points 4"}},
  };
  const fs::path out = *dir_ / "refused.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = Run("camera marks -o " + out.string() + c.args, c.lang);
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const std::string& text : c.says) EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
  }
}

// The Windows tool under Wine measures the same pictures to the same figures, every printed
// digit: the measured-value file, the quality of each mark (its lines ended as the console ends
// them) and the JSON. The Windows build's suite runs this case and names the tool
// (ORV_WINDOWS_ORVCALI, ORV_WINE); the Linux suite skips it.
TEST_F(CameraMarks, TheWindowsToolMeasuresTheSame) {
  const char* exe = std::getenv("ORV_WINDOWS_ORVCALI");
  const char* wine = std::getenv("ORV_WINE");
  if (exe == nullptr || wine == nullptr) GTEST_SKIP() << "no Windows tool named";
  const std::string windows = "ORVCALI_HOME=Z:" + dir_->string() + " " + wine + " " + exe;
  // Names relative to the suite's folder, which both tools run in: the outputs name them alike.
  const std::string args = "camera marks --calibration vision --points " + Text(SheetPoints()) +
                           " -o same.txt sheet.png";
  for (const char* json : {"", " --json"}) {
    SCOPED_TRACE(args + json);
    const Result on_linux = Run(args + json);
    ASSERT_EQ(on_linux.status, 0) << on_linux.err;
    const std::string linux_file = Slurp(*dir_ / "same.txt");
    const Result on_windows = RunTool(windows, args + json);
    ASSERT_EQ(on_windows.status, 0) << on_windows.err;
    EXPECT_EQ(on_windows.out, on_linux.out);
    // A progress line comes by time ("sheet.png: 56 of 81 marks looked at" every few seconds
    // of a long run): under load one run prints it and the other not, so neither keeps it.
    const std::regex progress("[^\n]*marks looked at\n");
    EXPECT_EQ(std::regex_replace(std::regex_replace(on_windows.err, std::regex("\r\n"), "\n"),
                                 progress, ""),
              std::regex_replace(on_linux.err, progress, ""));
    EXPECT_EQ(Slurp(*dir_ / "same.txt"), linux_file);
  }
}

// Pictures as photographs of marks burnt into paper (every realistic effect of the simulated
// camera: varying width, ragged edges, a burnt rim, gaps, fibres, dust, uneven light, defocus,
// JPEG, a matte board), saved as a camera saves them, in JPEG: the file still holds every mark near
// where it landed.
TEST_F(CameraMarks, MeasuresRealisticPictures) {
  Bench real(*dir_ / "real_vision", 4, orv::sim::kAllEffects);  // a smudge over mark 31
  const int n = SheetPoints();
  const std::vector<Point2> grid = vt::Grid(n, 40);
  const std::string shot = real.Shoot(*dir_ / "real.jpg", grid);
  const std::string file = (*dir_ / "real.txt").string();
  const Result r = Run("camera marks --calibration " + real.folder.string() + " --points " +
                       Text(n) + " -o " + file + " " + shot);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Point2> measured = ReadMeasured(Slurp(file));
  ASSERT_EQ(measured.size(), grid.size());
  const auto [rms_um, max_um] = real.Error(grid, measured);
  RecordProperty("realistic_rms_um", std::to_string(rms_um));
  RecordProperty("realistic_max_um", std::to_string(max_um));
  EXPECT_LE(rms_um, 10.0);
  EXPECT_LE(max_um, 30.0);
}

// A camera we did not draw (vision/sim/other_camera.h), calibrated as a user without the wizard
// does it: the lens over held views of a board (camera calibrate --calibration DIR), the board's
// plane from one picture of it lying flat (camera plane), then the sheet (camera marks), all in
// one folder. The same picture given twice or through a link counts once; a hair along an arm
// refuses that mark by its number.
TEST_F(CameraMarks, OneFolderForEveryRoadOnACameraWeDidNotDraw) {
  vt::OtherLens lens;  // half the sensor at the same scale, for quick pictures
  lens.width = 1224;
  lens.height = 1024;
  lens.cx = 611.5 + 24;
  lens.cy = 511.5 - 18;
  const vt::OtherCamera camera(lens);
  vt::OtherLook look;
  std::string views;
  int k = 0;
  for (const vt::OtherBoard& held : camera.HeldBoards(6, 5, 6.0, 8)) {
    look.seed = ++k;
    const std::string name = (*dir_ / ("held" + Text(k) + ".png")).string();
    cv::imwrite(name, camera.Board(held, look));
    views += " " + name;
  }
  const fs::path folder = *dir_ / "other";
  const std::string dir = folder.string();
  const Result lensed = Run("camera calibrate --board 6x5 --spacing 6 --calibration " + dir + views);
  ASSERT_EQ(lensed.status, 0) << lensed.err;
  EXPECT_NE(lensed.out.find("camera plane --calibration " + dir + " PICTURE"), std::string::npos)
      << lensed.out;

  // The sheet: 5 x 5 crosses over 40 mm, landed through a head, on the board's frame.
  const vt::OtherBoard flat = vt::OtherBoard::Flat(11, 8, 4.5, 0.4, -0.3, 0.003);
  const orv::sim::ScanHead head(60.0, 2);
  const std::vector<Point2> grid = vt::Grid(5, 20);
  auto sheet = [&](const char* file, double hair_width) {
    std::vector<vt::OtherLine> ink;
    for (const orv::sim::InkLine& line : vt::Land(vt::CrossFigure(grid, 40, 4), head)) {
      vt::OtherLine on_board;
      for (Point2 p : line) on_board.push_back(flat.ToSurface({p.x, p.y}));
      ink.push_back(on_board);
    }
    std::vector<vt::OtherHair> hairs;
    if (hair_width > 0) {  // along the right half of mark 14's horizontal arm
      const Point2 m = head.Landed(grid[13].x, grid[13].y);
      vt::OtherHair hair;
      hair.width_mm = hair_width;
      hair.darkness = 0.85;
      for (const cv::Point2d p : {cv::Point2d(0.35, 0.17), {1.0, 0.15}, {1.8, 0.16}})
        hair.path.push_back(flat.ToSurface({m.x + p.x, m.y + p.y}));
      hairs.push_back(hair);
    }
    const std::string name = (*dir_ / file).string();
    cv::imwrite(name, camera.Sheet(ink, hairs, look));
    return name;
  };
  const std::string clean = sheet("other_sheet.png", 0), haired = sheet("other_hair.png", 0.08);
  const std::string marks = "camera marks --calibration " + dir + " --points 5 --area 40 ";
  const Result no_plane = Run(marks + clean);
  EXPECT_EQ(no_plane.status, 2);
  EXPECT_NE(no_plane.err.find(" views) but not yet the board's plane: fit it from a picture of "
                              "the board lying flat under the galvo with orvcali camera plane "
                              "--calibration " + dir),
            std::string::npos)
      << no_plane.err;

  const std::string board = (*dir_ / "other_board.png").string();
  cv::imwrite(board, camera.Board(flat, look));
  const Result planed = Run("camera plane --board 11x8 --spacing 4.5 --calibration " + dir + " " + board);
  ASSERT_EQ(planed.status, 0) << planed.err;
  EXPECT_NE(planed.out.find(" views in camera.yml, kept"), std::string::npos) << planed.out;

  const fs::path link = *dir_ / "other_link.png";
  fs::create_symlink(clean, link);
  const std::string file = (*dir_ / "other.txt").string();
  const Result measured = Run(marks + "-o " + file + " " + clean + " " + clean + " " + link.string());
  ASSERT_EQ(measured.status, 0) << measured.err;
  EXPECT_NE(measured.err.find("25 marks measured in 1 picture(s)"), std::string::npos)
      << measured.err;
  EXPECT_NE(measured.err.find(link.string() + ": the same picture as " + clean), std::string::npos)
      << measured.err;
  const std::vector<Point2> got = ReadMeasured(Slurp(file));
  ASSERT_EQ(got.size(), grid.size());
  double sum = 0;
  for (size_t i = 0; i < grid.size(); ++i) {
    const Point2 truth = head.Landed(grid[i].x, grid[i].y);
    sum += std::pow(got[i].x - truth.x, 2) + std::pow(got[i].y - truth.y, 2);
  }
  EXPECT_LE(1000 * std::sqrt(sum / grid.size()), 5.0);

  const Result hair = Run(marks + haired);
  EXPECT_EQ(hair.status, 1);
  EXPECT_NE(hair.err.find("1 of 25 marks not measured: 14 (a hair or smudge across it)"),
            std::string::npos)
      << hair.err;
}

}  // namespace
