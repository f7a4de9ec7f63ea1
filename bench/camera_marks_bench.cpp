// camera marks on a 5-megapixel picture of a 17 x 17 sheet against a simple peer in Python, a
// threshold, the connected components and their centroids (camera_marks_peer.py,
// python3-opencv; target: the tool within 1.5 x the peer's wall time). Both as whole processes,
// wall time, on the same picture; then the tool alone on a picture of noise, which it gives up
// after a sample of its marks. Bench only: without python3-opencv the peer reports an error.
//
// The picture is drawn by the independent camera (vision/sim/other_camera.h) with every effect:
// 2448 x 2048 pixels, crosses of 2.5 mm 6.25 mm apart over 100 mm (the densest 17 x 17 sheet
// whose rings stay off the neighbours in that view; 4 mm crosses need 133 mm), through the true
// lens and plane written as the vision service's camera.yml.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <opencv2/imgcodecs.hpp>
#include <string>

#include "sim/scan_head.h"
#include "vision/camera_model.h"
#include "vision/sim/other_camera.h"
#include "vision/sim/vision_test_scene.h"

namespace {

namespace fs = std::filesystem;
namespace vt = orv::vision::testing;

struct Sheet {
  fs::path dir, folder, picture, noise;
};

// Made once: the folder with the lens and plane, the sheet's picture and a picture of noise.
const Sheet& TheSheet() {
  static const Sheet sheet = [] {
    Sheet s;
    s.dir = fs::temp_directory_path() / ("orvcali-marks-bench-" + std::to_string(::getpid()));
    s.folder = s.dir / "vision";
    fs::create_directories(s.folder);
    const vt::OtherCamera camera;
    const vt::OtherBoard board = vt::OtherBoard::Flat(22, 19, 5.0, 0.3, -0.2, 0.002);
    std::ofstream(s.folder / "camera.yml")
        << orv::vision::SerializeCalibration(camera.TrueCalibration(board));
    std::ofstream(s.folder / "vision.yml")
        << "%YAML:1.0\n---\ncalib_space: 5.\ncross_size: 2.5\nboard_cols: 22\nboard_rows: 19\n";
    const orv::sim::ScanHead head(120.0, 3);
    // The crosses, their rings and the orientation glyph, whose corner falls beside mark 98.
    const std::vector<std::vector<orv::sim::Point2>> figure =
        vt::CrossFigure(vt::Grid(17, 50), 100, 2.5);
    std::vector<vt::OtherLine> ink;
    for (const orv::sim::InkLine& line : vt::Land(figure, head)) {
      vt::OtherLine on_board;
      for (const orv::sim::Point2& p : line) on_board.push_back(board.ToSurface({p.x, p.y}));
      ink.push_back(on_board);
    }
    s.picture = s.dir / "sheet.png";
    cv::imwrite(s.picture.string(), camera.Sheet(ink, {}, vt::OtherLook{}));
    cv::Mat noise(camera.Lens().height, camera.Lens().width, CV_8UC1);
    cv::randu(noise, 0, 256);
    s.noise = s.dir / "noise.png";
    cv::imwrite(s.noise.string(), noise);
    return s;
  }();
  return sheet;
}

void RunCommand(benchmark::State& state, const std::string& command, bool must_succeed) {
  const fs::path err = TheSheet().dir / "stderr.txt";
  for (auto _ : state) {
    const int status = std::system((command + " >/dev/null 2>" + err.string()).c_str());
    if (must_succeed && status != 0) {
      std::ifstream in(err);
      const std::string why((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      state.SkipWithError(("failed: " + command + ": " + why).c_str());
      return;
    }
  }
}

std::string Marks(const fs::path& picture, int points, double area) {
  const Sheet& s = TheSheet();
  return std::string(ORVCALI_BIN) + " camera marks --calibration " + s.folder.string() +
         " --points " + std::to_string(points) + " --area " + std::to_string(area) + " -o " +
         (s.dir / "marks.txt").string() + " " + picture.string();
}

void BM_ToolMarks17(benchmark::State& state) {
  RunCommand(state, Marks(TheSheet().picture, 17, 100), true);
}
BENCHMARK(BM_ToolMarks17)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_PythonPeer17(benchmark::State& state) {
  RunCommand(state, "/usr/bin/python3 " ORV_PEER " " + TheSheet().picture.string() + " 289", true);
}
BENCHMARK(BM_PythonPeer17)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A picture of nothing but noise, 9 x 9 over 80 mm: refused (status 1) after a sample.
void BM_ToolNoise9(benchmark::State& state) {
  RunCommand(state, Marks(TheSheet().noise, 9, 80), false);
}
BENCHMARK(BM_ToolNoise9)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TheSheet();  // drawn before any timing
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(TheSheet().dir);
  return 0;
}
