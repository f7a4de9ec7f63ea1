// Not timed: the camera against realistic pictures (sim/realism.h), the table of vision/sim/README.md.
//
//   camera_realism [--seeds N] [--effects LIST] [--no-road] [--no-marks] [--pictures DIR]
//
// For no effect, each effect alone and all of them: over camera seeds 1..N (each with its own
// board calibration) and head seeds 1..N, the 9 x 9 figure of the CCD form is burnt through the
// uncorrected head and measured by the vision service; the table gives the board calibration's
// reprojection error, the marks' centre error in pixels against the simulation's truth, and the
// measurements that failed. Then, with all effects on, the whole CCD road (orvcali sim ccd) on
// each head seed with each camera seed, beside the ruler road (orvcali demo) on the same head:
// the 9 x 9 result over the calibration area. --pictures writes what the camera saw (crops of the
// first seeds' pictures with all effects on and with each alone) as PNG files.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "sim/realism.h"
#include "sim/scan_head.h"
#include "simhost/work_surface.h"
#include "vision/opencv_vision.h"
#include "vision/sim/sim_frame_source.h"
#include "vision/sim/vision_test_scene.h"

namespace {

namespace vt = orv::vision::testing;
using orv::sim::Point2;

constexpr double kField = 100.0, kHalf = 40.0, kMark = 4.0;

struct Stats {
  double sum2 = 0, max = 0;
  int n = 0;
  void Add(double e) {
    sum2 += e * e;
    max = std::max(max, e);
    ++n;
  }
  double Rms() const { return n > 0 ? std::sqrt(sum2 / n) : 0.0; }
};

struct EffectRow {
  std::string name;
  Stats centre_px;      // the marks' centre error
  double board_px = 0;  // the worst board calibration's reprojection error
  int boards_failed = 0, measurements = 0, failed = 0;
  std::string first_failure;
  std::string worst;  // where the largest centre error lies
};

void Burn(orv::host::WorkSurface* surface, const std::vector<orv::sim::InkLine>& lines) {
  surface->Clear();
  for (const orv::sim::InkLine& line : lines) {
    std::vector<orv::host::PointMm> pts;
    for (Point2 p : line) pts.push_back({p.x, p.y});
    surface->Burn(1, std::move(pts));
  }
}

// Crops of one picture around a mark at the centre, one near a corner and the board's corner.
void WriteCrops(const cv::Mat& gray, const orv::sim::SimCamera& camera, const std::string& stem) {
  auto crop = [&](Point2 surface, int size, const std::string& name) {
    const Point2 px = camera.Project(surface);
    const int x = std::clamp(static_cast<int>(px.x) - size / 2, 0, gray.cols - size);
    const int y = std::clamp(static_cast<int>(px.y) - size / 2, 0, gray.rows - size);
    cv::Mat big;  // four times enlarged, each pixel a square, to see the pixels
    cv::resize(gray(cv::Rect(x, y, size, size)), big, cv::Size(), 4, 4, cv::INTER_NEAREST);
    cv::imwrite(stem + name + ".png", big);
  };
  crop({0, 0}, 120, "_centre");
  crop({kHalf, -kHalf}, 120, "_corner");
  cv::Mat half;
  cv::resize(gray, half, cv::Size(), 0.4, 0.4, cv::INTER_AREA);
  cv::imwrite(stem + "_whole.png", half);
}

EffectRow MeasureEffect(const std::string& name, unsigned effects, int seeds,
                        const std::string& pictures) {
  EffectRow row;
  row.name = name;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("orvcali_camera_realism_" + std::to_string(getpid()));
  const std::vector<Point2> nominal = vt::Grid(9, kHalf);
  for (int c = 1; c <= seeds; ++c) {
    orv::host::WorkSurface surface;
    auto owned = std::make_unique<orv::vision::SimFrameSource>(&surface, c, effects);
    orv::vision::SimFrameSource* source = owned.get();
    std::filesystem::remove_all(folder);
    orv::vision::OpenCvVision vision(std::move(owned), orv::FromUtf8(folder.string()));
    source->PlaceBoard();
    const orv::sim::BoardPlacement board = *source->LastPlacement();
    if (!pictures.empty() && c == 1) {
      cv::Mat gray;
      source->Grab(&gray);
      const Point2 px = source->Camera().Project(board.ToSurface(board.layout.Corner(0, 0)));
      const int x = std::clamp(static_cast<int>(px.x) - 150, 0, gray.cols - 300);
      const int y = std::clamp(static_cast<int>(px.y) - 150, 0, gray.rows - 300);
      cv::imwrite(pictures + "/" + name + "_board.png", gray(cv::Rect(x, y, 300, 300)));
    }
    if (vision.CalibCCD() == 0) {
      ++row.boards_failed;
      if (row.first_failure.empty())
        row.first_failure = "camera " + std::to_string(c) + ": " + vision.LastError();
      continue;
    }
    row.board_px = std::max(row.board_px, vision.Calibration()->rms_px);
    source->RemoveBoard();
    for (int h = 1; h <= seeds; ++h) {
      const orv::sim::ScanHead head(kField, h);
      Burn(&surface, vt::Land(vt::CrossFigure(nominal, 2 * kHalf, kMark), head));
      if (!pictures.empty() && c == 1 && h == 1) {
        cv::Mat gray;
        source->Grab(&gray);
        WriteCrops(gray, source->Camera(), pictures + "/" + name);
      }
      std::vector<tagPOINTF> points;
      ++row.measurements;
      if (vision.CalibGalv(81, points, static_cast<int>(kHalf), static_cast<int>(kHalf)) == 0) {
        ++row.failed;
        if (row.first_failure.empty()) {
          row.first_failure = "camera " + std::to_string(c) + ", head " + std::to_string(h) + ": " +
                              vision.LastError();
        }
        continue;
      }
      for (size_t k = 0; k < nominal.size(); ++k) {
        const Point2 landed = head.Landed(nominal[k].x, nominal[k].y);
        const Point2 truth = board.ToBoard(landed);
        // The picture's scale where the mark lies.
        const Point2 a = source->Camera().Project(landed);
        const Point2 b = source->Camera().Project({landed.x + 0.01, landed.y});
        const double px_per_mm = std::hypot(b.x - a.x, b.y - a.y) / 0.01;
        const double e = std::hypot(points[k].x - truth.x, points[k].y - truth.y) * px_per_mm;
        if (e > row.centre_px.max) {
          row.worst = "camera " + std::to_string(c) + ", head " + std::to_string(h) + ", mark " +
                      std::to_string(k + 1);
        }
        row.centre_px.Add(e);
      }
    }
  }
  std::filesystem::remove_all(folder);
  return row;
}

// The "9 x 9 through 3 x 3" line's area RMS (um) of a command's output; < 0: none, with *why
// (if given) the tool's own words for the failure.
double AreaRms(const std::string& command, int column, std::string* why = nullptr) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char line[512];
  double value = -1;
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    if (why != nullptr && why->empty() && std::strncmp(line, "orvcali: ", 9) == 0) {
      *why = line + 9;
      while (!why->empty() && (why->back() == '\n' || why->back() == '\r')) why->pop_back();
    }
    if (std::strncmp(line, "9 x 9 through 3 x 3", 19) != 0) continue;
    double v[6] = {};
    const int got =
        std::sscanf(line + 19, "%lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    if (got > column) value = v[column];
  }
  return pclose(pipe) == 0 ? value : -1;
}

}  // namespace

int main(int argc, char** argv) {
  int seeds = 10;
  bool road = true, marks = true;
  std::string pictures, only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seeds") == 0 && i + 1 < argc) {
      seeds = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--effects") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else if (std::strcmp(argv[i], "--no-road") == 0) {
      road = false;
    } else if (std::strcmp(argv[i], "--no-marks") == 0) {
      marks = false;
    } else if (std::strcmp(argv[i], "--pictures") == 0 && i + 1 < argc) {
      pictures = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: camera_realism [--seeds N] [--effects LIST] [--no-road] [--no-marks] "
                   "[--pictures DIR]\n");
      return 2;
    }
  }
  if (seeds < 1 || seeds > 100) {
    std::fprintf(stderr, "camera_realism: --seeds takes 1 to 100\n");
    return 2;
  }
  if (!pictures.empty()) std::filesystem::create_directories(pictures);

  std::vector<std::pair<std::string, unsigned>> rows;
  if (only.empty()) {
    rows.push_back({"none", 0});
    for (const orv::sim::EffectInfo& e : orv::sim::Effects()) rows.push_back({e.name, e.bit});
    rows.push_back({"all", orv::sim::kAllEffects});
  } else {
    unsigned effects = 0;
    std::string why;
    if (!orv::sim::ParseRealism(only, &effects, &why)) {
      std::fprintf(stderr, "camera_realism: --effects: %s\n", why.c_str());
      return 2;
    }
    rows.push_back({orv::sim::RealismText(effects), effects});
  }

  if (!marks) rows.clear();
  if (marks) {
    std::printf(
        "Marks: the 9 x 9 figure through the uncorrected head, camera seeds 1..%d x head "
        "seeds 1..%d\n\n",
        seeds, seeds);
    std::printf(
        "| effects | board reprojection, worst (px) | centre RMS (px) | centre max (px), where | "
        "measurements failed |\n|---|---|---|---|---|\n");
  }
  bool all_met = true;
  for (const auto& [name, effects] : rows) {
    const EffectRow r = MeasureEffect(name, effects, seeds, pictures);
    std::printf(
        "| %s | %.3f%s | %.3f | %.3f (%s) | %d of %d%s%s |\n", r.name.c_str(), r.board_px,
        r.boards_failed ? (" (" + std::to_string(r.boards_failed) + " failed)").c_str() : "",
        r.centre_px.Rms(), r.centre_px.max, r.worst.c_str(), r.failed, r.measurements,
        r.first_failure.empty() ? "" : "; ", r.first_failure.c_str());
    std::fflush(stdout);
    if (effects == orv::sim::kAllEffects) {
      all_met = r.board_px <= 0.3 && r.boards_failed == 0 && r.failed == 0 &&
                r.centre_px.Rms() <= 0.10 && r.centre_px.max <= 0.35;
    }
  }

  if (road) {
    std::printf(
        "\nThe CCD road with every effect (orvcali sim ccd --realism all) on each head with "
        "camera seeds 1..%d, beside the ruler road (orvcali demo) on the same head: the 9 x 9 "
        "result over the area, RMS in um\n\n| head seed | ruler 9 x 9 | CCD 9 x 9, RMS over "
        "the cameras | CCD worst (camera) | cameras over 10 um | runs failed |\n"
        "|---|---|---|---|---|---|\n",
        seeds);
    Stats ccd, ruler;
    int over = 0, failed = 0, worse_heads = 0;
    std::vector<std::string> failures;  // each failed run and the tool's words
    for (int h = 1; h <= seeds; ++h) {
      const std::string seed = " --seed " + std::to_string(h);
      const double b = AreaRms(std::string(ORVCALI_BIN) + " demo -q" + seed + " 2>&1", 0);
      Stats head;
      int head_over = 0, head_failed = 0, worst_camera = 0;
      for (int c = 1; c <= seeds; ++c) {
        std::string why;
        const double a = AreaRms(std::string(ORVCALI_BIN) + " sim ccd --realism all -q" + seed +
                                     " --camera-seed " + std::to_string(c) + " 2>&1",
                                 2, &why);
        if (a < 0) {
          ++head_failed;
          failures.push_back("head " + std::to_string(h) + ", camera " + std::to_string(c) + ": " +
                             (why.empty() ? "no result" : why));
          continue;
        }
        if (a > head.max) worst_camera = c;
        head.Add(a);
        ccd.Add(a);
        head_over += a > 10.0;
      }
      if (b >= 0) ruler.Add(b);
      over += head_over;
      failed += head_failed + (b < 0);
      worse_heads += head.Rms() > b;
      std::printf("| %d | %.1f | %.1f | %.1f (%d) | %d | %d |\n", h, b, head.Rms(), head.max,
                  worst_camera, head_over, head_failed);
      std::fflush(stdout);
    }
    std::printf(
        "\nCCD: RMS over the %d runs %.1f um, worst %.1f um, %d runs over 10 um; ruler: %.1f um, "
        "worst %.1f um; the CCD road worse than the ruler (RMS over its cameras) on %d of %d "
        "heads; %d runs failed\n",
        ccd.n, ccd.Rms(), ccd.max, over, ruler.Rms(), ruler.max, worse_heads, seeds, failed);
    for (const std::string& f : failures) std::printf("- %s\n", f.c_str());
    all_met = all_met && failed == 0 && over == 0;
  }
  std::printf("\n%s\n", all_met ? "targets met" : "targets missed");
  return all_met ? 0 : 1;
}
