// orvcali camera marks: the N x N marks of a calibration sheet measured in pictures taken with a
// calibrated camera, written as the measured-value file that fit and the verification dialog's
// import read.
//
// Decisions:
// - --calibration names the vision service's folder (camera.yml, vision.yml), read by the
//   service itself; the marks are measured as the camera road measures them: through the board
//   calibration's pixel-to-surface mapping (the board's frame, the field's reference) with the
//   cross finder and the stored cross size. The nine-point transform (npoints.yml) is not used:
//   it maps a picked pixel to a command, not a mark to a measured value.
// - The nominal grid is the point table's (ResetGrid over --area), so the file's rows are numbered
//   as the dialog numbers them, and the search for each mark starts there.
// - Several pictures are of one sheet lying still: each is measured whole and the centres are
//   averaged; a mark that lies more than kMaxMoveMm apart in two of them fails the run.
// - A mark halfway between two marks of the grid (or in the middle of four) means a denser sheet
//   than --points says: the run fails rather than write a file of some of the sheet's marks. A
//   sample of such places is looked at (ProbesBetween).
// - Nothing is written unless every mark was measured in every picture.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <opencv2/core/utils/logger.hpp>
#include <string>
#include <vector>

#include "apps/orvcali/camera_common.h"
#include "apps/orvcali/cli_args.h"
#include "apps/orvcali/cli_io.h"
#include "apps/orvcali/cli_text.h"
#include "apps/orvcali/cmd_camera.h"
#include "apps/orvcali/fault_text.h"
#include "apps/orvcali/tool_library.h"
#include "calibration/measured_text.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "platform/write_rule.h"
#include "record/galvo_cal_record.h"
#include "vision/cross_finder.h"
#include "vision/opencv_vision.h"

namespace orvcali {

namespace {

using orv::vision::CrossResult;
using orv::vision::MarkFault;

// mm: how far one mark may lie apart in two pictures of the same sheet (the camera measures a
// mark to about a micrometre).
constexpr double kMaxMoveMm = 0.02;
// Seconds between two lines of progress on standard error.
constexpr double kProgressSeconds = 2.0;

// The service reads its files; the pictures come from the command line, not from a camera.
class NoCamera : public orv::vision::FrameSource {
 public:
  bool Grab(cv::Mat*) override { return false; }
  std::string Describe() const override { return "pictures from files"; }
};

std::string FaultText(MarkFault fault) {
  return ToolText(orv::vision::MarkFaultKey(fault));
}

std::string Number(double v, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// text right-aligned in width columns (a CJK character takes two).
std::string PadLeft(const std::string& text, int width) {
  int columns = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) columns += c >= 0xE0 ? 2 : 1;
  }
  return std::string(std::max(0, width - columns), ' ') + text;
}

// The marks refused, by fault in the order the faults first occur, each as a list of numbers
// with runs shown as ranges: "2-4, 7 (no mark found); 5 (a second mark beside it)".
std::string RefusedList(const std::vector<orv::vision::RefusedMark>& refused) {
  std::vector<MarkFault> order;
  for (const orv::vision::RefusedMark& m : refused) {
    if (std::find(order.begin(), order.end(), m.fault) == order.end()) order.push_back(m.fault);
  }
  std::string text;
  for (MarkFault fault : order) {
    std::vector<size_t> marks;
    for (const orv::vision::RefusedMark& m : refused) {
      if (m.fault == fault) marks.push_back(m.index + 1);
    }
    std::string list;
    for (size_t i = 0; i < marks.size();) {
      size_t j = i;
      while (j + 1 < marks.size() && marks[j + 1] == marks[j] + 1) ++j;
      list += (list.empty() ? "" : ", ") + std::to_string(marks[i]);
      if (j > i) list += (j == i + 1 ? ", " : "-") + std::to_string(marks[j]);
      i = j + 1;
    }
    text += (text.empty() ? "" : "; ") + list + " (" + FaultText(fault) + ")";
  }
  return text;
}

// A probe between marks of the grid: where a mark of a denser sheet would lie, and the two marks
// it lies between (1-based).
struct Probe {
  cv::Point2d at;
  int first = 0, second = 0;
};

// Where marks of a denser sheet would lie: halfway between neighbouring marks along the middle
// row and the middle column, and in the middle of each four along the diagonal. A sample is
// enough, as a denser sheet has marks everywhere; each probe costs as much as a mark.
std::vector<Probe> ProbesBetween(const std::vector<cv::Point2d>& nominal, int n) {
  std::vector<Probe> probes;
  auto add = [&](int r0, int c0, int r1, int c1) {
    const int a = r0 * n + c0, b = r1 * n + c1;
    probes.push_back({(nominal[a] + nominal[b]) * 0.5, a + 1, b + 1});
  };
  const int mid = n / 2;
  for (int k = 0; k + 1 < n; ++k) {
    add(mid, k, mid, k + 1);
    add(k, mid, k + 1, mid);
    add(k, k, k + 1, k + 1);
  }
  return probes;
}

// What one picture showed.
struct Shot {
  std::string name;
  std::vector<cv::Point2d> centres;  // board mm, grid order
  std::vector<double> strength;      // of each mark, against the picture's median
  double spread_mm = 0;              // the finder's noise of one centre per axis
};

int CameraMarksRun(const CameraMarksOptions& o) {
  cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
  std::string error;
  const bool to_stdout = o.out.empty() || o.out == "-";
  if (!to_stdout) {
    const std::string why = WriteRefusalText(AbsolutePath(o.out), orv::MeasuredFileKind());
    if (!why.empty()) return Fail(2, "-o " + o.out + ": " + why);
    if (!CheckNotAnInput("-o", o.out, o.pictures, &error)) return Fail(2, error);
  }

  // The camera's calibration, read and checked by the vision service.
  const std::wstring folder = AbsolutePath(o.calibration);
  const orv::PathType type = orv::Fs().Inspect(folder).type;
  if (type != orv::PathType::kFolder) {
    return Fail(2, ToolText(type == orv::PathType::kNone ? "IDS_MARKS_NO_SUCH_FOLDER"
                                                         : "IDS_MARKS_NOT_FOLDER",
                            {o.calibration}));
  }
  orv::vision::OpenCvVision vision(std::make_unique<NoCamera>(), folder);
  const std::optional<orv::vision::BoardCalibration> cal = vision.Calibration();
  // Each damaged file of the folder named, each with the folder.
  const std::vector<std::string> damaged = vision.LoadFaults();
  std::string named;
  for (const std::string& fault : damaged)
    named += (named.empty() ? "" : "; ") + o.calibration + "/" + fault;
  if (!cal) {
    if (vision.CalibrationDamaged()) return Fail(2, named);
    // A lens without the board's plane (camera calibrate --calibration DIR): the plane is next.
    if (const std::optional<orv::vision::BoardCalibration> lens = vision.Lens()) {
      return Fail(2, ToolText("IDS_MARKS_NO_PLANE", {o.calibration, std::to_string(lens->views)}));
    }
    std::string hint;
    const std::wstring inner = orv::JoinPath(orv::JoinPath(folder, L"vision"), L"camera.yml");
    if (orv::Fs().Inspect(inner).type == orv::PathType::kRegular) {
      hint = " " + ToolText("IDS_MARKS_INNER_HINT", {o.calibration});
    }
    return Fail(2, ToolText("IDS_CLI_MARKS_NOT_CALIBRATED", {o.calibration}) + hint);
  }
  for (const std::string& fault : damaged) Warn(o.calibration + "/" + fault);

  orv::vision::CrossSearch search;
  search.cross_size = vision.GetCCDCrossSize();
  // The correction points' figure carries its orientation glyph with arms of 2 M.
  search.not_marks = {orv::vision::OrientationGlyph(o.area, 2.0 * search.cross_size)};
  const int n = o.points;
  const double step = o.area / (n - 1);
  // The whole figure counts, its rings included: a neighbour's rings must stay off each mark's
  // search. Refused before anything is measured, with the area and the grid that would work.
  const double least = orv::vision::MinMarkSpacing(search);
  if (step < least) {
    int densest = 0;
    for (int k : kOrders) {
      if ((k - 1) * least <= o.area && k > densest) densest = k;
    }
    const std::string works =
        densest == 0 ? ToolText("IDS_MARKS_TOO_CLOSE_NONE", {Number(2 * least, 1)})
                     : ToolText("IDS_MARKS_TOO_CLOSE_WORKS",
                                {Number((n - 1) * least, 1), std::to_string(n),
                                 std::to_string(densest), Number(o.area, 1)});
    return Fail(2, ToolText("IDS_MARKS_TOO_CLOSE",
                            {Number(o.area, 1), std::to_string(n), Number(step, 2),
                             Number(search.cross_size, 1), Number(least, 2)}) +
                       ": " + works);
  }
  std::vector<tagCalPoint> grid = orv::ResetGrid(n, o.area);
  std::vector<cv::Point2d> nominal;
  for (const tagCalPoint& p : grid) nominal.push_back({p.xNominal, p.yNominal});
  const std::vector<Probe> probes = ProbesBetween(nominal, n);
  std::vector<cv::Point2d> probe_points;
  for (const Probe& p : probes) probe_points.push_back(p.at);

  // Each picture is measured as it is read; every fault of every picture is told.
  std::vector<Shot> shots;
  std::vector<std::string> faults;
  std::string json_faults;
  int status = 0;
  auto fault = [&](int s, const std::string& message, const std::string& json) {
    status = std::max(status, s);
    faults.push_back(message);
    json_faults += (json_faults.empty() ? "" : ", ") + json;
  };
  const std::string hint = "; " + ToolText("IDS_CLI_MARKS_HINT");
  std::unordered_map<uint64_t, std::string> seen;  // pixel hash: the first picture with them
  // A line of progress every few seconds of a long run.
  const auto start = std::chrono::steady_clock::now();
  auto last = start;
  std::string measuring;
  search.progress = [&](size_t done, size_t total) {
    const auto now = std::chrono::steady_clock::now();
    if (std::chrono::duration<double>(now - last).count() < kProgressSeconds || done == total) return;
    last = now;
    std::fprintf(stderr, "orvcali: %s: %s\n", CommandName().c_str(),
                 ToolText("IDS_MARKS_PROGRESS", {measuring, std::to_string(done), std::to_string(total)})
                     .c_str());
  };
  auto take = [&](const std::string& name, const cv::Mat& gray) {
    const auto [first, fresh] = seen.emplace(PixelHash(gray), name);
    if (!fresh) {
      std::fprintf(stderr, "orvcali: %s: %s\n", CommandName().c_str(),
                   ToolText("IDS_CAM_SAME_PICTURE", {name, first->second}).c_str());
      return;
    }
    measuring = name;
    if (gray.size() != cal->image_size) {
      fault(
          2,
          ToolText("IDS_CLI_MARKS_SIZE",
                   {name, std::to_string(gray.cols), std::to_string(gray.rows),
                    std::to_string(cal->image_size.width), std::to_string(cal->image_size.height)}),
          "{\"picture\": " + JsonString(name) + ", \"fault\": \"size\"}");
      return;
    }
    const CrossResult r = orv::vision::MeasureCrosses(gray, *cal, nominal, search);
    if (!r.ok) {
      std::string json;
      for (const orv::vision::RefusedMark& m : r.refused) {
        json += std::string(json.empty() ? "" : ", ") + "{\"picture\": " + JsonString(name) +
                ", \"mark\": " + std::to_string(m.index + 1) +
                ", \"fault\": " + JsonString(orv::vision::MarkFaultText(m.fault)) + "}";
      }
      const std::string list = RefusedList(r.refused);
      fault(1,
            (r.given_up ? ToolText("IDS_CLI_MARKS_GAVE_UP",
                                   {name, std::to_string(r.tried), std::to_string(nominal.size()),
                                    std::to_string(r.refused.size()), list})
                        : ToolText("IDS_CLI_MARKS_REFUSED", {name, std::to_string(r.refused.size()),
                                                             std::to_string(nominal.size()), list})) +
                hint,
            json);
      return;
    }
    // Only a cross measured as cleanly as a mark counts: the rings of two neighbours cross near
    // the middle between them, which the finder refuses as doubled or smeared.
    orv::vision::CrossSearch every = search;
    every.give_up = false;  // the probes are meant to fail
    every.progress = nullptr;
    const CrossResult between = orv::vision::MeasureCrosses(gray, *cal, probe_points, every);
    std::vector<bool> empty(probes.size(), false);
    for (const orv::vision::RefusedMark& m : between.refused) empty[m.index] = true;
    for (size_t k = 0; k < probes.size(); ++k) {
      if (!empty[k]) {
        const Probe& p = probes[k];
        fault(1,
              ToolText("IDS_CLI_MARKS_EXTRA",
                       {name, std::to_string(p.first), std::to_string(p.second), Number(p.at.x, 3),
                        Number(p.at.y, 3), std::to_string(n)}),
              "{\"picture\": " + JsonString(name) + ", \"between\": [" + std::to_string(p.first) +
                  ", " + std::to_string(p.second) + "], \"x\": " + Number(p.at.x, 3) +
                  ", \"y\": " + Number(p.at.y, 3) + "}");
        break;  // one is proof enough; a denser sheet would give hundreds
      }
    }
    Shot shot{name, r.centres, r.strength, r.spread};
    std::vector<double> sorted = r.strength;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double median = sorted[sorted.size() / 2];
    for (double& s : shot.strength) s = median > 0 ? s / median : 0;
    shots.push_back(std::move(shot));
  };
  for (const std::string& name : o.pictures) {
    std::string why;
    if (!ForEachPicture(name, take, &why)) return Fail(2, name + ": " + why);
  }
  if (shots.empty() && faults.empty()) return Fail(2, ToolText("IDS_CLI_NO_PICTURES"));

  // The mean of each mark over the pictures, and how far it strays in them.
  const size_t count = nominal.size();
  std::vector<cv::Point2d> mean(count);
  std::vector<double> scatter_um(count, 0.0), weakest(count, 1e9);
  double spread_mm = 0;
  if (faults.empty()) {
    for (const Shot& s : shots) {
      spread_mm += s.spread_mm / shots.size();
      for (size_t k = 0; k < count; ++k) {
        mean[k] += s.centres[k] * (1.0 / shots.size());
        weakest[k] = std::min(weakest[k], s.strength[k]);
      }
    }
    // The mark that lies farthest apart in two pictures, and how many lie beyond the bound.
    struct Move {
      size_t mark = 0, a = 0, b = 0;
      double apart = 0;
    } worst;
    int moved = 0;
    for (size_t k = 0; k < count; ++k) {
      double sum = 0, farthest = 0;
      for (size_t a = 0; a < shots.size(); ++a) {
        const cv::Point2d d = shots[a].centres[k] - mean[k];
        sum += d.dot(d);
        for (size_t b = a + 1; b < shots.size(); ++b) {
          const double apart = cv::norm(shots[a].centres[k] - shots[b].centres[k]);
          farthest = std::max(farthest, apart);
          if (apart > worst.apart) worst = {k, a, b, apart};
        }
      }
      scatter_um[k] = 1000 * std::sqrt(sum / shots.size());
      if (farthest > kMaxMoveMm) ++moved;
    }
    if (moved > 0) {
      const std::string mark = std::to_string(worst.mark + 1), um = Number(1000 * worst.apart, 1);
      const std::string &a = shots[worst.a].name, &b = shots[worst.b].name;
      fault(1,
            ToolText("IDS_CLI_MARKS_MOVED", {std::to_string(moved), std::to_string(count),
                                             Number(1000 * kMaxMoveMm, 0), mark, um, a, b}),
            "{\"moved\": " + std::to_string(moved) + ", \"mark\": " + mark + ", \"moved_um\": " +
                um + ", \"pictures\": [" + JsonString(a) + ", " + JsonString(b) + "]}");
    }
  }
  if (!faults.empty()) {
    if (o.json) {
      std::printf("{\"error\": %s, \"faults\": [%s]}\n", JsonString(faults.front()).c_str(),
                  json_faults.c_str());
    }
    for (size_t i = 0; i + 1 < faults.size(); ++i) Fail(status, faults[i]);
    return Fail(status, faults.back());
  }

  // The per-mark quality, then the file.
  // The per-mark table is the run's report on standard error: -q keeps it off, as --json does.
  const bool table = !o.json && !Quiet();
  if (table) {
    std::fprintf(
        stderr, "%s\n",
        ToolText("IDS_CLI_MARKS_DONE",
                 {std::to_string(count), std::to_string(shots.size()), Number(1000 * spread_mm, 1)})
            .c_str());
    std::vector<std::string> columns;
    const std::string names = ToolText("IDS_CLI_MARKS_COLUMNS");
    for (size_t at = 0;;) {
      const size_t bar = names.find('|', at);
      columns.push_back(names.substr(at, bar == std::string::npos ? bar : bar - at));
      if (bar == std::string::npos) break;
      at = bar + 1;
    }
    columns.resize(5);
    const int widths[5] = {5, 10, 10, 9, 11};
    std::string header;
    for (int c = 0; c < 5; ++c) header += PadLeft(columns[c], widths[c]);
    std::fprintf(stderr, "%s\n", header.c_str());
  }
  std::string json_marks;
  for (size_t k = 0; k < count; ++k) {
    grid[k].xMeasured = mean[k].x;
    grid[k].yMeasured = mean[k].y;
    const std::string strength = Number(100 * weakest[k], 0) + " %";
    const std::string scatter = shots.size() > 1 ? Number(scatter_um[k], 1) : "-";
    if (table) {
      std::fprintf(stderr, "%5zu%10.4f%10.4f%9s%11s\n", k + 1, mean[k].x, mean[k].y,
                   strength.c_str(), scatter.c_str());
    }
    json_marks += std::string(k ? ", " : "") + "{\"mark\": " + std::to_string(k + 1) +
                  ", \"x\": " + Number(mean[k].x, 4) + ", \"y\": " + Number(mean[k].y, 4) +
                  ", \"strength\": " + Number(weakest[k], 3) +
                  ", \"scatter_um\": " + (shots.size() > 1 ? Number(scatter_um[k], 2) : "null") +
                  "}";
  }
  const std::string text = orv::FormatMeasuredText(grid, 4);
  if (!to_stdout) {
    if (const int status =
            WriteOwnFileInToolLanguage(AbsolutePath(o.out), text, orv::MeasuredFileKind(), &error)) {
      return Fail(status, error);
    }
  }
  if (o.json) {
    std::printf(
        "{\"points\": %d, \"area\": %s, \"pictures\": %zu, \"noise_um\": %s, "
        "\"output\": %s, \"marks\": [%s]}\n",
        n, Number(o.area, 4).c_str(), shots.size(), Number(1000 * spread_mm, 2).c_str(),
        to_stdout ? "null" : JsonString(o.out).c_str(), json_marks.c_str());
  } else if (to_stdout && !WriteStdout(text, &error)) {
    return Fail(1, error);
  }
  if (!to_stdout) Wrote(o.out);
  return 0;
}

}  // namespace

int CameraMarks(const CameraMarksOptions& options) {
  return CameraMarksRun(options);
}

}  // namespace orvcali

// The entry the tool looks up when it loads this library (tool_library.h).
extern "C" ORVCALI_TOOL_ENTRY int OrvCaliCameraMarks(const orvcali::CameraMarksOptions* options,
                                                     const char* command, int quiet) {
  orvcali::SetCommandName(command);
  orvcali::SetQuiet(quiet != 0);
  return orvcali::CameraMarks(*options);
}
