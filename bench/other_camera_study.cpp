// Not timed: the vision library on a camera it was not written against (vision/sim/other_camera.h:
// non-square pixels, the principal point off the centre, tangential terms, tilt, defocus,
// vignetting, photon noise, JPEG, ragged burnt marks, paper texture). The figures of
// vision/README.md's table "A camera we did not draw".
//
// other_camera_study [--pictures DIR] [--seeds N]  (N sheets per row, default 4)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "sim/scan_head.h"
#include "vision/camera_model.h"
#include "vision/cross_finder.h"
#include "vision/sim/other_camera.h"
#include "vision/sim/vision_test_scene.h"

namespace {

namespace vt = orv::vision::testing;
using orv::vision::BoardCalibration;
using orv::vision::BoardGrid;

// Empty unless --pictures names a folder; Save then does nothing, so the calls below need no check
// of their own.
std::string g_pictures;
int g_seeds = 4;

void Save(const std::string& name, const cv::Mat& picture) {
  if (!g_pictures.empty()) cv::imwrite(g_pictures + "/" + name, picture);
}

// Running RMS and maximum of a set of errors. Add squares its argument for the sum but compares it
// unsquared for the maximum, which starts at 0, so it expects distances and not signed errors.
// Errors of 3 and 4 give a sum of 25, an RMS of sqrt(25 / 2) = 3.54 and a worst of 4. With nothing
// added, Rms returns 0 instead of dividing by zero.
struct Stat {
  double sum = 0, worst = 0;
  int n = 0;
  void Add(double e) {
    sum += e * e;
    worst = std::max(worst, e);
    ++n;
  }
  double Rms() const { return n ? std::sqrt(sum / n) : 0; }
};

// The mapping's error against the truth over the area, um.
Stat MappingError(const vt::OtherCamera& cam, const vt::OtherBoard& board,
                  const BoardCalibration& cal, double area) {
  Stat s;
  // Steps of a twentieth of the area: for 80 mm, every 4 mm from -40 to 40, so 21 x 21 points. The
  // 1e-9 keeps the last row and column when the summed steps round slightly past the edge.
  for (double y = -area / 2; y <= area / 2 + 1e-9; y += area / 20) {
    for (double x = -area / 2; x <= area / 2 + 1e-9; x += area / 20) {
      // A round trip: the simulated camera takes the surface point to a pixel, and the calibration
      // under test takes it back. That calibration was fitted to the board, so its answer is in
      // the board's frame and the true point has to be moved there before the two are compared.
      const cv::Point2d px = cam.ProjectSurface({x, y});
      const cv::Point2d got = cal.PixelToSurface(px);
      const cv::Point2d truth = board.ToBoard({x, y});
      s.Add(1000 * std::hypot(got.x - truth.x, got.y - truth.y));
    }
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--pictures") && i + 1 < argc) g_pictures = argv[++i];
    if (!std::strcmp(argv[i], "--seeds") && i + 1 < argc) g_seeds = std::atoi(argv[++i]);
  }
  const vt::OtherCamera cam;
  vt::OtherLook look;

  // The lens over held views of a smaller board.
  const int lens_cols = 9, lens_rows = 7;
  const double lens_spacing = 8.0;
  std::vector<std::vector<cv::Point2f>> views;
  const std::vector<vt::OtherBoard> held = cam.HeldBoards(lens_cols, lens_rows, lens_spacing, 14);
  for (size_t k = 0; k < held.size(); ++k) {
    // A seed of its own for each view, the same on every run, so the printed figures can be
    // repeated.
    look.seed = 100 + k;
    const cv::Mat pic = cam.Board(held[k], look);
    Save("held_" + std::to_string(k) + ".png", pic);
    std::vector<cv::Point2f> corners;
    // A view whose board is not found is reported and left out; the lens is fitted to the
    // remaining ones.
    if (orv::vision::FindBoard(pic, BoardGrid{lens_cols, lens_rows, lens_spacing}, &corners)) {
      views.push_back(corners);
    } else {
      std::printf("held view %zu: no board found\n", k);
    }
  }
  BoardCalibration lens;
  std::string error;
  if (!orv::vision::CalibrateBoard(views, BoardGrid{lens_cols, lens_rows, lens_spacing},
                                   {cam.Lens().width, cam.Lens().height}, &lens, &error)) {
    std::printf("lens fit failed: %s\n", error.c_str());
    return 1;
  }
  const vt::OtherLens& t = cam.Lens();
  // The focal lengths are printed with their relative error in percent, the other parameters as
  // plain differences from the true lens: a ratio of 1.0002 shows as 0.0200 %.
  std::printf("lens over %d views: rms %.3f px; fx %.2f (%.4f %%), fy %.2f (%.4f %%), cx %+.2f px, "
              "cy %+.2f px, k1 %+.5f, k2 %+.4f, p1 %+.6f, p2 %+.6f\n",
              lens.views, lens.rms_px, lens.camera(0, 0),
              100 * (lens.camera(0, 0) / t.fx - 1), lens.camera(1, 1),
              100 * (lens.camera(1, 1) / t.fy - 1), lens.camera(0, 2) - t.cx,
              lens.camera(1, 2) - t.cy, lens.dist[0] - t.k1, lens.dist[1] - t.k2,
              lens.dist[2] - t.p1, lens.dist[3] - t.p2);

  // The board flat on the surface, one view.
  const vt::OtherBoard flat = vt::OtherBoard::Flat(22, 19, 5.0, 0.3, -0.2, 0.002);
  look.seed = 7;
  const cv::Mat flat_pic = cam.Board(flat, look);
  Save("flat_board.png", flat_pic);
  std::vector<cv::Point2f> corners;
  if (!orv::vision::FindBoard(flat_pic, BoardGrid{22, 19, 5.0}, &corners)) {
    std::printf("flat board: not found\n");
    return 1;
  }
  BoardCalibration one;
  // Lens and plane both come from this single picture here. FitPlane below gets the same corners
  // but takes the lens from the held views, so the two mapping figures differ only by where the
  // lens came from.
  if (!orv::vision::CalibrateBoard({corners}, BoardGrid{22, 19, 5.0},
                                   {t.width, t.height}, &one, &error)) {
    std::printf("one-view fit failed: %s\n", error.c_str());
    return 1;
  }
  const Stat one_map = MappingError(cam, flat, one, 80);
  // The factor 1e4 turns a fraction per mm into percent per 100 mm: 0.0001 per mm prints as 1 %.
  std::printf("one view: rms %.3f px, tilt %.2f deg (slant %.3f %% per 100 mm), turn %.2f mrad, "
              "mapping %.2f um RMS, %.2f max\n",
              one.rms_px, one.tilt_rad * 180 / M_PI, 1e4 * one.Slant(), one.turn_rad * 1000,
              one_map.Rms(), one_map.worst);
  BoardCalibration kept;
  if (!orv::vision::FitPlane(corners, BoardGrid{22, 19, 5.0}, lens, &kept, &error)) {
    std::printf("plane through the lens failed: %s\n", error.c_str());
    return 1;
  }
  const Stat kept_map = MappingError(cam, flat, kept, 80);
  // The true tilt is the hypotenuse of the two tilts of a default OtherPose, a combination that
  // holds for small angles.
  std::printf("multi-view lens: tilt %.3f deg (true %.3f), slant %.3f %% per 100 mm, mapping %.2f "
              "um RMS, %.2f max\n",
              kept.tilt_rad * 180 / M_PI,
              std::hypot(vt::OtherPose().tilt_x, vt::OtherPose().tilt_y) * 180 / M_PI, 1e4 * kept.Slant(),
              kept_map.Rms(), kept_map.worst);

  // Sheets: the 9 x 9 figure through an uncorrected head (a head seed per sheet), measured
  // through each lens; errors against where the marks landed, in the board's frame.
  struct Variant {
    const char* name;
    bool texture, ragged, ideal;
    bool hair;  // a hair along one half of mark 14's arm
  };
  const Variant variants[] = {{"ideal picture (no noise, no JPEG)", false, false, true, false},
                              {"plain paper, straight lines", false, false, false, false},
                              {"ragged lines, plain paper", false, true, false, false},
                              {"straight lines, textured paper", true, false, false, false},
                              {"ragged lines, textured paper (all)", true, true, false, false},
                              {"all, and a hair along mark 14", true, true, false, true}};
  // With the true lens and plane no calibration error enters, so this column shows what the mark
  // finding alone contributes.
  const BoardCalibration truth_cal = cam.TrueCalibration(flat);
  std::printf("\n| sheet (%d of 9 x 9) | one-view lens, RMS / max um | multi-view lens | true lens "
              "and plane | marks refused |\n|---|---|---|---|---|\n",
              g_seeds);
  // v has to stay a reference into the array: the picture's file name below takes the row number
  // from &v - variants.
  for (const Variant& v : variants) {
    // Both arrays are indexed as cals is below: one-view lens, multi-view lens, true lens.
    Stat per[3];
    int refused[3] = {0, 0, 0};
    std::string why;
    for (int seed = 1; seed <= g_seeds; ++seed) {
      // The head depends only on the seed, so every row is measured on the same set of distorted
      // figures.
      const orv::sim::ScanHead head(100.0, seed);
      const std::vector<orv::sim::Point2> grid = vt::Grid(9, 40);
      std::vector<vt::OtherLine> ink;
      // The landed lines are in the board's frame, while the sheet is drawn in surface
      // coordinates, hence ToSurface for each point.
      for (const auto& l : vt::Land(vt::CrossFigure(grid, 80, 4), head)) {
        vt::OtherLine o;
        for (const auto& p : l) o.push_back(flat.ToSurface({p.x, p.y}));
        ink.push_back(o);
      }
      std::vector<vt::OtherHair> hairs;
      if (v.hair) {
        // Index 13 is mark 14 counted from one. The hair is placed from where that mark landed,
        // not from its nominal position, so it stays beside the arm whatever the head does.
        const orv::sim::Point2 m = head.Landed(grid[13].x, grid[13].y);
        vt::OtherHair hair;
        hair.width_mm = 0.08;
        hair.darkness = 0.85;
        for (const cv::Point2d p : {cv::Point2d(0.35, 0.17), {1.0, 0.15}, {1.8, 0.16}})
          hair.path.push_back(flat.ToSurface({m.x + p.x, m.y + p.y}));
        hairs.push_back(hair);
      }
      // Starts from the defaults again, because the ideal row switches off settings that must not
      // carry over into the next sheet.
      look = vt::OtherLook{};
      look.seed = 10 + seed;
      look.texture = v.texture;
      look.ragged = v.ragged;
      if (v.ideal) {
        look.photon_gain = 0;
        look.jpeg_quality = 0;
        look.vignetting = 0;
      }
      const cv::Mat sheet = cam.Sheet(ink, hairs, look);
      if (seed == 1) Save(std::string("sheet_") + std::to_string(&v - variants) + ".png", sheet);
      std::vector<cv::Point2d> nominal;
      for (const auto& p : grid) nominal.push_back({p.x, p.y});
      const BoardCalibration* cals[3] = {&one, &kept, &truth_cal};
      for (int c = 0; c < 3; ++c) {
        const orv::vision::CrossResult r = orv::vision::MeasureCrosses(sheet, *cals[c], nominal);
        // A sheet that fails adds its refused marks to the count but nothing to the errors, so RMS
        // and maximum cover only the sheets that were measured. Only the row's first error message
        // is kept.
        if (!r.ok) {
          refused[c] += static_cast<int>(r.refused.size());
          if (why.empty()) why = r.error;
          continue;
        }
        // The centres are matched to the marks by index, in the order of nominal.
        for (size_t k = 0; k < grid.size(); ++k) {
          const orv::sim::Point2 landed = head.Landed(grid[k].x, grid[k].y);
          per[c].Add(1000 * cv::norm(r.centres[k] - cv::Point2d(landed.x, landed.y)));
        }
      }
    }
    std::printf("| %s |", v.name);
    for (int c = 0; c < 3; ++c) {
      // No sheet of this row was measured through this lens; a dash keeps Rms's 0 from reading as
      // a perfect result.
      if (per[c].n == 0) {
        std::printf(" - |");
      } else {
        std::printf(" %.2f / %.1f |", per[c].Rms(), per[c].worst);
      }
    }
    std::printf(" %d, %d, %d%s%s |\n", refused[0], refused[1], refused[2], why.empty() ? "" : ": ",
                why.c_str());
  }
  return 0;
}
