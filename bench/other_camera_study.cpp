// Not timed: the vision library on a camera it was not written against (vision/sim/other_camera.h:
// non-square pixels, the principal point off the centre, tangential terms, tilt, defocus,
// vignetting, photon noise, JPEG, ragged burnt marks, paper texture). The figures of
// vision/README.md's table "A camera we did not draw".
//
// other_camera_study [--pictures DIR] [--seeds N]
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

std::string g_pictures;

void Save(const std::string& name, const cv::Mat& picture) {
  if (!g_pictures.empty()) cv::imwrite(g_pictures + "/" + name, picture);
}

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
  for (double y = -area / 2; y <= area / 2 + 1e-9; y += area / 20) {
    for (double x = -area / 2; x <= area / 2 + 1e-9; x += area / 20) {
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
  }
  const vt::OtherCamera cam;
  vt::OtherLook look;

  // The lens over held views of a smaller board.
  const int lens_cols = 9, lens_rows = 7;
  const double lens_spacing = 8.0;
  std::vector<std::vector<cv::Point2f>> views;
  const std::vector<vt::OtherBoard> held = cam.HeldBoards(lens_cols, lens_rows, lens_spacing, 14);
  for (size_t k = 0; k < held.size(); ++k) {
    look.seed = 100 + k;
    const cv::Mat pic = cam.Board(held[k], look);
    Save("held_" + std::to_string(k) + ".png", pic);
    std::vector<cv::Point2f> corners;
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
  if (!orv::vision::CalibrateBoard({corners}, BoardGrid{22, 19, 5.0},
                                   {t.width, t.height}, &one, &error)) {
    std::printf("one-view fit failed: %s\n", error.c_str());
    return 1;
  }
  const Stat one_map = MappingError(cam, flat, one, 80);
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
  std::printf("multi-view lens: tilt %.3f deg (true %.3f), slant %.3f %% per 100 mm, mapping %.2f "
              "um RMS, %.2f max\n",
              kept.tilt_rad * 180 / M_PI,
              std::hypot(cam.Lens().fx * 0 + 0.006, 0.004) * 180 / M_PI, 1e4 * kept.Slant(),
              kept_map.Rms(), kept_map.worst);

  // Marks: the 9 x 9 figure landed through an uncorrected head, on paper.
  const orv::sim::ScanHead head(100.0, 5);
  const std::vector<orv::sim::Point2> grid = vt::Grid(9, 40);
  const auto lines = vt::Land(vt::CrossFigure(grid, 80, 4), head);
  std::vector<vt::OtherLine> ink;
  for (const auto& l : lines) {
    vt::OtherLine o;
    for (const auto& p : l) o.push_back({p.x, p.y});
    ink.push_back(o);
  }
  std::vector<cv::Point2d> nominal;
  for (const auto& p : grid) nominal.push_back({p.x, p.y});
  struct Variant {
    const char* name;
    bool texture;
    bool ragged;
    bool ideal;
  };
  for (const Variant& v : {Variant{"ideal", false, false, true}, Variant{"plain", false, false, false}, Variant{"ragged", false, true, false},
                           Variant{"texture", true, false, false}, Variant{"ragged+texture", true, true, false}}) {
    look = vt::OtherLook{};
    look.seed = 11;
    look.texture = v.texture;
    look.ragged = v.ragged;
    if (v.ideal) {
      look.photon_gain = 0;
      look.jpeg_quality = 0;
      look.vignetting = 0;
    }
    const cv::Mat sheet = cam.Sheet(ink, {}, look);
    Save(std::string("sheet_") + v.name + ".png", sheet);
    for (const auto& [cal_name, cal] :
         {std::pair<const char*, BoardCalibration>{"one-view", one},
          std::pair<const char*, BoardCalibration>{"multi-view", kept},
          std::pair<const char*, BoardCalibration>{"true lens", cam.TrueCalibration(flat)}}) {
      const orv::vision::CrossResult r = orv::vision::MeasureCrosses(sheet, cal, nominal);
      if (!r.ok) {
        std::printf("%s, %s: %s\n", v.name, cal_name, r.error.c_str());
        continue;
      }
      Stat s;
      for (size_t k = 0; k < grid.size(); ++k) {
        const orv::sim::Point2 landed = head.Landed(grid[k].x, grid[k].y);
        const cv::Point2d truth = flat.ToBoard({landed.x, landed.y});
        s.Add(1000 * cv::norm(r.centres[k] - truth));
      }
      std::printf("%-16s %-10s %.2f um RMS, %.2f max, spread %.2f um\n", v.name, cal_name,
                  s.Rms(), s.worst, 1000 * r.spread);
    }
  }
  return 0;
}
