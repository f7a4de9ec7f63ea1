// orvcali camera calibrate: the vision service's board calibration on pictures from any camera.
// orvcali sim ccd: the camera road on the simulated head and camera without the dialogs: the
// board calibration, a 3 x 3 round and a 9 x 9 round through it measured by the camera and
// fitted by the engine, then the nine-point transform; errors against the simulation's truth,
// taken in the board's frame (the board is the field's reference).
#include "apps/orvcali/cmd_camera.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "apps/orvcali/calib_steps.h"
#include "apps/orvcali/camera_common.h"
#include "apps/orvcali/cli_args.h"
#include "apps/orvcali/cli_io.h"
#include "apps/orvcali/cli_text.h"
#include "apps/orvcali/commands.h"
#include "apps/orvcali/fault_text.h"
#include "apps/orvcali/sim_lab.h"
#include "apps/orvcali/tool_library.h"
#include "dialogs/common/figures.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/quiet_stderr.h"
#include "platform/text_codec.h"
#include "platform/write_rule.h"
#include "sim/realism.h"
#include "simhost/work_surface.h"
#include "vision/camera_model.h"
#include "vision/opencv_vision.h"
#include "vision/picture_input.h"
#include "vision/sim/sim_frame_source.h"

namespace orvcali {

namespace {

// The board's square sizes the camera commands take, as the vision service's settings.
constexpr double kMinSpacingMm = 0.1, kMaxSpacingMm = 1000;
// Views the lens fit uses at most (a sample spread over the run beyond), and at least.
constexpr int kMaxViews = 40;
constexpr int kMinViews = 3;
// A line of progress on standard error every so many pictures.
constexpr int kProgressEvery = 50;
// Pixels searched for the board at once. A search's working memory grows with its pixels (about
// 200 bytes a pixel, vision::BoardSearchPixels), and the detector's own threads share the cores
// with the batch's: on 160 pictures of 640 x 480 with 8 cores allowed, 3 searches at once took
// 10.3 s and 260 MB, 4 took 8.0 s and 317 MB, 8 took 7.5 s and 508 MB; at 1280 x 960 on 4 cores
// 1 took 58 s and 453 MB, 2 took 46 s and 639 MB, 4 took 48 s and 964 MB; on 2 cores 1 at once
// took 28 s against 17 s for 2 (bench/camera_calibrate_bench).
constexpr int64_t kSearchPixelsAtOnce = 1'000'000;

// How many pictures of size are searched at once: one per core allowed (not the machine's
// cores: more threads than cores only add memory), within kSearchPixelsAtOnce, and two when two
// cores are allowed, which the detector alone does not keep busy.
size_t BatchSize(cv::Size size) {
  const int64_t pixels = std::max<int64_t>(1, orv::vision::BoardSearchPixels(size));
  const int64_t by_memory = std::max<int64_t>(2, kSearchPixelsAtOnce / pixels);
  const int64_t cores = orv::CoresAllowed();
  return static_cast<size_t>(std::clamp<int64_t>(std::min(cores, by_memory), 1, 16));
}

// Marks the figure through card onto a fresh sheet, each line burnt as the marking manager burns
// it.
void MarkOnNewSheet(SimLab& lab, tagLmcPar& card, const std::vector<tagPathData>& figure,
                    orv::host::WorkSurface* surface) {
  surface->Clear();
  for (const tagPathData& path : figure) {
    for (const std::vector<tagPOINTF>& line : path.vLines) {
      std::vector<orv::host::PointMm> burnt;
      for (const FieldPoint& p : lab.Burn(card, line)) burnt.push_back({p.x, p.y});
      surface->Burn(1, std::move(burnt));
    }
  }
}

// Running rms and largest length of offsets given in mm and kept in µm. Adding (0.003, 0.004)
// gives 5 for both; adding (0, 0) next gives rms sqrt(25 / 2) = 3.54 and leaves the maximum at 5.
// n is raised before the division, so the first offset divides by one.
struct Errors {
  double rms_um = 0, max_um = 0;
  int n = 0;
  double sum = 0;
  void Add(double dx, double dy) {
    const double e = std::hypot(dx, dy) * 1000;
    sum += e * e;
    max_um = std::max(max_um, e);
    rms_um = std::sqrt(sum / ++n);
  }
};

// A dense grid marked through card, in the board's frame: inside the area and over the field.
void VerifyInBoard(SimLab& lab, tagLmcPar& card, const orv::sim::BoardPlacement& board,
                   double field, double area, Errors* in_area, Errors* in_field) {
  // The points run from the top left, edges included. For a field of 100 they are 2.5 mm apart,
  // and an area of 80 holds 33 x 33 of them.
  constexpr int kGrid = 41;
  for (int r = 0; r < kGrid; ++r) {
    for (int c = 0; c < kGrid; ++c) {
      const FieldPoint p{-field / 2 + field * c / (kGrid - 1), field / 2 - field * r / (kGrid - 1)};
      const FieldPoint landed = lab.MarkThrough(card, p);
      // The landing place is turned into the board's frame before it is compared with the
      // commanded point, so the board's shift and rotation count as part of the error until a
      // correction has taken them up.
      const orv::sim::Point2 b = board.ToBoard({landed.x, landed.y});
      in_field->Add(b.x - p.x, b.y - p.y);
      // The small allowance keeps points on the area's edge inside despite rounding.
      if (std::fabs(p.x) <= area / 2 + 1e-9 && std::fabs(p.y) <= area / 2 + 1e-9) {
        in_area->Add(b.x - p.x, b.y - p.y);
      }
    }
  }
}

}  // namespace


int CameraCalibrate(const CameraCalibrateOptions& o) {
  // Our own messages name the file at fault; the video back ends' chatter would only confuse.
  cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
  if (o.cols < 3 || o.rows < 3) return Fail(2, ToolText("IDS_CLI_BOARD_SMALL", {"--board"}));
  if (!(o.spacing >= kMinSpacingMm && o.spacing <= kMaxSpacingMm)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", o.spacing);
    return Fail(2, ToolText("IDS_CLI_SPACING_RANGE", {"--spacing", buf}));
  }
  const orv::vision::BoardGrid grid{o.cols, o.rows, o.spacing};
  // --calibration DIR: the lens goes where the board stage and camera marks look for it.
  std::string out = o.out, option = "-o";
  if (!o.calibration.empty()) {
    std::wstring folder;
    std::string error;
    if (!MakeOutputFolder("--calibration", o.calibration, &folder, &error)) return Fail(2, error);
    out = orv::ToUtf8(orv::JoinPath(folder, L"camera.yml"));
    option = "--calibration";
  }
  if (!out.empty()) {
    const std::string why = WriteRefusalText(AbsolutePath(out), orv::kCameraFile);
    if (!why.empty()) return Fail(2, option + " " + out + ": " + why);
  }
  // Each picture is checked as it comes; a batch (BatchSize) is searched for the board at once,
  // and only the corners are kept.
  std::vector<std::vector<cv::Point2f>> found;
  std::vector<std::string> missed;
  std::string larger;  // the first picture whose board is part of a larger one, said
  std::unordered_map<uint64_t, std::string> seen;  // pixel hash: the first picture with them
  cv::Size size;
  int read = 0;
  size_t batch_size = 1;  // set by the first picture's size
  std::vector<std::pair<std::string, cv::Mat>> batch;
  auto search = [&] {
    std::vector<std::vector<cv::Point2f>> corners(batch.size());
    std::vector<char> ok(batch.size(), 0);
    std::vector<orv::Fault> beyond(batch.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
      for (size_t i; (i = next.fetch_add(1)) < batch.size();) {
        ok[i] = orv::vision::FindBoard(batch[i].second, grid, &corners[i]);
        if (ok[i]) beyond[i] = orv::vision::BoardExtends(batch[i].second, grid, corners[i]);
      }
    };
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < std::min(batch_size, batch.size()); ++t) helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers) t.join();
    for (size_t i = 0; i < batch.size(); ++i) {
      if (ok[i] && beyond[i] && larger.empty())
        larger = ToolText("IDS_CAM_LARGER_BOARD",
                          {std::to_string(o.cols) + "x" + std::to_string(o.rows), batch[i].first,
                           FaultText(beyond[i])});
      if (ok[i]) {
        found.push_back(std::move(corners[i]));
      } else {
        missed.push_back(batch[i].first);
      }
    }
    batch.clear();
  };
  auto take = [&](const std::string& name, const cv::Mat& gray) {
    if (read++ == 0) {
      size = gray.size();
      batch_size = BatchSize(size);
    }
    if (gray.size() != size) {
      std::fprintf(stderr, "orvcali: camera calibrate: %s\n",
                   ToolText("IDS_CAM_SIZE_SKIPPED",
                            {name, std::to_string(gray.cols), std::to_string(gray.rows),
                             std::to_string(size.width), std::to_string(size.height)})
                       .c_str());
      missed.push_back(name);
      return;
    }
    const auto [first, fresh] = seen.emplace(PixelHash(gray), name);
    if (!fresh) {
      std::fprintf(stderr, "orvcali: camera calibrate: %s\n",
                   ToolText("IDS_CAM_SAME_PICTURE", {name, first->second}).c_str());
      return;
    }
    batch.emplace_back(name, gray.clone());  // a video's frame buffer is reused
    if (batch.size() == batch_size || read % kProgressEvery == 0) search();
    if (read % kProgressEvery == 0) {
      std::fprintf(stderr, "orvcali: camera calibrate: %s\n",
                   ToolText("IDS_CAM_PROGRESS", {std::to_string(read), std::to_string(found.size())})
                       .c_str());
    }
  };
  for (const std::string& name : o.pictures) {
    std::string why;
    if (!ForEachPicture(name, take, &why)) return Fail(2, name + ": " + why);
  }
  search();
  if (read == 0) return Fail(2, ToolText("IDS_CLI_NO_PICTURES"));
  // The fit's cost grows faster than the number of views: beyond the cap, views spread evenly
  // over the run are used.
  std::vector<std::vector<cv::Point2f>> views;
  const bool sampled = static_cast<int>(found.size()) > kMaxViews;
  if (!sampled) {
    views = std::move(found);
  } else {
    for (int k = 0; k < kMaxViews; ++k) views.push_back(found[k * found.size() / kMaxViews]);
  }
  orv::vision::BoardCalibration cal;
  std::string error;
  const std::string hint = "; " + ToolText("IDS_CAM_HINT");
  if (!larger.empty()) {
    // The detector found the board asked for inside a larger one: the lens it gives is fitted to
    // the wrong board, however small its error.
    error = larger + hint;
  } else if (views.empty()) {
    error = ToolText("IDS_CAM_NO_WHOLE_BOARD") + hint;
  } else if (static_cast<int>(views.size()) < kMinViews) {
    error = ToolText("IDS_CAM_TOO_FEW_VIEWS", {std::to_string(views.size())});
  } else if (!orv::vision::CalibrateBoard(views, grid, size, &cal, &error)) {
    // error says why
  } else {
    const std::string lens = orv::vision::LensProblem(cal);
    if (!lens.empty()) error = lens + hint;
  }
  if (!error.empty() && !o.json) {
    for (const std::string& name : missed)
      std::fprintf(stderr, "orvcali: camera calibrate: %s\n",
                   ToolText("IDS_CAM_NO_BOARD_IN", {name}).c_str());
    return Fail(1, error);
  }
  if (error.empty() && !out.empty()) {
    std::string why;
    if (const int status = WriteOwnFileInToolLanguage(
            AbsolutePath(out), orv::vision::SerializeCalibration(cal), orv::kCameraFile, &why)) {
      return Fail(status, why);
    }
    Wrote(out);
  }
  if (o.json) {
    std::string m = "[";
    for (size_t i = 0; i < missed.size(); ++i) m += (i ? ", " : "") + JsonString(missed[i]);
    m += "]";
    if (!error.empty()) {
      std::printf("{\"views\": %d, \"error\": %s, \"missed\": %s}\n",
                  static_cast<int>(views.size()), JsonString(error).c_str(), m.c_str());
      return 1;
    }
    std::printf(
        "{\"views\": %d, \"rms_px\": %.6g, \"fx\": %.6f, \"fy\": %.6f, \"cx\": %.6f, \"cy\": %.6f, "
        "\"k1\": %.8g, \"k2\": %.8g, \"p1\": %.8g, \"p2\": %.8g, \"k3\": %.8g, \"missed\": %s}\n",
        cal.views, cal.rms_px, cal.camera(0, 0), cal.camera(1, 1), cal.camera(0, 2),
        cal.camera(1, 2), cal.dist[0], cal.dist[1], cal.dist[2], cal.dist[3], cal.dist[4],
        m.c_str());
    return 0;
  }
  auto line = [](const std::string& text) { std::printf("%s\n", text.c_str()); };
  line(ToolText(sampled ? "IDS_CAM_VIEWS_SAMPLED" : "IDS_CAM_VIEWS_USED",
                {std::to_string(cal.views), std::to_string(read), std::to_string(size.width),
                 std::to_string(size.height)}));
  line(ToolText("IDS_CAM_REPROJECTION", {Fixed("%.4f", cal.rms_px)}));
  line(ToolText("IDS_CAM_INTRINSICS",
                {Fixed("%.3f", cal.camera(0, 0)), Fixed("%.3f", cal.camera(1, 1)),
                 Fixed("%.3f", cal.camera(0, 2)), Fixed("%.3f", cal.camera(1, 2))}));
  line(ToolText("IDS_CAM_DISTORTION",
                {Fixed("%.6g", cal.dist[0]), Fixed("%.6g", cal.dist[1]),
                 Fixed("%.6g", cal.dist[2]), Fixed("%.6g", cal.dist[3]),
                 Fixed("%.6g", cal.dist[4])}));
  line(ToolText("IDS_CAM_BOARD",
                {std::to_string(o.cols), std::to_string(o.rows), Fixed("%g", o.spacing)}));
  if (missed.empty()) {
    line(ToolText("IDS_CAM_MISSED_NONE"));
  } else {
    line(ToolText("IDS_CAM_MISSED"));
    for (const std::string& name : missed) std::printf("  %s\n", name.c_str());
  }
  // What the stored lens is for: the board stage keeps it and fits the board's plane through it.
  if (!o.calibration.empty()) {
    line(ToolText("IDS_CAM_LENS_STORED", {o.calibration}));
  } else if (!out.empty()) {
    const std::string name = "camera.yml";
    const size_t at = out.size() - std::min(out.size(), name.size());
    if (out.compare(at, std::string::npos, name) == 0 &&
        (at == 0 || out[at - 1] == '/' || out[at - 1] == '\\')) {
      line(ToolText("IDS_CAM_LENS_STORED", {at <= 1 ? (at == 0 ? "." : "/") : out.substr(0, at - 1)}));
    } else {
      line(ToolText("IDS_CAM_LENS_FILE", {out}));
    }
  }
  return 0;
}

int SimCcd(const SimCcdOptions& o) {
  std::wstring folder;
  if (!o.out.empty()) {
    std::string error;
    // Every file the run writes is checked before the first is written: the correction files and
    // the camera's files the vision service keeps in vision/.
    if (!MakeOutputFolder("-o", o.out, &folder, &error) ||
        !CheckOutputsIn("-o", folder, {"ccd_3x3.cor", "ccd_9x9.cor"}, &error) ||
        !CheckOutputsIn("-o", folder, {"vision/camera.yml", "vision/npoints.yml"}, &error,
                        orv::kCameraFile)) {
      return Fail(2, error);
    }
  } else {
    folder = orv::CreateTempFolder(L"orvcali-ccd-");
    if (folder.empty()) return Fail(1, ToolText("IDS_WORK_NO_TEMP_FOLDER"));
  }
  const double field = o.field, area = o.area;
  const int half = static_cast<int>(area / 2);  // as the CCD form passes it

  orv::host::WorkSurface surface;
  auto source_owned =
      std::make_unique<orv::vision::SimFrameSource>(&surface, o.camera_seed, o.realism);
  orv::vision::SimFrameSource* source = source_owned.get();
  orv::vision::OpenCvVision vision(std::move(source_owned), orv::JoinPath(folder, L"vision"));

  // The operator lays the board under the galvo and calibrates the camera on it.
  source->PlaceBoard();
  const orv::sim::BoardPlacement board = *source->LastPlacement();
  if (vision.CalibCCD() == 0)
    return Fail(FailedWorkStatus(), ToolText("IDS_WORK_CAMERA_FAILED", {vision.LastError()}));
  const orv::vision::BoardCalibration cal = *vision.Calibration();
  Errors mapping;
  for (double y = -area / 2; y <= area / 2 + 1e-9; y += area / 20) {
    for (double x = -area / 2; x <= area / 2 + 1e-9; x += area / 20) {
      const orv::sim::Point2 px = source->Camera().Project({x, y});
      const cv::Point2d got = cal.PixelToSurface({px.x, px.y});
      const orv::sim::Point2 truth = board.ToBoard({x, y});
      mapping.Add(got.x - truth.x, got.y - truth.y);
    }
  }
  source->RemoveBoard();
  if (vision.CompareLibrate() != 0) return Fail(1, ToolText("IDS_WORK_FIELD_NOT_CLEAR"));

  std::printf(
      "%s\n%s\n%s\n%s\n",
      ToolText("IDS_CCD_HEAD", {std::to_string(o.head_seed), std::to_string(o.camera_seed),
                                Fixed("%.0f", field), Fixed("%.0f", area), orv::MicrometreUnit()})
          .c_str(),
      ToolText("IDS_CCD_HEAD_BOARD", {Fixed("%.3f", board.dx), Fixed("%.3f", board.dy),
                                      Fixed("%.2f", board.theta * 1000)})
          .c_str(),
      ToolText("IDS_CCD_FILES", {orv::ToUtf8(folder)}).c_str(),
      o.realism == 0
          ? ""
          : (ToolText("IDS_CCD_REALISTIC", {orv::sim::RealismText(o.realism)}) + "\n").c_str());
  std::printf("%s\n\n", ToolText("IDS_CCD_CAMERA", {Fixed("%.3f", cal.rms_px),
                                                     Fixed("%.2f", mapping.rms_um),
                                                     Fixed("%.2f", mapping.max_um)})
                            .c_str());
  std::string head = Padded(ToolText("IDS_DEMO_ROUND"), 22);
  for (const char* key : {"IDS_CCD_CAM_RMS", "IDS_CCD_CAM_MAX", "IDS_DEMO_AREA_RMS",
                          "IDS_DEMO_AREA_MAX", "IDS_DEMO_FIELD_RMS", "IDS_DEMO_FIELD_MAX"}) {
    head += " " + Padded(ToolText(key), 9, true);
  }
  std::printf("%s  %s\n", head.c_str(), ToolText("IDS_DEMO_FILE").c_str());

  SimLab lab(field, o.head_seed);
  const float mark = vision.GetCCDCrossSize();
  struct Round {
    std::string name;
    int points;
    const char* file;
  };
  const Round rounds[] = {{ToolText("IDS_DEMO_UNCORRECTED"), 0, nullptr},
                          {"3 x 3", 3, "ccd_3x3.cor"},
                          {ToolText("IDS_DEMO_THROUGH", {"9", "3"}), 9, "ccd_9x9.cor"}};
  std::wstring active;
  for (const Round& round : rounds) {
    Errors camera;
    std::wstring written;
    if (round.points > 0) {
      tagLmcPar card;
      if (!CardThrough(active.empty() ? nullptr : &active, field, &card)) {
        return Fail(1, ToolText("IDS_WORK_CANNOT_MARK_THROUGH"));
      }
      std::vector<tagCalPoint> grid = orv::ResetGrid(round.points, area);
      // The CCD form's figure of the round, as its marking run builds it (the camera on).
      MarkOnNewSheet(lab, card, CameraCorrectionPoints(round.points, area, mark, true), &surface);
      std::vector<tagPOINTF> measured;
      const int n = round.points * round.points;
      if (vision.CalibGalv(n, measured, half, half) == 0) {
        return Fail(1, ToolText("IDS_CCD_MEASURE_FAILED", {round.name, vision.LastError()}));
      }
      for (int k = 0; k < n; ++k) {
        const FieldPoint landed =
            lab.LandCrossThrough(card, {grid[k].xNominal, grid[k].yNominal}, mark / 2.0f);
        const orv::sim::Point2 truth = board.ToBoard({landed.x, landed.y});
        camera.Add(measured[k].x - truth.x, measured[k].y - truth.y);
        grid[k].xMeasured = measured[k].x;
        grid[k].yMeasured = measured[k].y;
      }
      GalvoCalRecord rec;
      if (!active.empty() && (!orv::ReadCorrectionFile(active, &rec) || !orv::PrepareThrough(active, &rec))) {
        return Fail(1, ToolText("IDS_WORK_CANNOT_USE", {orv::ToUtf8(active)}));
      }
      orv::StoreStack(&rec, round.points, area, field, std::move(grid));
      written = orv::JoinPath(folder, orv::FromUtf8(round.file));
      const int status = FitAndWrite(rec, written, nullptr, nullptr, "", vision.GetMeasureNoise());
      if (status != 0) return status;
      Wrote(orv::ToUtf8(written));
      active = written;
    }
    tagLmcPar card;
    if (!CardThrough(active.empty() ? nullptr : &active, field, &card)) {
      return Fail(1, ToolText("IDS_WORK_CANNOT_MARK_THROUGH"));
    }
    Errors in_area, in_field;
    VerifyInBoard(lab, card, board, field, area, &in_area, &in_field);
    char cam_rms[16] = "-", cam_max[16] = "-";
    if (camera.n > 0) {
      std::snprintf(cam_rms, sizeof cam_rms, "%.2f", camera.rms_um);
      std::snprintf(cam_max, sizeof cam_max, "%.2f", camera.max_um);
    }
    std::printf("%s %9s %9s %9.1f %9.1f %9.1f %9.1f  %s\n", Padded(round.name, 22).c_str(),
                cam_rms, cam_max,
                in_area.rms_um, in_area.max_um, in_field.rms_um, in_field.max_um,
                written.empty() ? "-" : orv::ToUtf8(written).c_str());
  }

  // What you see is what you get: the nine-point pattern through the result, the transform, then
  // points picked in the picture are marked and land where they were picked.
  tagLmcPar card;
  if (!CardThrough(&active, field, &card)) return Fail(1, ToolText("IDS_WORK_CANNOT_MARK_RESULT"));
  MarkOnNewSheet(lab, card, CameraNinePoints(area, mark), &surface);
  if (vision.CalibNpoints(-half, half, half, half, 2 * half) == 0) {
    return Fail(FailedWorkStatus(), ToolText("IDS_WORK_NINE_POINT_FAILED", {vision.LastError()}));
  }
  Errors picked;
  for (double y = -area / 2; y <= area / 2 + 1e-9; y += area / 8) {
    for (double x = -area / 2; x <= area / 2 + 1e-9; x += area / 8) {
      const orv::sim::Point2 px = source->Camera().Project(board.ToSurface({x, y}));
      double cx = 0, cy = 0;
      if (!vision.PixelToCommand(px.x, px.y, &cx, &cy)) return Fail(1, ToolText("IDS_WORK_NO_TRANSFORM"));
      const FieldPoint landed = lab.MarkThrough(card, {cx, cy});
      const orv::sim::Point2 b = board.ToBoard({landed.x, landed.y});
      picked.Add(b.x - x, b.y - y);
    }
  }
  std::printf("\n%s\n", ToolText("IDS_CCD_PICKED", {Fixed("%.1f", picked.rms_um),
                                                     Fixed("%.1f", picked.max_um),
                                                     std::to_string(picked.n)})
                            .c_str());
  Wrote(orv::ToUtf8(orv::JoinPath(folder, L"vision")) + "/ " + ToolText("IDS_CCD_CAMERA_FILES"));
  return 0;
}

}  // namespace orvcali

// The entries the tool looks up when it loads this library (tool_library.h).
extern "C" ORVCALI_TOOL_ENTRY int OrvCaliCameraCalibrate(
    const orvcali::CameraCalibrateOptions* options, const char* command, int quiet) {
  // The name and the quiet setting are handed over before the run, which may already fail on its
  // first check. options is dereferenced without a test and must not be null.
  orvcali::SetCommandName(command);
  orvcali::SetQuiet(quiet != 0);
  return orvcali::CameraCalibrate(*options);
}

// C linkage keeps the name unmangled, so it can be looked up as a plain string. The options
// contain a std::string and cross the library's border by pointer, so the tool and the library
// must be built from the same header with a compatible standard library.
extern "C" ORVCALI_TOOL_ENTRY int OrvCaliSimCcd(const orvcali::SimCcdOptions* options,
                                                const char* command, int quiet) {
  orvcali::SetCommandName(command);
  orvcali::SetQuiet(quiet != 0);
  return orvcali::SimCcd(*options);
}
