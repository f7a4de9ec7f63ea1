// The vision service on the simulated camera (5 megapixels): CalibGalv on the 9 and the 81
// marks of a CCD run, each a full picture taken and measured (target: under 1 s), and
// GetWorkerBmp, the live picture the wizard draws every 150 ms on its user-interface thread
// (target: at most 30 ms), with the 81 marks on the sheet, unchanged and while a run burns.
// And the lens fit of camera calibrate on 10 to 80 views of the 9 x 6 photographs, for the cap
// of 40 views the command uses (the fit's cost grows faster than the number of views).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "framework/window_state.h"
#include "platform/text_codec.h"
#include "simhost/work_surface.h"
#include "vision/camera_model.h"
#include "vision/opencv_vision.h"
#include "vision/picture_input.h"
#include "vision/sim/sim_frame_source.h"

namespace {

using orv::vision::OpenCvVision;
using orv::vision::SimFrameSource;

// The CCD form's figure of an n x n grid over 80 mm, burnt where it is commanded (the
// measurement's cost does not depend on where the marks land).
void Burn(orv::host::WorkSurface* surface, int n) {
  surface->Clear();
  auto line = [surface](double x0, double y0, double x1, double y1) {
    std::vector<orv::host::PointMm> pts;
    const int steps = static_cast<int>(std::ceil(std::hypot(x1 - x0, y1 - y0) / 0.25));
    for (int s = 0; s <= steps; ++s) {
      pts.push_back({x0 + (x1 - x0) * s / steps, y0 + (y1 - y0) * s / steps});
    }
    surface->Burn(1, std::move(pts));
  };
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const double x = -40 + 80.0 * c / (n - 1), y = 40 - 80.0 * r / (n - 1);
      for (double d : {0.0, 0.1, -0.1}) {
        line(x - 2, y + d, x + 2, y + d);
        line(x + d, y - 2, x + d, y + 2);
      }
      std::vector<orv::host::PointMm> rings;
      for (double rr : {4.0, 4.1, 4.2})
        for (int a = 0; a <= 360; a += 5)
          rings.push_back(
              {x - 0.1 + rr * std::cos(a * M_PI / 180), y + rr * std::sin(a * M_PI / 180)});
      surface->Burn(1, std::move(rings));
    }
  }
}

struct Bench {
  Bench() {
    folder = std::filesystem::temp_directory_path() / "orvcali_vision_bench";
    std::filesystem::create_directories(folder);
    auto src = std::make_unique<SimFrameSource>(&surface, 1);
    source = src.get();
    service = std::make_unique<OpenCvVision>(std::move(src), orv::FromUtf8(folder.string()));
    source->PlaceBoard();
    if (service->CalibCCD() == 0) {
      std::fprintf(stderr, "vision_bench: %s\n", service->LastError().c_str());
      std::exit(1);
    }
    source->RemoveBoard();
  }
  std::filesystem::path folder;
  orv::host::WorkSurface surface;
  SimFrameSource* source = nullptr;
  std::unique_ptr<OpenCvVision> service;
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

void BM_CalibGalv(benchmark::State& state) {
  Bench& b = TheBench();
  const int n = static_cast<int>(state.range(0));
  Burn(&b.surface, n);
  for (auto _ : state) {
    std::vector<tagPOINTF> points;
    if (b.service->CalibGalv(n * n, points, 40, 40) == 0) {
      state.SkipWithError(b.service->LastError().c_str());
      break;
    }
    benchmark::DoNotOptimize(points.data());
  }
}
BENCHMARK(BM_CalibGalv)->Arg(3)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetWorkerBmp(benchmark::State& state) {
  Bench& b = TheBench();
  Burn(&b.surface, 9);
  for (auto _ : state) {
    bool del = false;
    std::unique_ptr<VisionBitmap> frame(b.service->GetWorkerBmp(del));
    if (frame == nullptr) {
      state.SkipWithError("no frame");
      break;
    }
    benchmark::DoNotOptimize(frame->pixels.data());
  }
}
BENCHMARK(BM_GetWorkerBmp)->Unit(benchmark::kMillisecond)->UseRealTime();

// While a run burns lines, every tick's picture is drawn anew.
void BM_GetWorkerBmpWhileMarking(benchmark::State& state) {
  Bench& b = TheBench();
  Burn(&b.surface, 9);
  for (auto _ : state) {
    b.surface.Burn(2, {{0.0, 0.0}, {1.0, 0.0}});
    bool del = false;
    std::unique_ptr<VisionBitmap> frame(b.service->GetWorkerBmp(del));
    if (frame == nullptr) {
      state.SkipWithError("no frame");
      break;
    }
    benchmark::DoNotOptimize(frame->pixels.data());
  }
}
BENCHMARK(BM_GetWorkerBmpWhileMarking)->Unit(benchmark::kMillisecond)->UseRealTime();

// The corners of the five photographs, each repeated with a shift of a tenth of a pixel so that
// every view differs.
void BM_LensFit(benchmark::State& state) {
  const orv::vision::BoardGrid grid{9, 6, 25.0};
  std::vector<std::vector<cv::Point2f>> photos;
  for (int k = 1; k <= 5; ++k) {
    cv::Mat gray;
    orv::Fault why;
    const std::string name = std::string(ORV_TESTDATA) + "/left0" + std::to_string(k) + ".jpg";
    std::vector<cv::Point2f> corners;
    if (orv::vision::ReadPictureFile(name, &gray, &why) != orv::vision::PictureRead::kOk ||
        !orv::vision::FindBoard(gray, grid, &corners)) {
      state.SkipWithError("the photographs cannot be read");
      return;
    }
    photos.push_back(std::move(corners));
  }
  std::vector<std::vector<cv::Point2f>> views;
  for (int i = 0; i < state.range(0); ++i) {
    views.push_back(photos[i % 5]);
    for (cv::Point2f& p : views.back()) p.x += 0.1f * (i / 5);
  }
  for (auto _ : state) {
    orv::vision::BoardCalibration cal;
    std::string error;
    if (!orv::vision::CalibrateBoard(views, grid, {640, 480}, &cal, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(cal);
  }
}
BENCHMARK(BM_LensFit)->Arg(10)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
