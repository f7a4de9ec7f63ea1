#include "vision/camera_model.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdio>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "vision/saved_shape.h"

namespace orv::vision {

namespace {

// Pictures wider than this are searched on a reduced copy (a quarter for 5 megapixels); the
// corners are then refined on the full picture.
constexpr int kSearchWidth = 1400;

// The factor a picture of width is reduced by for the search: 1, or an even factor that brings
// it within kSearchWidth.
int SearchReduction(int width) {
  return width <= kSearchWidth ? 1 : (width + kSearchWidth - 1) / kSearchWidth * 2;
}

float SampleGray(const cv::Mat& gray, cv::Point2f p) {
  const int x = std::clamp(static_cast<int>(std::lround(p.x)), 0, gray.cols - 1);
  const int y = std::clamp(static_cast<int>(std::lround(p.y)), 0, gray.rows - 1);
  return gray.at<uint8_t>(y, x);
}

// Puts corners into board order (see FindBoard).
void NormaliseOrder(const cv::Mat& gray, int cols, int rows, std::vector<cv::Point2f>* corners) {
  std::vector<cv::Point2f>& p = *corners;
  const cv::Point2f ec = p[1] - p[0];
  const cv::Point2f er = p[cols] - p[0];
  if (ec.x * er.y - ec.y * er.x < 0) {  // listed mirrored: reverse each row
    for (int r = 0; r < rows; ++r) std::reverse(p.begin() + r * cols, p.begin() + (r + 1) * cols);
  }
  const cv::Point2f c = p[1] - p[0];
  const cv::Point2f r = p[cols] - p[0];
  const float outside = SampleGray(gray, p[0] - 0.5f * (c + r));      // square (0, 0): black
  const float beside = SampleGray(gray, p[0] + 0.5f * c - 0.5f * r);  // square (1, 0): white
  if (outside > beside) std::reverse(p.begin(), p.end());             // listed from the other end
}

bool Finite(const cv::Mat& m) {
  return cv::checkRange(m, true, nullptr, -1e12, 1e12);
}

}  // namespace

cv::Point2d BoardCalibration::Distort(cv::Point2d n) const {
  const double x = n.x, y = n.y;
  const double r2 = x * x + y * y;
  const double k1 = dist[0], k2 = dist[1], p1 = dist[2], p2 = dist[3], k3 = dist[4];
  const double radial = 1 + k1 * r2 + k2 * r2 * r2 + k3 * r2 * r2 * r2;
  const double xd = x * radial + 2 * p1 * x * y + p2 * (r2 + 2 * x * x);
  const double yd = y * radial + p1 * (r2 + 2 * y * y) + 2 * p2 * x * y;
  return {camera(0, 0) * xd + camera(0, 1) * yd + camera(0, 2), camera(1, 1) * yd + camera(1, 2)};
}

cv::Point2d BoardCalibration::Undistort(cv::Point2d px) const {
  const double fx = camera(0, 0), fy = camera(1, 1), cx = camera(0, 2), cy = camera(1, 2);
  const double yd = (px.y - cy) / fy;
  const double xd = (px.x - cx - camera(0, 1) * yd) / fx;
  double x = xd, y = yd;
  // Fixed-point iteration, then Newton-free refinement against Distort: converges for the few
  // per cent of distortion a measuring camera has.
  for (int i = 0; i < 20; ++i) {
    const double r2 = x * x + y * y;
    const double k1 = dist[0], k2 = dist[1], p1 = dist[2], p2 = dist[3], k3 = dist[4];
    const double radial = 1 + k1 * r2 + k2 * r2 * r2 + k3 * r2 * r2 * r2;
    const double dx = 2 * p1 * x * y + p2 * (r2 + 2 * x * x);
    const double dy = p1 * (r2 + 2 * y * y) + 2 * p2 * x * y;
    x = (xd - dx) / radial;
    y = (yd - dy) / radial;
  }
  return {x, y};
}

cv::Point2d BoardCalibration::PixelToSurface(cv::Point2d px) const {
  const cv::Point2d n = Undistort(px);
  const cv::Vec3d h = plane * cv::Vec3d(n.x, n.y, 1.0);
  return {h[0] / h[2], h[1] / h[2]};
}

cv::Point2d BoardCalibration::SurfaceToPixel(cv::Point2d mm) const {
  const cv::Vec3d h = plane.inv() * cv::Vec3d(mm.x, mm.y, 1.0);
  return Distort({h[0] / h[2], h[1] / h[2]});
}

double BoardCalibration::Slant() const {
  const cv::Matx33d to_picture = plane.inv();
  return std::hypot(to_picture(2, 0), to_picture(2, 1)) / std::fabs(to_picture(2, 2));
}

namespace {

bool FindBoardOrThrow(const cv::Mat& gray, const BoardGrid& grid,
                      std::vector<cv::Point2f>* corners) {
  const cv::Size size(grid.cols, grid.rows);
  // CALIB_CB_ACCURACY searches an upsampled copy: about 1.5 times the time and 40 MB more for a
  // 640 x 480 picture. Without it the detector takes part of a larger board for the board asked
  // for (a 7 x 5 search finds one in the 9 x 6 photographs of testdata/), and on the simulated
  // camera, searched reduced and refined on the full picture, no figure of the realism table
  // (vision/sim/README.md) changes by more than 0.003 px: it stays.
  const int flags = cv::CALIB_CB_EXHAUSTIVE | cv::CALIB_CB_ACCURACY;
  std::vector<cv::Point2f> found;
  if (gray.cols > kSearchWidth) {
    const int k = SearchReduction(gray.cols);
    cv::Mat small;
    cv::resize(gray, small, cv::Size(gray.cols / k, gray.rows / k), 0, 0, cv::INTER_AREA);
    if (!cv::findChessboardCornersSB(small, size, found, flags)) return false;
    const float fk = static_cast<float>(k);
    for (cv::Point2f& p : found) p = p * fk + cv::Point2f((fk - 1) / 2, (fk - 1) / 2);
    // Window of about a third of a square.
    const double square = cv::norm(found[1] - found[0]);
    const int win = std::clamp(static_cast<int>(square / 6), 3, 15);
    cv::cornerSubPix(gray, found, cv::Size(win, win), cv::Size(-1, -1),
                     cv::TermCriteria(cv::TermCriteria::EPS + cv::TermCriteria::COUNT, 50, 1e-4));
  } else if (!cv::findChessboardCornersSB(gray, size, found, flags)) {
    // The classic detector copes better with strongly slanted views of small pictures.
    if (!cv::findChessboardCorners(gray, size, found,
                                   cv::CALIB_CB_ADAPTIVE_THRESH | cv::CALIB_CB_NORMALIZE_IMAGE)) {
      return false;
    }
    cv::cornerSubPix(gray, found, cv::Size(5, 5), cv::Size(-1, -1),
                     cv::TermCriteria(cv::TermCriteria::EPS + cv::TermCriteria::COUNT, 50, 1e-4));
  }
  if (static_cast<int>(found.size()) != grid.cols * grid.rows) return false;
  NormaliseOrder(gray, grid.cols, grid.rows, &found);
  *corners = std::move(found);
  return true;
}

}  // namespace

namespace {

// The mean brightness of a small window around p (radius pixels), or -1 when it leaves the
// picture.
double WindowMean(const cv::Mat& gray, cv::Point2f p, int radius) {
  const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
  if (x - radius < 0 || y - radius < 0 || x + radius >= gray.cols || y + radius >= gray.rows)
    return -1;
  return cv::mean(gray(cv::Rect(x - radius, y - radius, 2 * radius + 1, 2 * radius + 1)))[0];
}

// How much q looks like a corner of the board with its axes c (to the next corner of the row)
// and r (to the next row): the brightness of the four quarters around it differs between
// neighbours and agrees across the diagonals. -1 when the quarters leave the picture.
double CornerContrast(const cv::Mat& gray, cv::Point2f q, cv::Point2f c, cv::Point2f r) {
  const int radius = std::max(1, static_cast<int>(std::min(cv::norm(c), cv::norm(r)) / 10));
  double s[4];
  const float sign[4][2] = {{0.3f, 0.3f}, {-0.3f, 0.3f}, {-0.3f, -0.3f}, {0.3f, -0.3f}};
  for (int k = 0; k < 4; ++k) {
    s[k] = WindowMean(gray, q + sign[k][0] * c + sign[k][1] * r, radius);
    if (s[k] < 0) return -1;
  }
  const double adjacent = (std::fabs(s[0] - s[1]) + std::fabs(s[1] - s[2]) +
                           std::fabs(s[2] - s[3]) + std::fabs(s[3] - s[0])) / 4;
  const double diagonal = (std::fabs(s[0] - s[2]) + std::fabs(s[1] - s[3])) / 2;
  return adjacent - diagonal;
}

}  // namespace

orv::Fault BoardExtends(const cv::Mat& gray, const BoardGrid& grid,
                        const std::vector<cv::Point2f>& corners) {
  const int cols = grid.cols, rows = grid.rows;
  if (gray.empty() || static_cast<int>(corners.size()) != cols * rows) return {};
  auto at = [&](int row, int col) { return corners[row * cols + col]; };
  // The board's own corners set the contrast a corner of it has in this picture.
  std::vector<double> own;
  for (int row = 1; row + 1 < rows; ++row) {
    for (int col = 1; col + 1 < cols; ++col) {
      const double v = CornerContrast(gray, at(row, col), at(row, col + 1) - at(row, col),
                                      at(row + 1, col) - at(row, col));
      if (v > 0) own.push_back(v);
    }
  }
  if (own.empty()) return {};
  std::nth_element(own.begin(), own.begin() + own.size() / 2, own.end());
  const double threshold = 0.5 * own[own.size() / 2];
  // Each side: the line of corners one step beyond it, predicted from its last two lines.
  struct Side {
    const char* key;  // the side, worded by the language tables
    int count;
    std::function<cv::Point2f(int)> edge, inner;
  };
  const Side sides[] = {
      {"IDS_CAM_BEYOND_TOP", cols, [&](int k) { return at(0, k); }, [&](int k) { return at(1, k); }},
      {"IDS_CAM_BEYOND_BOTTOM", cols, [&](int k) { return at(rows - 1, k); },
       [&](int k) { return at(rows - 2, k); }},
      {"IDS_CAM_BEYOND_LEFT", rows, [&](int k) { return at(k, 0); },
       [&](int k) { return at(k, 1); }},
      {"IDS_CAM_BEYOND_RIGHT", rows, [&](int k) { return at(k, cols - 1); },
       [&](int k) { return at(k, cols - 2); }},
  };
  for (const Side& side : sides) {
    int corners_there = 0;
    for (int k = 0; k < side.count; ++k) {
      const cv::Point2f out = side.edge(k) - side.inner(k);  // one step outwards
      const cv::Point2f along = side.edge(k + 1 < side.count ? k + 1 : k - 1) - side.edge(k);
      if (CornerContrast(gray, side.edge(k) + out, along, out) > threshold) ++corners_there;
    }
    // A line of corners, not a stray mark: three quarters of the line or more.
    if (4 * corners_there >= 3 * side.count) return orv::Fault(side.key);
  }
  return {};
}

int64_t BoardSearchPixels(cv::Size size) {
  const int k = SearchReduction(size.width);
  return static_cast<int64_t>(size.width / k) * (size.height / k);
}

bool FindBoard(const cv::Mat& gray, const BoardGrid& grid, std::vector<cv::Point2f>* corners) {
  if (gray.empty() || gray.type() != CV_8UC1 || grid.cols < 3 || grid.rows < 3) return false;
  // The detectors assert on pictures too small for their windows (a few pixels a side): such a
  // picture shows no board.
  try {
    return FindBoardOrThrow(gray, grid, corners);
  } catch (const std::exception&) {
    return false;
  }
}

bool BoardVisible(const cv::Mat& gray, const BoardGrid& grid) {
  if (gray.empty()) return false;
  cv::Mat small;
  const double scale = std::min(1.0, 640.0 / gray.cols);
  cv::resize(gray, small, cv::Size(), scale, scale, cv::INTER_AREA);
  // A patch of 4 x 4 squares anywhere is enough: a board half covered still lies there.
  (void)grid;
  try {
    return cv::checkChessboard(small, cv::Size(4, 4));
  } catch (const std::exception&) {
    return false;
  }
}

namespace {

std::vector<cv::Point3f> BoardPoints(const BoardGrid& grid) {
  std::vector<cv::Point3f> board;
  for (int j = 0; j < grid.rows; ++j)
    for (int i = 0; i < grid.cols; ++i) {
      const cv::Point2d c = grid.Corner(i, j);
      board.emplace_back(static_cast<float>(c.x), static_cast<float>(c.y), 0.0f);
    }
  return board;
}

// The plane mapping of one view through cal's lens, with its figures; r: the board's turn
// against the camera from the view's pose.
bool FitPlaneOfView(const std::vector<cv::Point2f>& corners, const BoardGrid& grid,
                    const cv::Matx33d& r, BoardCalibration* cal, std::string* error) {
  std::vector<cv::Point2d> normal, mm;
  for (int j = 0; j < grid.rows; ++j) {
    for (int i = 0; i < grid.cols; ++i) {
      normal.push_back(cal->Undistort(corners[j * grid.cols + i]));
      mm.push_back(grid.Corner(i, j));
    }
  }
  const cv::Mat h = cv::findHomography(normal, mm, 0);
  if (h.empty() || !Finite(h)) {
    *error = "the board gives no plane mapping";
    return false;
  }
  cal->plane = cv::Matx33d(h);
  cal->has_plane = true;
  double sum = 0;
  for (size_t i = 0; i < mm.size(); ++i) {
    const cv::Point2d e = cal->PixelToSurface(corners[i]) - mm[i];
    sum += e.dot(e);
  }
  cal->plane_rms_mm = std::sqrt(sum / mm.size());
  std::vector<cv::Point2f> hull;
  cv::convexHull(corners, hull);
  cal->coverage = cv::contourArea(hull) / (static_cast<double>(cal->image_size.area()));
  // Turn of the board's rows against the picture's rows, in undistorted coordinates.
  double turn = 0;
  for (int j = 0; j < grid.rows; ++j) {
    const cv::Point2d a = normal[j * grid.cols], b = normal[j * grid.cols + grid.cols - 1];
    turn += std::atan2(b.y - a.y, b.x - a.x);
  }
  cal->turn_rad = turn / grid.rows;
  cal->tilt_rad = std::acos(std::clamp(std::fabs(r(2, 2)), 0.0, 1.0));
  return true;
}

}  // namespace

bool FitPlane(const std::vector<cv::Point2f>& corners, const BoardGrid& grid,
              const BoardCalibration& lens, BoardCalibration* out, std::string* error) {
  const std::vector<cv::Point3f> board = BoardPoints(grid);
  if (corners.size() != board.size()) {
    *error = "the view does not hold the whole board";
    return false;
  }
  cv::Mat rvec, tvec;
  const cv::Mat k(lens.camera), d(lens.dist);
  try {
    if (!cv::solvePnP(board, corners, k, d, rvec, tvec, false, cv::SOLVEPNP_ITERATIVE)) {
      *error = "the board's pose cannot be found through the lens";
      return false;
    }
  } catch (const cv::Exception& e) {
    *error = std::string("the board's pose cannot be found through the lens: ") + e.what();
    return false;
  }
  std::vector<cv::Point2f> back;
  cv::projectPoints(board, rvec, tvec, k, d, back);
  double sum = 0;
  for (size_t i = 0; i < back.size(); ++i) {
    const cv::Point2f e = back[i] - corners[i];
    sum += e.dot(e);
  }
  const double rms = std::sqrt(sum / back.size());
  if (!(rms <= kMaxLensRmsPx)) {
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "the board fits the lens poorly (%.3f px, above %.1f px): the lens is of "
                  "another camera, or the camera was refocused since",
                  rms, kMaxLensRmsPx);
    *error = buf;
    return false;
  }
  BoardCalibration cal = lens;
  cv::Matx33d r;
  cv::Rodrigues(rvec, r);
  if (!FitPlaneOfView(corners, grid, r, &cal, error)) return false;
  *out = cal;
  return true;
}

bool CalibrateBoard(const std::vector<std::vector<cv::Point2f>>& views, const BoardGrid& grid,
                    cv::Size image_size, BoardCalibration* out, std::string* error) {
  if (views.empty()) {
    *error = "no view with the whole board";
    return false;
  }
  const std::vector<cv::Point3f> board = BoardPoints(grid);
  std::vector<std::vector<cv::Point3f>> objects(views.size(), board);
  for (const auto& v : views) {
    if (v.size() != board.size()) {
      *error = "a view does not hold the whole board";
      return false;
    }
  }
  BoardCalibration cal;
  cal.image_size = image_size;
  cal.views = static_cast<int>(views.size());
  cv::Mat k = cv::Mat::eye(3, 3, CV_64F), d = cv::Mat::zeros(5, 1, CV_64F);
  int flags = 0;
  const bool single = views.size() == 1;
  if (single) {
    // One flat view: the focal length is only a starting guess (it trades with the distance).
    k.at<double>(0, 0) = k.at<double>(1, 1) = 2.0 * std::max(image_size.width, image_size.height);
    k.at<double>(0, 2) = (image_size.width - 1) / 2.0;
    k.at<double>(1, 2) = (image_size.height - 1) / 2.0;
    flags = cv::CALIB_USE_INTRINSIC_GUESS | cv::CALIB_FIX_ASPECT_RATIO |
            cv::CALIB_FIX_PRINCIPAL_POINT | cv::CALIB_ZERO_TANGENT_DIST | cv::CALIB_FIX_K3;
  }
  std::vector<cv::Mat> rvecs, tvecs;
  const cv::Mat guess = k.clone();
  auto fit = [&](int with) {
    k = guess.clone();
    d = cv::Mat::zeros(5, 1, CV_64F);
    cal.rms_px = cv::calibrateCamera(
        objects, views, image_size, k, d, rvecs, tvecs, with,
        cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 100, 1e-12));
    cal.camera = cv::Matx33d(k);
    for (int i = 0; i < 5; ++i) cal.dist[i] = d.at<double>(i);
  };
  try {
    fit(flags);
    // One view of a camera that is not of the one-view model (pixels not square, the lens's
    // centre off the picture's) can run to a focal length of several times the true one and a
    // distortion no lens has, which maps the board about as well: the focal length is then
    // held at its guess, which keeps the figures those of a lens.
    if (single && Finite(k) && Finite(d) && !LensProblem(cal).empty()) {
      fit(flags | cv::CALIB_FIX_FOCAL_LENGTH);
    }
  } catch (const cv::Exception& e) {
    *error = std::string("the lens fit failed: ") + e.what();
    return false;
  }
  if (!Finite(k) || !Finite(d) || !std::isfinite(cal.rms_px) || k.at<double>(0, 0) <= 0) {
    *error = "the lens fit gave no sound result";
    return false;
  }

  if (single) {
    cv::Matx33d r;
    cv::Rodrigues(rvecs[0], r);
    if (!FitPlaneOfView(views[0], grid, r, &cal, error)) return false;
  }
  *out = cal;
  return true;
}

std::string SerializeCalibration(const BoardCalibration& cal) {
  cv::FileStorage fs(".yml", cv::FileStorage::WRITE | cv::FileStorage::MEMORY);
  fs << "image_width" << cal.image_size.width << "image_height" << cal.image_size.height;
  fs << "camera_matrix" << cv::Mat(cal.camera) << "distortion" << cv::Mat(cal.dist);
  fs << "rms_px" << cal.rms_px << "views" << cal.views;
  fs << "has_plane" << static_cast<int>(cal.has_plane) << "plane" << cv::Mat(cal.plane);
  fs << "plane_rms_mm" << cal.plane_rms_mm << "coverage" << cal.coverage << "turn_rad"
     << cal.turn_rad << "tilt_rad" << cal.tilt_rad;
  return fs.releaseAndGetString();
}

namespace {

const std::vector<std::string> kCalibrationKeys = {
    "image_width", "image_height", "camera_matrix", "distortion", "rms_px",   "views",
    "has_plane",   "plane",        "plane_rms_mm",  "coverage",   "turn_rad", "tilt_rad"};

bool In(double v, double lo, double hi) {
  return std::isfinite(v) && v >= lo && v <= hi;
}

std::string Figure(const char* name, double v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s %.6g out of range", name, v);
  return buf;
}

// A whole number stored as one (not "abc", which the parser reads as the largest int).
bool ReadInt(const cv::FileNode& node, int* out) {
  if (!node.isInt()) return false;
  node >> *out;
  return true;
}

bool ReadReal(const cv::FileNode& node, double* out) {
  if (!node.isReal() && !node.isInt()) return false;
  node >> *out;
  return true;
}

}  // namespace

std::string LensProblem(const BoardCalibration& cal) {
  const double w = cal.image_size.width, h = cal.image_size.height;
  const double fx = cal.camera(0, 0), fy = cal.camera(1, 1);
  const double cx = cal.camera(0, 2), cy = cal.camera(1, 2);
  char buf[160];
  if (!In(cal.rms_px, 0, kMaxLensRmsPx)) {
    std::snprintf(buf, sizeof buf, "the reprojection error is %.3g px, above %.1f px",
                  cal.rms_px, kMaxLensRmsPx);
    return buf;
  }
  if (!In(fx, 1e-9, 1e300) || !In(fy, 1e-9, 1e300) || fx > 2 * fy || fy > 2 * fx) {
    std::snprintf(buf, sizeof buf, "the focal lengths fx %.6g and fy %.6g are not a camera's", fx,
                  fy);
    return buf;
  }
  if (!In(cx, 0.25 * w, 0.75 * w) || !In(cy, 0.25 * h, 0.75 * h)) {
    std::snprintf(buf, sizeof buf,
                  "the principal point (%.1f, %.1f) lies outside the middle of the %g x %g picture",
                  cx, cy, w, h);
    return buf;
  }
  const double limit[5] = {10, 100, 0.1, 0.1, 1000};
  const char* name[5] = {"k1", "k2", "p1", "p2", "k3"};
  for (int i = 0; i < 5; ++i) {
    if (!In(cal.dist[i], -limit[i], limit[i])) {
      std::snprintf(buf, sizeof buf, "the distortion %s is %.6g, beyond %g", name[i], cal.dist[i],
                    limit[i]);
      return buf;
    }
  }
  return "";
}

std::string SavedCalibrationProblem(const BoardCalibration& cal) {
  const double w = cal.image_size.width, h = cal.image_size.height;
  if (!In(w, 1, 65535) || !In(h, 1, 65535)) return Figure("the picture size", w);
  const cv::Matx33d& k = cal.camera;
  if (!In(k(0, 0), 1, 1e6)) return Figure("fx", k(0, 0));
  if (!In(k(1, 1), 1, 1e6)) return Figure("fy", k(1, 1));
  if (!In(k(0, 2), 0, w)) return Figure("cx", k(0, 2));
  if (!In(k(1, 2), 0, h)) return Figure("cy", k(1, 2));
  if (!In(k(0, 1), -k(0, 0), k(0, 0))) return Figure("the skew", k(0, 1));
  if (k(1, 0) != 0 || k(2, 0) != 0 || k(2, 1) != 0 || k(2, 2) != 1)
    return "the camera matrix is not one of a camera";
  const double limit[5] = {10, 100, 0.1, 0.1, 1000};
  for (int i = 0; i < 5; ++i)
    if (!In(cal.dist[i], -limit[i], limit[i])) return Figure("a distortion figure", cal.dist[i]);
  if (!In(cal.rms_px, 0, 10)) return Figure("rms_px", cal.rms_px);
  if (!In(cal.views, 1, 100000)) return Figure("views", cal.views);
  if (!In(cal.plane_rms_mm, 0, 1)) return Figure("plane_rms_mm", cal.plane_rms_mm);
  if (!In(cal.coverage, 0, 1)) return Figure("coverage", cal.coverage);
  if (!In(cal.turn_rad, -M_PI, M_PI)) return Figure("turn_rad", cal.turn_rad);
  if (!In(cal.tilt_rad, 0, M_PI / 2)) return Figure("tilt_rad", cal.tilt_rad);
  if (cal.has_plane) {
    for (int i = 0; i < 9; ++i)
      if (!std::isfinite(cal.plane.val[i])) return "the plane mapping is not finite";
    if (!(std::fabs(cv::determinant(cal.plane)) > 1e-300)) return "the plane mapping is singular";
    // The corners, the edges' middles and the centre of the picture land on the surface.
    for (double fy : {0.0, 0.5, 1.0}) {
      for (double fx : {0.0, 0.5, 1.0}) {
        const cv::Point2d mm = cal.PixelToSurface({fx * (w - 1), fy * (h - 1)});
        if (!In(mm.x, -1e4, 1e4) || !In(mm.y, -1e4, 1e4))
          return Figure("the plane mapping takes a pixel to", std::hypot(mm.x, mm.y));
      }
    }
  }
  return "";
}

bool ParseCalibration(const std::string& text, BoardCalibration* out, std::string* error) {
  const std::string shape = SavedShapeProblem(text, kCalibrationKeys);
  if (!shape.empty()) {
    *error = "damaged (" + shape + ")";
    return false;
  }
  try {
    cv::FileStorage fs(text, cv::FileStorage::READ | cv::FileStorage::MEMORY);
    if (!fs.isOpened()) {
      *error = "not a calibration file";
      return false;
    }
    BoardCalibration cal;
    cv::Mat k, d, h;
    int has_plane = 0;
    if (!ReadInt(fs["image_width"], &cal.image_size.width) ||
        !ReadInt(fs["image_height"], &cal.image_size.height) || !ReadInt(fs["views"], &cal.views) ||
        !ReadInt(fs["has_plane"], &has_plane) || !ReadReal(fs["rms_px"], &cal.rms_px) ||
        !ReadReal(fs["plane_rms_mm"], &cal.plane_rms_mm) ||
        !ReadReal(fs["coverage"], &cal.coverage) || !ReadReal(fs["turn_rad"], &cal.turn_rad) ||
        !ReadReal(fs["tilt_rad"], &cal.tilt_rad)) {
      *error = "damaged (a value that is no number)";
      return false;
    }
    fs["camera_matrix"] >> k;
    fs["distortion"] >> d;
    fs["plane"] >> h;
    if (k.rows != 3 || k.cols != 3 || d.total() != 5 || h.rows != 3 || h.cols != 3 ||
        (has_plane != 0 && has_plane != 1)) {
      *error = "damaged (incomplete calibration)";
      return false;
    }
    k.convertTo(k, CV_64F);
    d.convertTo(d, CV_64F);
    h.convertTo(h, CV_64F);
    cal.camera = cv::Matx33d(k);
    for (int i = 0; i < 5; ++i) cal.dist[i] = d.at<double>(i);
    cal.plane = cv::Matx33d(h);
    cal.has_plane = has_plane != 0;
    const std::string range = SavedCalibrationProblem(cal);
    if (!range.empty()) {
      *error = "damaged (" + range + ")";
      return false;
    }
    *out = cal;
    return true;
  } catch (const std::exception&) {
    *error = "not a calibration file";
    return false;
  }
}

}  // namespace orv::vision
