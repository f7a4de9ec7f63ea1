/*
 * Draws grey pictures by casting a ray through each pixel. The constructor undoes the lens
 * distortion once per pixel and stores the result; Board and Sheet send those rays to the board's
 * plane or to the surface, work out blurred grey levels in floating point, and pass them to Finish
 * for light, noise and JPEG. Project runs the same lens model forwards, so the truth it gives
 * matches the pictures. Random looks come from the look's seed, by hashing positions or by
 * generators seeded from it, so a repeated call repeats its picture.
 */
#include "vision/sim/other_camera.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>

#include "vision/picture_codec.h"

namespace orv::vision::testing {

namespace {

// Each xor-shift and each odd multiplication can be undone, so different inputs never share a
// result. Zero stays zero, which is why Knot adds a constant to j before mixing.
uint64_t Mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ull;
  x ^= x >> 33;
  return x;
}

// A uniform number in [-1, 1] for the knot (i, j) of noise seed.
double Knot(uint64_t seed, int64_t i, int64_t j = 0) {
  // Hashing the position instead of drawing from a generator lets parallel rows ask for knots in
  // any order and get the same noise.
  const uint64_t h = Mix(seed ^ Mix(static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull ^
                                    Mix(static_cast<uint64_t>(j) + 0x632BE59BD9B4E019ull)));
  // The top 53 bits fit a double exactly: h >> 11 is below 2^53, so the quotient is in [0, 2) and
  // the result in [-1, 1). For h = 2^63 it is 0.
  return static_cast<double>(h >> 11) / static_cast<double>(1ull << 52) - 1.0;
}

// The standard normal's distribution function.
double Phi(double x) {
  // erfc keeps its precision far out on the negative side, where 1 + erf would cancel to zero.
  return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

// Eases from 0 to 1 with zero slope at both ends, so the noise has no kinks at its knots.
// Smooth(0.25) is 0.156.
double Smooth(double t) {
  return t * t * (3 - 2 * t);
}

// Value noise along a line, knots every unit: smooth, in [-1, 1].
double Noise1(uint64_t seed, double s) {
  // floor, not a cast, keeps negative positions right: s = -0.3 lies between knots -1 and 0, at
  // 0.7 of the way before smoothing.
  const double f = std::floor(s);
  const double t = Smooth(s - f);
  const int64_t i = static_cast<int64_t>(f);
  return Knot(seed, i) * (1 - t) + Knot(seed, i + 1) * t;
}

// Value noise over the plane, knots every unit.
double Noise2(uint64_t seed, double x, double y) {
  const double fx = std::floor(x), fy = std::floor(y);
  const double tx = Smooth(x - fx), ty = Smooth(y - fy);
  const int64_t i = static_cast<int64_t>(fx), j = static_cast<int64_t>(fy);
  // Blends along x on the two knot rows, then between the rows along y.
  const double a = Knot(seed, i, j) * (1 - tx) + Knot(seed, i + 1, j) * tx;
  const double b = Knot(seed, i, j + 1) * (1 - tx) + Knot(seed, i + 1, j + 1) * tx;
  return a * (1 - ty) + b * ty;
}

// Turns about x first, then y, then z (radians). The result is a pure rotation, so its transpose
// is its inverse; ToBoard and Ray rely on that.
cv::Matx33d Turn(double ax, double ay, double az) {
  const double cx = std::cos(ax), sx = std::sin(ax), cy = std::cos(ay), sy = std::sin(ay);
  const double cz = std::cos(az), sz = std::sin(az);
  const cv::Matx33d rx(1, 0, 0, 0, cx, -sx, 0, sx, cx);
  const cv::Matx33d ry(cy, 0, sy, 0, 1, 0, -sy, 0, cy);
  const cv::Matx33d rz(cz, -sz, 0, sz, cz, 0, 0, 0, 1);
  return rz * ry * rx;
}

// How a burnt line looks along its length s (mm): its half widths either side and how much ink
// it left.
struct Burn {
  uint64_t seed = 0;
  bool ragged = false;
  double width = 0.07;

  void At(double s, double* left, double* right, double* ink) const {
    if (!ragged) {
      *left = *right = width / 2;
      *ink = 1;
      return;
    }
    // The width drifts by up to 14 % and each edge wanders by up to 3 um on its own seed. A 0.07
    // mm line is thus at most 0.0858 mm wide, within the 1.5 widths Sheet allows as the widest;
    // raise that allowance if these amplitudes grow.
    const double w = width * (1 + 0.1 * Noise1(seed, s / 1.5) + 0.04 * Noise1(seed + 7, s / 0.4));
    *left = w / 2 + 0.003 * Noise1(seed + 1, s / 0.06);
    *right = w / 2 + 0.003 * Noise1(seed + 2, s / 0.06);
    // One gap of 30 to 120 um in about seven of ten stretches of 3 mm.
    const int64_t cell = static_cast<int64_t>(std::floor(s / 3.0));
    *ink = 1;
    if (Knot(seed + 3, cell) > -0.4) {
      // The centre falls 0.3 to 2.7 mm into the stretch and a gap reaches at most 0.07 mm from it,
      // ramp included, so no gap crosses into a neighbouring stretch and looking at one cell is
      // enough.
      const double at = cell * 3.0 + 0.3 + 2.4 * (Knot(seed + 4, cell) + 1) / 2;
      const double len = 0.03 + 0.09 * (Knot(seed + 5, cell) + 1) / 2;
      // Distance beyond the gap's edge, negative inside it. Ink returns over 10 um: for a 0.06 mm
      // gap, a point 0.035 mm from its centre has d = 0.005 and half the ink.
      const double d = std::fabs(s - at) - len / 2;
      if (d < 0.01) *ink = std::clamp(d / 0.01, 0.0, 1.0);
    }
  }
};

}  // namespace

OtherBoard OtherBoard::Flat(int cols, int rows, double spacing, double dx, double dy,
                            double turn) {
  OtherBoard b;
  b.cols = cols;
  b.rows = rows;
  b.spacing = spacing;
  b.r = Turn(0, 0, turn);
  b.t = {dx, dy, 0};
  return b;
}

// Drops the height w[2], so it holds for a board lying flat; a tilted board needs the full pose
// and Project.
cv::Point2d OtherBoard::ToSurface(cv::Point2d p) const {
  const cv::Vec3d w = r * cv::Vec3d(p.x, p.y, 0) + t;
  return {w[0], w[1]};
}

// Undoes ToSurface: takes the offset away first, then turns back with the transpose.
cv::Point2d OtherBoard::ToBoard(cv::Point2d s) const {
  const cv::Vec3d b = r.t() * (cv::Vec3d(s.x, s.y, 0) - t);
  return {b[0], b[1]};
}

OtherCamera::OtherCamera(const OtherLens& lens, const OtherPose& pose) : lens_(lens), pose_(pose) {
  // Flips y and z, so that the camera's depth axis points down at the surface and picture rows run
  // along -y. The pose's small turns are applied after it, in the camera's own axes.
  const cv::Matx33d down(1, 0, 0, 0, -1, 0, 0, 0, -1);
  world_to_camera_ = Turn(pose.tilt_x, pose.tilt_y, pose.turn) * down;
  centre_ = {pose.x_mm, pose.y_mm, pose.height_mm};
  normalised_.create(lens.height, lens.width, CV_64FC2);
  cv::parallel_for_(cv::Range(0, lens.height), [&](const cv::Range& rows) {
    for (int py = rows.start; py < rows.end; ++py) {
      cv::Vec2d* out = normalised_.ptr<cv::Vec2d>(py);
      for (int px = 0; px < lens.width; ++px) {
        const double yd = (py - lens.cy) / lens.fy, xd = (px - lens.cx) / lens.fx;
        double x = xd, y = yd;
        // The distortion has no simple inverse, so each round takes the distortion found at the
        // last estimate off the observed point. With the default lens the radial factor stays
        // within about 3 % of 1 over the picture, so twelve rounds settle it; a much stronger lens
        // may need more.
        for (int i = 0; i < 12; ++i) {
          const double r2 = x * x + y * y;
          const double radial = 1 + lens.k1 * r2 + lens.k2 * r2 * r2;
          const double dx = 2 * lens.p1 * x * y + lens.p2 * (r2 + 2 * x * x);
          const double dy = lens.p1 * (r2 + 2 * y * y) + 2 * lens.p2 * x * y;
          x = (xd - dx) / radial;
          y = (yd - dy) / radial;
        }
        out[px] = {x, y};
      }
    }
  });
}

// The world point must lie in front of the lens, with c[2] above zero, because the division does
// not check it. The distortion terms must stay the same as in the constructor's loop, or drawn
// pictures and reported truth drift apart.
cv::Point2d OtherCamera::Project(cv::Point3d world) const {
  const cv::Vec3d c = world_to_camera_ * (cv::Vec3d(world.x, world.y, world.z) - centre_);
  const double x = c[0] / c[2], y = c[1] / c[2];
  const double r2 = x * x + y * y;
  const double radial = 1 + lens_.k1 * r2 + lens_.k2 * r2 * r2;
  const double xd = x * radial + 2 * lens_.p1 * x * y + lens_.p2 * (r2 + 2 * x * x);
  const double yd = y * radial + lens_.p1 * (r2 + 2 * y * y) + 2 * lens_.p2 * x * y;
  return {lens_.fx * xd + lens_.cx, lens_.fy * yd + lens_.cy};
}

// The ray has depth 1 along the optical axis, not length 1. A multiple of it is therefore a depth
// in mm, and Board multiplies by its norm where it needs the distance.
cv::Vec3d OtherCamera::Ray(double xn, double yn) const {
  return world_to_camera_.t() * cv::Vec3d(xn, yn, 1.0);
}

// rms_px is a set figure, as no fit is made here, and views is passed through. The last distortion
// coefficient is zero because this lens model has no third radial term.
BoardCalibration OtherCamera::TrueLens(int views) const {
  BoardCalibration cal;
  cal.image_size = {lens_.width, lens_.height};
  cal.camera = cv::Matx33d(lens_.fx, 0, lens_.cx, 0, lens_.fy, lens_.cy, 0, 0, 1);
  cal.dist = {lens_.k1, lens_.k2, lens_.p1, lens_.p2, 0.0};
  cal.rms_px = 0.04;
  cal.views = views;
  return cal;
}

BoardCalibration OtherCamera::TrueCalibration(const OtherBoard& flat) const {
  // For a surface point, (x, y, 0) minus the centre is linear in (x, y, 1), which lets the whole
  // chain from board to camera be one 3 x 3 matrix.
  BoardCalibration cal = TrueLens(1);
  // Surface (x, y, 1) to the camera's normalised coordinates, then board mm to surface.
  const cv::Matx33d surface_to_normal =
      world_to_camera_ * cv::Matx33d(1, 0, -centre_[0], 0, 1, -centre_[1], 0, 0, -centre_[2]);
  // The board's own z is 0, so the third column of its rotation drops out. This needs a board from
  // Flat: a tilt or a height would be lost here.
  const cv::Matx33d board_to_surface(flat.r(0, 0), flat.r(0, 1), flat.t[0], flat.r(1, 0),
                                     flat.r(1, 1), flat.t[1], 0, 0, 1);
  // The product runs from board mm to normalised camera coordinates; the plane is stored the other
  // way, hence the inverse.
  cal.plane = (surface_to_normal * board_to_surface).inv();
  // Such a mapping is defined only up to a factor, so it is scaled to make its last element 1.
  cal.plane *= 1.0 / cal.plane(2, 2);
  cal.has_plane = true;
  return cal;
}

cv::Mat OtherCamera::Board(const OtherBoard& board, const OtherLook& look) const {
  cv::Mat levels(lens_.height, lens_.width, CV_32F);
  // The columns of the rotation are the board's axes seen in the world: n its normal, eu and ev
  // its u and v directions.
  const cv::Vec3d n(board.r(0, 2), board.r(1, 2), board.r(2, 2));
  const cv::Vec3d eu(board.r(0, 0), board.r(1, 0), board.r(2, 0));
  const cv::Vec3d ev(board.r(0, 1), board.r(1, 1), board.r(2, 1));
  const double s = board.spacing;
  // cols and rows count inner corners, so there is one more square each way: 22 corners at 5 mm
  // give 23 squares and a half width of 57.5 mm.
  const double half_w = (board.cols + 1) * s / 2, half_h = (board.rows + 1) * s / 2;
  const double blur_px = BlurPx(look);
  cv::parallel_for_(cv::Range(0, lens_.height), [&](const cv::Range& rows) {
    for (int py = rows.start; py < rows.end; ++py) {
      const cv::Vec2d* nm = normalised_.ptr<cv::Vec2d>(py);
      float* out = levels.ptr<float>(py);
      for (int px = 0; px < lens_.width; ++px) {
        const cv::Vec3d dir = Ray(nm[px][0], nm[px][1]);
        // Where the ray meets the board's plane. The plane must not be seen edge on, or the
        // divisor goes to zero.
        const double along = n.dot(board.t - centre_) / n.dot(dir);
        const cv::Vec3d hit = centre_ + along * dir - board.t;
        const double u = eu.dot(hit), v = ev.dot(hit);
        // The blur on the board, mm: a pixel there times the blur in pixels.
        const double sigma = blur_px * along * cv::norm(dir) / lens_.fx;
        // Distance inside the squares' area and inside the card, mm (negative: outside).
        const double in_squares = std::min(half_w - std::fabs(u), half_h - std::fabs(v));
        const double in_card = in_squares + board.margin;
        double level = look.table;
        // More than five sigma outside the card its share is below one in a million, so the pixel
        // keeps the plain table level and the costly part is skipped.
        if (in_card > -5 * sigma) {
          const double card = Phi(in_card / sigma);
          // Squares: column a from the left, row b from the top; (0, 0) black. Each square wave
          // blurred near its nearest edge; the squares' outer edges are the card's.
          const double a = (u + half_w) / s, b = (half_h - v) / s;
          auto wave = [&](double q, double end) {  // +1 in even squares, -1 in odd
            // Holds q inside the squares, so pixels on the margin read the nearest outer square
            // and floor never gives a column or row that does not exist.
            q = std::clamp(q, 1e-9, end - 1e-9);
            const double f = q - std::floor(q);
            double edge = std::min(f, 1 - f) * s;
            // An outer square has only its inner edge here; its other side is blended into the
            // white margin further down.
            if (q < 1 || q > end - 1) edge = (q < 1 ? 1 - f : f) * s;  // the outer square
            const double sign = (static_cast<int64_t>(std::floor(q)) % 2 == 0) ? 1.0 : -1.0;
            // Zero on an edge, near 1 deep inside a square. With 5 mm squares and sigma 0.5 mm, q
            // = 2.1 is 0.5 mm from its edge and gives 0.68.
            return sign * (2 * Phi(edge / sigma) - 1);
          };
          // The product is positive where column and row are both even or both odd, which makes
          // (0, 0) black. A value of 1 gives level 30 below, -1 gives 215, and 0 on an edge gives
          // 122.5.
          const double chequer = wave(a, board.cols + 1) * wave(b, board.rows + 1);  // +1: black
          const double black = 30, white = 215;
          double square = (white + black) / 2 - chequer * (white - black) / 2;
          const double inside = Phi(in_squares / sigma);
          square = white * (1 - inside) + square * inside;
          level = look.table * (1 - card) + square * card;
        }
        out[px] = static_cast<float>(level);
      }
    }
  });
  return Finish(levels, look);
}

// Variances add, so a defocus of 1 gives 1.04 pixels. The result stays at about 0.29 even without
// defocus, so Board and Sheet never divide by a zero sigma.
double OtherCamera::BlurPx(const OtherLook& look) {
  // The defocus and the pixel's own width (a box of one pixel, as a Gaussian of the same
  // variance).
  return std::sqrt(look.defocus_px * look.defocus_px + 1.0 / 12);
}

cv::Mat OtherCamera::Sheet(const std::vector<OtherLine>& ink, const std::vector<OtherHair>& hairs,
                           const OtherLook& look) const {
  const int w = lens_.width, h = lens_.height;
  // The surface point of every pixel.
  cv::Mat surface(h, w, CV_64FC2);
  // One scale serves the whole sheet, which suits a camera looking almost straight down. The
  // default pose gives 0.059 mm per pixel and, with a defocus of 1, a sigma of 0.061 mm.
  const double mm_per_px = pose_.height_mm / lens_.fx;
  const double sigma = BlurPx(look) * mm_per_px;
  cv::parallel_for_(cv::Range(0, h), [&](const cv::Range& rows) {
    for (int py = rows.start; py < rows.end; ++py) {
      const cv::Vec2d* nm = normalised_.ptr<cv::Vec2d>(py);
      cv::Vec2d* out = surface.ptr<cv::Vec2d>(py);
      for (int px = 0; px < w; ++px) {
        const cv::Vec3d dir = Ray(nm[px][0], nm[px][1]);
        const double t = -centre_[2] / dir[2];
        out[px] = {centre_[0] + t * dir[0], centre_[1] + t * dir[1]};
      }
    }
  });
  // The paper's cloudy formation, as its level.
  cv::Mat paper(h, w, CV_32F, cv::Scalar(static_cast<float>(look.paper)));
  // Setting NO_CLOUD in the environment, to whatever value, leaves the paper at its flat level;
  // NO_FIBRES does the same for the fibres below.
  if (look.texture && !getenv("NO_CLOUD")) {
    const uint64_t seed = Mix(look.seed ^ 0x7A11);
    cv::parallel_for_(cv::Range(0, h), [&](const cv::Range& rows) {
      for (int py = rows.start; py < rows.end; ++py) {
        const cv::Vec2d* s = surface.ptr<cv::Vec2d>(py);
        float* out = paper.ptr<float>(py);
        for (int px = 0; px < w; ++px) {
          double cloud = 0;
          // Four layers at 2, 1, 0.5 and 0.25 mm with falling strength. The strengths add up to
          // 1.27, so the level moves by 3.8 % at the very most.
          double scale = 2.0, amp = 0.5;
          for (int o = 0; o < 4; ++o, scale /= 2, amp *= 0.7)
            cloud += amp * Noise2(seed + o, s[px][0] / scale, s[px][1] / scale);
          out[px] = static_cast<float>(look.paper * (1 + 0.03 * cloud));
        }
      }
    });
  }
  // A thin feature's blurred coverage added into *into: at each pixel the nearest segment of
  // the line gives it (its perpendicular profile, a band of the local half widths blurred by
  // sigma, fading at the line's two ends), so the joints of a polyline count once.
  auto draw = [&](const OtherLine& line, const Burn& burn, double widest, cv::Mat* into) {
    if (line.size() < 2) return;
    // Beyond half the widest band plus four sigma the blurred profile is practically zero, so
    // farther pixels are left alone.
    const double reach = widest / 2 + 4 * sigma;
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (const cv::Point2d& p : line) {
      const cv::Point2d q = ProjectSurface(p);
      x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    const double margin = reach / mm_per_px + 3;
    // The second corner of a cv::Rect is exclusive, hence the + 1. The intersection with the
    // picture keeps row access in bounds and comes out empty for a line out of view.
    const cv::Rect box = cv::Rect(cv::Point(static_cast<int>(std::floor(x0 - margin)),
                                            static_cast<int>(std::floor(y0 - margin))),
                                  cv::Point(static_cast<int>(std::ceil(x1 + margin)) + 1,
                                            static_cast<int>(std::ceil(y1 + margin)) + 1)) &
                         cv::Rect(0, 0, w, h);
    if (box.empty()) return;
    // best holds the distance to the nearest segment so far and value the coverage from that
    // segment; both are indexed relative to box.
    cv::Mat best(box.size(), CV_32F, cv::Scalar(1e9f)), value(box.size(), CV_32F, cv::Scalar(0.0f));
    std::vector<double> starts(1, 0.0);
    for (size_t k = 0; k + 1 < line.size(); ++k)
      starts.push_back(starts.back() + cv::norm(line[k + 1] - line[k]));
    const double total = starts.back();
    for (size_t k = 0; k + 1 < line.size(); ++k) {
      const cv::Point2d a = line[k], b = line[k + 1], ab = b - a;
      const double len = starts[k + 1] - starts[k];
      // A repeated point makes a segment of no length, which would divide by zero below.
      if (len <= 0) continue;
      const cv::Point2d pa = ProjectSurface(a), pb = ProjectSurface(b);
      const cv::Rect seg = cv::Rect(cv::Point(static_cast<int>(std::floor(std::min(pa.x, pb.x) - margin)),
                                              static_cast<int>(std::floor(std::min(pa.y, pb.y) - margin))),
                                    cv::Point(static_cast<int>(std::ceil(std::max(pa.x, pb.x) + margin)) + 1,
                                              static_cast<int>(std::ceil(std::max(pa.y, pb.y) + margin)) + 1)) &
                           box;
      for (int py = seg.y; py < seg.y + seg.height; ++py) {
        const cv::Vec2d* srow = surface.ptr<cv::Vec2d>(py);
        float* brow = best.ptr<float>(py - box.y);
        float* vrow = value.ptr<float>(py - box.y);
        for (int px = seg.x; px < seg.x + seg.width; ++px) {
          const cv::Point2d p(srow[px][0], srow[px][1]);
          const cv::Point2d ap = p - a;
          // Left unclamped so that a pixel past the line's end gets a position past the end, which
          // the fade needs; the clamped t serves the distance.
          const double t_raw = ap.dot(ab) / (len * len);
          const double t = std::clamp(t_raw, 0.0, 1.0);
          const double d = cv::norm(ap - t * ab);
          float& nearest = brow[px - box.x];
          // On equal distances the earlier segment stays, so a pixel at a joint is set by one
          // segment and not darkened twice.
          if (d > reach || d >= nearest) continue;
          nearest = static_cast<float>(d);
          const double across = (ab.x * ap.y - ab.y * ap.x) / len;  // signed, left positive
          const double s = starts[k] + t_raw * len;
          double left = 0, right = 0, amount = 0;
          // The look is sampled within the line's length, while the fade below uses the true s.
          burn.At(std::clamp(s, 0.0, total), &left, &right, &amount);
          // Share of the blurred pixel that falls between the two edges. A line narrower than the
          // blur never reaches full ink: at its centre 0.07 mm with sigma 0.061 mm gives 0.43.
          const double band = Phi((across + right) / sigma) - Phi((across - left) / sigma);
          // Each end fades to one half exactly at the end point. A line shorter than a few sigma
          // is therefore faint along its whole length.
          const double ends = Phi(s / sigma) * Phi((total - s) / sigma);
          vrow[px - box.x] = static_cast<float>(amount * band * ends);
        }
      }
    }
    (*into)(box) += value;
  };
  cv::Mat gain(h, w, CV_32F, cv::Scalar(1.0f));
  if (look.texture && !getenv("NO_FIBRES")) {
    // Fibres: about 1.5 per mm2, 0.3 to 2.5 mm long, 15 to 35 um wide, some 6 % lighter or
    // darker; drawn where the camera looks.
    std::mt19937_64 rng(Mix(look.seed ^ 0xF1B3));
    std::uniform_real_distribution<double> u01(0, 1);
    // Two opposite corners stand for the whole view; the 3 mm border lets fibres that start
    // outside reach in.
    const cv::Vec2d c0 = surface.at<cv::Vec2d>(0, 0), c1 = surface.at<cv::Vec2d>(h - 1, w - 1);
    const double xa = std::min(c0[0], c1[0]) - 3, xb = std::max(c0[0], c1[0]) + 3;
    const double ya = std::min(c0[1], c1[1]) - 3, yb = std::max(c0[1], c1[1]) + 3;
    const int fibres = static_cast<int>(2.0 * (xb - xa) * (yb - ya));
    cv::Mat lighter(h, w, CV_32F, cv::Scalar(0.0f)), darker(h, w, CV_32F, cv::Scalar(0.0f));
    for (int f = 0; f < fibres; ++f) {
      const cv::Point2d start(xa + (xb - xa) * u01(rng), ya + (yb - ya) * u01(rng));
      const double len = 0.3 + 2.2 * u01(rng), dir = 2 * M_PI * u01(rng);
      const double bend = 0.6 * (u01(rng) - 0.5);
      Burn thin;
      thin.width = 0.015 + 0.02 * u01(rng);
      const bool light = u01(rng) < 0.5;
      OtherLine path{start};
      for (int k = 1; k <= 4; ++k) {
        // The direction drifts by up to 0.3 rad over the four pieces, which gives a gentle curve.
        const double a = dir + bend * k / 4;
        path.push_back(path.back() + cv::Point2d(std::cos(a), std::sin(a)) * (len / 4));
      }
      // Lighter and darker fibres gather in separate sums, so the paper's gain is changed once,
      // after the loop.
      draw(path, thin, thin.width, light ? &lighter : &darker);
    }
    // A fibre's whole width takes or adds about 6 % of the light.
    gain += 0.1f * lighter - 0.1f * darker;
  }
  // Ink over the paper, then hairs over both.
  cv::Mat cover(h, w, CV_32F, cv::Scalar(0.0f));
  for (size_t i = 0; i < ink.size(); ++i) {
    Burn burn;
    burn.ragged = look.ragged;
    // Each line's raggedness hangs on its index: appending lines leaves the earlier ones as they
    // were, while inserting one changes the look of those after it.
    burn.seed = Mix(look.seed * 1000003 + i);
    draw(ink[i], burn, burn.width * 1.5, &cover);
  }
  // Coverage of separate lines adds where they cross, so it is capped at full ink; without the cap
  // the paper's weight below would turn negative.
  cv::min(cover, 1.0f, cover);
  cv::Mat levels = paper.mul(gain).mul(1 - cover) + cover * look.ink;
  for (const OtherHair& hair : hairs) {
    Burn thin;
    thin.width = hair.width_mm;
    cv::Mat hair_cover(h, w, CV_32F, cv::Scalar(0.0f));
    draw(hair.path, thin, hair.width_mm, &hair_cover);
    cv::min(hair_cover, 1.0f, hair_cover);
    // Each hair dims what lies under it, ink included, so crossing hairs multiply.
    levels = levels.mul(1 - hair.darkness * hair_cover);
  }
  return Finish(levels, look);
}

cv::Mat OtherCamera::Finish(const cv::Mat& levels, const OtherLook& look) const {
  const int w = lens_.width, h = lens_.height;
  // The farthest corner from the principal point sets the scale, so r2 stays within 0 to 1 and the
  // full vignetting falls on that corner.
  const double corner2 = std::pow(std::max(lens_.cx, w - 1 - lens_.cx), 2) +
                         std::pow(std::max(lens_.cy, h - 1 - lens_.cy), 2);
  // A generator of its own keeps the noise the same when texture or lines change. The loop stays
  // on one thread because the order of draws decides each pixel's noise.
  std::mt19937_64 rng(Mix(look.seed ^ 0x5E45));
  std::normal_distribution<float> n01(0.0f, 1.0f);
  cv::Mat out(h, w, CV_8UC1);
  for (int py = 0; py < h; ++py) {
    const float* in = levels.ptr<float>(py);
    uint8_t* row = out.ptr<uint8_t>(py);
    for (int px = 0; px < w; ++px) {
      const double r2 = (std::pow(px - lens_.cx, 2) + std::pow(py - lens_.cy, 2)) / corner2;
      // The gradient is centred: 0.4 runs from 0.8 at the left edge to 1.2 at the right.
      const double light =
          (1 - look.vignetting * r2) * (1 + look.gradient * (px / (w - 1.0) - 0.5));
      const double v = in[px] * light;
      // A gain of zero also switches off the read noise. At level 205 the default gain gives a
      // deviation of 1.86 grey levels.
      const double sigma = look.photon_gain > 0 ? std::sqrt(1.0 + look.photon_gain * std::max(0.0, v)) : 0.0;
      row[px] = static_cast<uint8_t>(std::clamp(std::lround(v + sigma * n01(rng)), 0l, 255l));
    }
  }
  if (look.jpeg_quality > 0) {
    std::vector<uint8_t> bytes;
    cv::Mat back;
    // If encoding or decoding fails, the uncompressed picture is returned.
    if (EncodePicture(".jpg", out, {cv::IMWRITE_JPEG_QUALITY, look.jpeg_quality}, &bytes) &&
        DecodePicture(bytes.data(), bytes.size(), true, &back) == Decoded::kPicture) {
      out = back;
    }
  }
  return out;
}

std::vector<OtherBoard> OtherCamera::HeldBoards(int cols, int rows, double spacing,
                                                int views) const {
  std::vector<OtherBoard> out;
  const double margin = 5.0;
  const double half_w = (cols + 1) * spacing / 2 + margin, half_h = (rows + 1) * spacing / 2 + margin;
  // The default lens and height give about 144 mm.
  const double field = lens_.width / lens_.fx * pose_.height_mm;  // the view's width, mm
  for (int k = 0; k < views; ++k) {
    const double around = 2 * M_PI * k / views;
    double tilt = (k % 2 == 0 ? 0.45 : 0.3), shift = 12.0;
    // Each failed try makes the tilt and the shift smaller, so the board creeps back towards the
    // centre. If 40 tries do not bring it into view, that view is left out and the result holds
    // fewer boards than asked.
    for (int attempt = 0; attempt < 40; ++attempt, tilt *= 0.93, shift *= 0.9) {
      OtherBoard b;
      b.cols = cols;
      b.rows = rows;
      b.spacing = spacing;
      b.margin = margin;
      // The tilt axis goes once round over the views, so a calibration sees the board leaning in
      // different directions.
      b.r = Turn(tilt * std::cos(around), tilt * std::sin(around), 0.6 * tilt * std::sin(3 * around));
      // The height lies between 0.1 and 0.3 of the view's width, about 14 to 43 mm by default. It
      // is not reduced by the retries.
      b.t = {shift * std::cos(around + 1), shift * std::sin(around + 1),
             field * (0.2 + 0.1 * std::sin(around))};
      bool seen = true;
      for (double su : {-1.0, 1.0}) {
        for (double sv : {-1.0, 1.0}) {
          const cv::Vec3d wpt = b.r * cv::Vec3d(su * half_w, sv * half_h, 0) + b.t;
          const cv::Point2d p = Project({wpt[0], wpt[1], wpt[2]});
          // The card's corners, margin included, must lie more than 20 pixels inside the picture.
          seen = seen && p.x > 20 && p.y > 20 && p.x < lens_.width - 21 && p.y < lens_.height - 21;
        }
      }
      if (seen) {
        out.push_back(b);
        break;
      }
    }
  }
  return out;
}

}  // namespace orv::vision::testing
