/*
 * Keeps the burnt lines and landing errors of a sheet behind one mutex and turns them into pixels,
 * PNG bytes or SVG text. Burn, Clear and SetLandingErrors change the sheet and raise its version,
 * while readers get copies taken under the lock. Render and EncodePng go through a drawing library
 * loaded on first use and give empty results without it; ToSvg builds its text here and needs no
 * library. MarkLandingErrors works on its argument alone and yields errors in the form
 * SetLandingErrors takes.
 */
#include "simhost/work_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>

#include "calibration/rigid_motion.h"
#include "platform/dynlib.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/write_rule.h"
#include "simhost/surface_drawing.h"

namespace orv::host {

const SurfaceDrawing* LoadSurfaceDrawing() {
  // A function-local static is initialised once even with several threads calling. A failure is
  // kept as well, so the load is not tried again and the message appears once.
  static const SurfaceDrawing* const loaded = []() -> const SurfaceDrawing* {
    static SurfaceDrawing drawing;
    const std::string file = ORV_SURFACE_DRAWING_LIBRARY;
    if (file.empty()) return nullptr;  // a build without Cairo draws nothing
    // Beside this library: build/bin in a build tree, lib/orvcali when installed.
    const std::wstring path =
        FolderOfAddress(reinterpret_cast<const void*>(&LoadSurfaceDrawing)) + FromUtf8(file);
    // The handle is not released, because the entry pointers kept in drawing are valid only while
    // the library stays loaded.
    const LibHandle library = LoadLibrary(path);
    if (library != nullptr) {
      drawing.render =
          reinterpret_cast<SurfaceRenderEntry>(GetProcAddress(library, "OrvSurfaceRender"));
      drawing.encode_png =
          reinterpret_cast<SurfaceEncodePngEntry>(GetProcAddress(library, "OrvSurfaceEncodePng"));
    }
    // Both entries are required; a library with just one of them counts as not loaded.
    if (drawing.render == nullptr || drawing.encode_png == nullptr) {
      std::fprintf(stderr, "the work surface draws nothing: %s cannot be loaded (%s)\n",
                   ToUtf8(path).c_str(), LastDynLibErrorText().c_str());
      return nullptr;
    }
    return &drawing;
  }();
  return loaded;
}

// Joins small lines whose boxes nearly touch into groups with a union-find, then sums the errors
// of each group. A group of mark size gives one mean error, any other gives one per vertex.
std::vector<LandingError> MarkLandingErrors(const std::vector<LandedLine>& lines) {
  struct Box {
    double x0, y0, x1, y1;
  };
  const size_t n = lines.size();
  std::vector<Box> boxes(n);
  std::vector<size_t> parent(n);
  std::iota(parent.begin(), parent.end(), size_t{0});
  // Finds the line that stands for i's group, pointing each visited line at its grandparent so
  // that later searches are shorter.
  auto root = [&](size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  // Small lines are found through a grid of cells of a mark's size: a mark's lines lie in
  // neighbouring cells. A larger line is a figure of its own.
  std::map<std::pair<long, long>, std::vector<size_t>> cells;
  for (size_t i = 0; i < n; ++i) {
    // Starts inverted so that the first finite vertex sets all four sides. A line without one
    // stays inverted and is recognised below by x0 > x1.
    Box b{1e300, 1e300, -1e300, -1e300};
    for (const PointMm& q : lines[i].nominal) {
      // The sum is not finite when either coordinate is not, so one test covers both.
      if (!std::isfinite(q.x + q.y)) continue;
      b = {std::min(b.x0, q.x), std::min(b.y0, q.y), std::max(b.x1, q.x), std::max(b.y1, q.y)};
    }
    boxes[i] = b;
    // Lines with no extent or larger than a mark never enter the grid, so each remains a group of
    // its own.
    if (b.x0 > b.x1 || b.x1 - b.x0 > kMarkSizeMm || b.y1 - b.y0 > kMarkSizeMm) continue;
    // The cell comes from the box's centre: a centre at (10, 5) gives 10/12 and 5/12, rounded to
    // cell (1, 0).
    const long cx = std::lround((b.x0 + b.x1) / 2 / kMarkSizeMm);
    const long cy = std::lround((b.y0 + b.y1) / 2 / kMarkSizeMm);
    for (long dx = -1; dx <= 1; ++dx) {
      for (long dy = -1; dy <= 1; ++dy) {
        auto it = cells.find({cx + dx, cy + dy});
        if (it == cells.end()) continue;
        for (size_t j : it->second) {
          const Box& o = boxes[j];
          // Compares boxes, not the strokes themselves. With a gap of 0.5, a box starting at x =
          // 12.4 joins one ending at 12.0 (11.9 <= 12.0), while one starting at 12.6 does not.
          if (b.x0 - kMarkGapMm <= o.x1 && o.x0 - kMarkGapMm <= b.x1 &&
              b.y0 - kMarkGapMm <= o.y1 && o.y0 - kMarkGapMm <= b.y1) {
            parent[root(i)] = root(j);
          }
        }
      }
    }
    // Entered only after the search, so a line meets only earlier ones and each pair is compared
    // once.
    cells[{cx, cy}].push_back(i);
  }
  // Each group: its extent and the sum of its vertices' errors, in the order first met.
  struct Group {
    Box box{1e300, 1e300, -1e300, -1e300};
    double dx = 0, dy = 0;
    int count = 0;
    std::vector<size_t> members;
  };
  std::map<size_t, size_t> index;
  std::vector<Group> groups;
  for (size_t i = 0; i < n; ++i) {
    // For a new root, groups.size() is the position of the group appended next. This keeps groups
    // in the order of their first lines, whichever line became the root.
    auto [it, added] = index.try_emplace(root(i), groups.size());
    if (added) groups.emplace_back();
    Group& g = groups[it->second];
    g.members.push_back(i);
    const Box& b = boxes[i];
    g.box = {std::min(g.box.x0, b.x0), std::min(g.box.y0, b.y0), std::max(g.box.x1, b.x1),
             std::max(g.box.y1, b.y1)};
    const LandedLine& line = lines[i];
    for (size_t k = 0; k < line.nominal.size() && k < line.landed.size(); ++k) {
      const double dx = line.landed[k].x - line.nominal[k].x, dy = line.landed[k].y - line.nominal[k].y;
      if (!std::isfinite(dx + dy)) continue;
      g.dx += dx, g.dy += dy, ++g.count;
    }
  }
  std::vector<LandingError> errors;
  for (const Group& g : groups) {
    // Small lines can chain into a group wider than a mark, so the whole extent is tested again. A
    // group without finite vertices also passes, its width being negative, hence the count check
    // before the division.
    const bool mark = g.box.x1 - g.box.x0 <= kMarkSizeMm && g.box.y1 - g.box.y0 <= kMarkSizeMm;
    if (mark && g.count > 0) {
      const PointMm c{(g.box.x0 + g.box.x1) / 2, (g.box.y0 + g.box.y1) / 2};
      // For a cross with two vertices off by 0.01 and two by 0.03, and a ring of 36 off by 0.02,
      // the mean is 0.8 / 40 = 0.02 mm.
      errors.push_back({c, {c.x + g.dx / g.count, c.y + g.dy / g.count}});
      continue;
    }
    for (size_t i : g.members) {
      const LandedLine& line = lines[i];
      for (size_t k = 0; k < line.nominal.size() && k < line.landed.size(); ++k) {
        errors.push_back({line.nominal[k], line.landed[k]});
      }
    }
  }
  return errors;
}

uint32_t RgbaImage::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  // Widening y first makes the whole index size_t arithmetic, which a large image could overflow
  // in int. At width 80, pixel (40, 30) starts at byte (30 * 80 + 40) * 4 = 9760.
  const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void WorkSurface::Burn(int run, std::vector<PointMm> points) {
  // Returns before the version moves, so a view is not told of a change that did not happen.
  if (points.empty()) return;
  std::lock_guard<std::mutex> lock(mu_);
  lines_.push_back(BurntLine{run, std::move(points)});
  ++version_;
}

void WorkSurface::Clear() {
  std::lock_guard<std::mutex> lock(mu_);
  lines_.clear();
  errors_.clear();
  errors_run_ = 0;
  // The version goes on counting instead of restarting, so a view comparing it with an older value
  // still notices the new sheet.
  ++version_;
}

void WorkSurface::SetLandingErrors(int run, std::vector<LandingError> errors) {
  std::lock_guard<std::mutex> lock(mu_);
  errors_ = std::move(errors);
  errors_run_ = run;
  ++version_;
}

std::vector<LandingError> WorkSurface::LastLandingErrors(int* run) const {
  std::lock_guard<std::mutex> lock(mu_);
  // Read under the same lock as the errors, so the run number belongs to the errors returned.
  if (run != nullptr) *run = errors_run_;
  return errors_;
}

std::vector<BurntLine> WorkSurface::Lines() const {
  std::lock_guard<std::mutex> lock(mu_);
  return lines_;
}

std::vector<BurntLine> WorkSurface::LinesOfRun(int run) const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<BurntLine> out;
  for (const BurntLine& line : lines_) {
    if (line.run == run) out.push_back(line);
  }
  return out;
}

size_t WorkSurface::LineCount() const {
  std::lock_guard<std::mutex> lock(mu_);
  return lines_.size();
}

uint64_t WorkSurface::Version() const {
  std::lock_guard<std::mutex> lock(mu_);
  return version_;
}

namespace {

// The errors less the rotation and offset that fit them best (where a board lay), said in *view.
void InBoardFrame(std::vector<LandingError>* errors, SurfaceView* view) {
  std::vector<orv::PlanePoint> nominal, landed;
  for (const LandingError& e : *errors) {
    if (!std::isfinite(e.nominal.x + e.nominal.y + e.landed.x + e.landed.y)) continue;
    nominal.push_back({e.nominal.x, e.nominal.y});
    landed.push_back({e.landed.x, e.landed.y});
  }
  // Fitted to the finite points only, since one NaN would spoil the fit for all the others.
  const orv::RigidMotion motion = orv::FitRigidMotion(nominal, landed);
  // Only the landed points are moved back; the nominal ones stay, so what remains between them is
  // the error the placement does not explain.
  for (LandingError& e : *errors) {
    const orv::PlanePoint back = motion.Undo({e.landed.x, e.landed.y});
    e.landed = {back.x, back.y};
  }
  view->board_dx_mm = motion.dx_mm;
  view->board_dy_mm = motion.dy_mm;
  view->board_turn_mrad = motion.turn_rad * 1000.0;
}

}  // namespace

// Works on copies, so the mutex is not held while drawing and the marking thread can go on
// burning.
RgbaImage WorkSurface::Render(const SurfaceView& view) const {
  RgbaImage image;
  if (const SurfaceDrawing* drawing = LoadSurfaceDrawing()) {
    const std::vector<BurntLine> lines = Lines();
    std::vector<LandingError> errors = LastLandingErrors();
    // The caller's view is const; this copy carries the fitted offset and turn to the legend.
    SurfaceView drawn = view;
    if (view.error_overlay && view.board_frame) InBoardFrame(&errors, &drawn);
    drawing->render(&lines, &errors, &drawn, &image);
  }
  return image;
}

// The viewBox has the same numbers as the size in mm, so one SVG unit is one mm. With Y negated
// its top is -y1: a window from y = -25 to 30 starts at -30 and is 55 high.
std::string WorkSurface::ToSvg(const SurfaceView& view) const {
  char buf[256];
  const double w = view.x1 - view.x0, h = view.y1 - view.y0;
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  std::snprintf(buf, sizeof buf,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.3fmm\" height=\"%.3fmm\" "
                "viewBox=\"%.4f %.4f %.4f %.4f\">\n",
                w, h, view.x0, -view.y1, w, h);
  svg += buf;
  std::snprintf(buf, sizeof buf,
                "<rect x=\"%.4f\" y=\"%.4f\" width=\"%.4f\" height=\"%.4f\" "
                "fill=\"white\"/>\n",
                view.x0, -view.y1, w, h);
  svg += buf;
  svg += "<g fill=\"none\" stroke=\"#1a1a2e\" stroke-width=\"0.05\" stroke-linecap=\"round\">\n";
  // Lines() returns a copy that lives until the loop ends, so burning meanwhile does not disturb
  // it.
  for (const BurntLine& line : Lines()) {
    // Each piece is formatted and appended separately, so the fixed buffer does not limit the
    // number of points in a line.
    std::snprintf(buf, sizeof buf, "<polyline data-run=\"%d\" points=\"", line.run);
    svg += buf;
    for (size_t i = 0; i < line.points.size(); ++i) {
      // SVG's Y runs downwards: the field's Y is negated.
      std::snprintf(buf, sizeof buf, "%s%.4f,%.4f", i == 0 ? "" : " ", line.points[i].x,
                    -line.points[i].y);
      svg += buf;
    }
    svg += "\"/>\n";
  }
  svg += "</g>\n</svg>\n";
  return svg;
}

std::string EncodePng(const RgbaImage& image) {
  std::string png;
  if (const SurfaceDrawing* drawing = LoadSurfaceDrawing()) drawing->encode_png(&image, &png);
  return png;
}

bool WritePng(const RgbaImage& image, const std::wstring& path) {
  const std::string png = EncodePng(image);
  std::string error;
  // Empty bytes mean the encoding failed; the check comes first so that no empty file is written
  // in the picture's place.
  return !png.empty() && WriteOwnFile(path, png, kPictureFile, &error);
}

}  // namespace orv::host
