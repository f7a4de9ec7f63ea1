#include "sim/camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/process.h"
#include "sim/realism.h"

namespace orv::sim {

namespace {

constexpr double kSqrt2 = 1.4142135623730951;

// Phi(z), the standard normal distribution function, from a table (the renderer evaluates it a
// few million times a picture).
class NormalCdf {
 public:
  NormalCdf() {
    for (int i = 0; i <= kSize; ++i) {
      const double z = -kRange + 2 * kRange * i / kSize;
      table_[i] = static_cast<float>(0.5 * std::erfc(-z / kSqrt2));
    }
  }
  double operator()(double z) const {
    if (z <= -kRange) return 0.0;
    if (z >= kRange) return 1.0;
    const double f = (z + kRange) * (kSize / (2 * kRange));
    const int i = static_cast<int>(f);
    const double t = f - i;
    return table_[i] + (table_[i + 1] - table_[i]) * t;
  }

 private:
  static constexpr int kSize = 4096;
  static constexpr double kRange = 6.0;
  float table_[kSize + 1];
};

const NormalCdf& Phi() {
  static const NormalCdf phi;
  return phi;
}

// Weight of the interval [lo, hi] at x after a blur of sigma: 1 well inside, 0 well outside.
double BoxWeight(double x, double lo, double hi, double sigma) {
  const NormalCdf& phi = Phi();
  return phi((x - lo) / sigma) - phi((x - hi) / sigma);
}

// A square wave of +-1 whose edges lie at the whole numbers of a (a in edge units, edge spacing
// `scale` mm), blurred by sigma mm; right_sign is the sign just right of edge round(a).
double BlurredSquareWave(double a, double scale, double sigma, double right_sign) {
  const double d = (a - std::round(a)) * scale;
  return right_sign * (2.0 * Phi()(d / sigma) - 1.0);
}

// Threads for a picture: the cores this process may run on (not the machine's), at most 4. Each
// row is drawn alone, so the picture is the same whatever the count.
int Workers() {
  return std::clamp(orv::CoresAllowed(), 1, 4);
}

}  // namespace

Point2 BoardLayout::Corner(int i, int j) const {
  return {(i - (cols - 1) / 2.0) * spacing, ((rows - 1) / 2.0 - j) * spacing};
}

Point2 BoardPlacement::ToSurface(Point2 b) const {
  const double c = std::cos(theta), s = std::sin(theta);
  return {c * b.x - s * b.y + dx, s * b.x + c * b.y + dy};
}

Point2 BoardPlacement::ToBoard(Point2 p) const {
  const double c = std::cos(theta), s = std::sin(theta);
  const double x = p.x - dx, y = p.y - dy;
  return {c * x + s * y, -s * x + c * y};
}

BoardPlacement BoardPlacement::ByHand(const BoardLayout& layout, uint64_t seed) {
  std::mt19937_64 rng(seed * 0x2545F4914F6CDD1Dull + 17);
  std::uniform_real_distribution<double> shift(-0.4, 0.4), turn(-0.004, 0.004);
  BoardPlacement p;
  p.layout = layout;
  p.dx = shift(rng);
  p.dy = shift(rng);
  p.theta = turn(rng);
  return p;
}

SimCamera::SimCamera(uint64_t seed) : SimCamera(seed, 0) {}

SimCamera::SimCamera(uint64_t seed, unsigned effects) : rng_(seed * 0x9E3779B97F4A7C15ull + 5) {
  if (seed != kNominalSeed) {
    std::mt19937_64 vary(seed);
    std::uniform_real_distribution<double> u(-0.3, 0.3);
    p_.k1 *= 1 + u(vary);
    p_.k2 *= 1 + u(vary);
    p_.height_mm *= 1 + 0.1 * u(vary);
    p_.pos_x *= 1 + u(vary);
    p_.pos_y *= 1 + u(vary);
    p_.tilt_x *= 1 + u(vary);
    p_.tilt_y *= 1 + u(vary);
    p_.rot *= 1 + u(vary);
    p_.cx += 10 * u(vary);
    p_.cy += 10 * u(vary);
  }
  p_.effects = effects;
  p_.effect_seed = seed;
  // A lens focused on the centre: 2.5 px more blur at the picture's corners, about 1.4 px at
  // the field's.
  if (effects & kEffectDefocus) p_.defocus_px = 2.5;
  // Matte print: the squares' edges spread by the toner and the paper, a black that is grey.
  if (effects & kEffectBoard) {
    p_.board_black = 68;
    p_.board_white = 208;
    p_.board_print_blur = 0.035;
  }
  Init();
}

SimCamera::SimCamera(const CameraParams& params, uint64_t noise_seed)
    : p_(params), rng_(noise_seed * 0x9E3779B97F4A7C15ull + 5) {
  Init();
}

void SimCamera::Init() {
  // World to camera: looking down (camera x along field x, camera y along field -y), then the
  // small tilts and the turn about the optical axis.
  const double cx = std::cos(p_.tilt_x), sx = std::sin(p_.tilt_x);
  const double cy = std::cos(p_.tilt_y), sy = std::sin(p_.tilt_y);
  const double cz = std::cos(p_.rot), sz = std::sin(p_.rot);
  const double rx[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
  const double ry[3][3] = {{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}};
  const double rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
  const double down[3][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
  auto mul = [](const double a[3][3], const double b[3][3], double out[3][3]) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        out[i][j] = 0;
        for (int k = 0; k < 3; ++k) out[i][j] += a[i][k] * b[k][j];
      }
  };
  double t1[3][3], t2[3][3];
  mul(rz, ry, t1);
  mul(t1, rx, t2);
  mul(t2, down, r_);
  centre_[0] = p_.pos_x;
  centre_[1] = p_.pos_y;
  centre_[2] = p_.height_mm;
  mm_per_px_ = p_.height_mm / p_.focal_px;

  std::mt19937_64 table_rng(0x51ED2701);
  std::normal_distribution<float> n01(0.0f, 1.0f);
  noise_table_.resize(1 << 16);
  for (float& v : noise_table_) v = n01(table_rng);
}

Point2 SimCamera::ProjectPoint(double x, double y, double z) const {
  const double w[3] = {x - centre_[0], y - centre_[1], z - centre_[2]};
  double c[3];
  for (int i = 0; i < 3; ++i) c[i] = r_[i][0] * w[0] + r_[i][1] * w[1] + r_[i][2] * w[2];
  const double xn = c[0] / c[2], yn = c[1] / c[2];
  const double r2 = xn * xn + yn * yn;
  const double d = 1 + p_.k1 * r2 + p_.k2 * r2 * r2;
  return {p_.focal_px * xn * d + p_.cx, p_.focal_px * yn * d + p_.cy};
}

Point2 SimCamera::Project(Point2 s) const {
  return ProjectPoint(s.x, s.y, 0.0);
}

Point2 SimCamera::Unproject(Point2 px) const {
  const double xd = (px.x - p_.cx) / p_.focal_px, yd = (px.y - p_.cy) / p_.focal_px;
  double xn = xd, yn = yd;
  for (int i = 0; i < 12; ++i) {
    const double r2 = xn * xn + yn * yn;
    const double d = 1 + p_.k1 * r2 + p_.k2 * r2 * r2;
    xn = xd / d;
    yn = yd / d;
  }
  // Ray (xn, yn, 1) in the camera, turned into the world: R^T.
  double dir[3];
  for (int i = 0; i < 3; ++i) dir[i] = r_[0][i] * xn + r_[1][i] * yn + r_[2][i];
  const double t = -centre_[2] / dir[2];
  return {centre_[0] + t * dir[0], centre_[1] + t * dir[1]};
}

const std::vector<float>& SimCamera::SurfaceMap() const {
  std::call_once(map_once_, [this] {
    map_.resize(2 * static_cast<size_t>(p_.width) * p_.height);
    auto rows = [this](int row0, int row1) {
      for (int y = row0; y < row1; ++y) {
        for (int x = 0; x < p_.width; ++x) {
          const Point2 s = Unproject({static_cast<double>(x), static_cast<double>(y)});
          const size_t i = 2 * (static_cast<size_t>(y) * p_.width + x);
          map_[i] = static_cast<float>(s.x);
          map_[i + 1] = static_cast<float>(s.y);
        }
      }
    };
    const int workers = Workers();
    const int chunk = (p_.height + workers - 1) / workers;
    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w) {
      threads.emplace_back(rows, w * chunk, std::min(p_.height, (w + 1) * chunk));
    }
    rows(0, std::min(p_.height, chunk));
    for (std::thread& t : threads) t.join();
  });
  return map_;
}

Point2 SimCamera::BoardPointSeen(const BoardPlacement& bp, Point2 s) const {
  if (bp.lift == 0.0) return bp.ToBoard(s);
  const double c = std::cos(bp.theta), sn = std::sin(bp.theta);
  const double cl = std::cos(bp.lift), sl = std::sin(bp.lift);
  const double eu[3] = {c * cl, sn * cl, sl}, ev[3] = {-sn, c, 0.0};
  const double n[3] = {-sl * c, -sl * sn, cl};
  const double half = (bp.layout.cols + 1) * bp.layout.spacing / 2 + bp.layout.margin;
  const double o[3] = {bp.dx, bp.dy, half * sl};  // the centre, raised: the left edge rests
  const double d[3] = {s.x - centre_[0], s.y - centre_[1], -centre_[2]};
  double on = 0, dn = 0;
  for (int i = 0; i < 3; ++i) {
    on += (o[i] - centre_[i]) * n[i];
    dn += d[i] * n[i];
  }
  const double t = on / dn;
  double u = 0, v = 0;
  for (int i = 0; i < 3; ++i) {
    const double p = centre_[i] + t * d[i] - o[i];
    u += p * eu[i];
    v += p * ev[i];
  }
  return {u, v};
}

namespace {

uint64_t SplitMix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// How one burnt line looks under the mark effects: its width along it, its two edges and its
// gaps, as functions of the length s (mm) from the line's start, kept as tables every kStep mm.
// Drawn from the effect seed and the line's first point, so a line looks the same in every
// picture and at every resolution.
class LineLook {
 public:
  static constexpr double kStep = 0.005;       // mm between the tables' samples
  static constexpr double kRimDarkness = 0.5;  // of the rim, against the core's 1
  static constexpr double kCoreShare = 0.5;    // of the line's width

  // sigma: the picture's blur on the surface (mm), for the gaps' ends.
  LineLook(unsigned effects, uint64_t seed, const InkLine& line, double length, double sigma)
      : fx_(effects) {
    if (effects == 0) return;
    uint64_t bits[2];
    std::memcpy(&bits[0], &line[0].x, sizeof bits[0]);
    std::memcpy(&bits[1], &line[0].y, sizeof bits[1]);
    std::mt19937_64 rng(SplitMix(seed ^ SplitMix(bits[0] ^ SplitMix(bits[1]))));
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::normal_distribution<double> n01(0.0, 1.0);
    const size_t samples = static_cast<size_t>(length / kStep) + 2;
    width_.assign(samples, 1.0f);
    left_.assign(samples, 0.0f);
    right_.assign(samples, 0.0f);
    burnt_.assign(samples, 1.0f);
    // Width: three waves of 0.4 to 3 mm whose amplitudes add up to 30 %.
    const double amp[3] = {0.15, 0.09, 0.06};
    double wave[3][2];
    for (int i = 0; i < 3; ++i) {
      wave[i][0] = 2 * M_PI / (0.4 + 2.6 * u(rng));
      wave[i][1] = 2 * M_PI * u(rng);
    }
    if (effects & kEffectWidth) {
      for (size_t k = 0; k < samples; ++k) {
        double f = 0;
        for (int i = 0; i < 3; ++i) f += amp[i] * std::sin(wave[i][0] * k * kStep + wave[i][1]);
        width_[k] = static_cast<float>(1 + f);
      }
    }
    // Edges: each a random walk held to about 4 um by a pull back to the line (correlation
    // length 60 um).
    const double a = std::exp(-kStep / 0.06), walk = 0.004;
    for (std::vector<float>* edge : {&left_, &right_}) {
      double v = walk * n01(rng);
      for (float& e : *edge) {
        if (effects & kEffectEdges) e = static_cast<float>(v);
        v = a * v + std::sqrt(1 - a * a) * walk * n01(rng);
      }
    }
    // Gaps: one in about every 3 mm of line, 30 to 120 um long, their ends blurred by sigma.
    std::poisson_distribution<int> count(length / 3.0);
    for (int g = count(rng); g > 0; --g) {
      const double at = length * u(rng), len = 0.03 + 0.09 * u(rng);
      if (!(effects & kEffectGaps)) continue;
      for (size_t k = 0; k < samples; ++k) {
        const double s = k * kStep;
        if (s > at - 4 * sigma && s < at + len + 4 * sigma)
          burnt_[k] -= static_cast<float>(Phi()((s - at) / sigma) - Phi()((s - at - len) / sigma));
      }
    }
    for (float& b : burnt_) b = std::max(0.0f, b);
  }

  // The line's extent across at s, in pixels from its centre line: [*lo, *hi].
  void Edges(double s, double half_w, double px_per_mm, double* lo, double* hi) const {
    double t;
    const size_t i = Index(s, &t);
    const double w = half_w * (width_[i] * (1 - t) + width_[i + 1] * t);
    *lo = -w - (left_[i] * (1 - t) + left_[i + 1] * t) * px_per_mm;
    *hi = w + (right_[i] * (1 - t) + right_[i + 1] * t) * px_per_mm;
  }
  bool Rim() const { return (fx_ & kEffectRim) != 0; }
  // 1 where the beam burnt, 0 in a gap.
  double Burnt(double s) const {
    double t;
    const size_t i = Index(s, &t);
    return burnt_[i] * (1 - t) + burnt_[i + 1] * t;
  }

 private:
  size_t Index(double s, double* t) const {
    const double k = std::clamp(s / kStep, 0.0, static_cast<double>(width_.size() - 1));
    const size_t i = std::min(static_cast<size_t>(k), width_.size() - 2);
    *t = k - i;
    return i;
  }

  unsigned fx_;
  std::vector<float> width_, left_, right_, burnt_;
};

}  // namespace

void SimCamera::AddInk(const std::vector<InkLine>& lines, double beam_width,
                       std::vector<float>* ink) const {
  const double base_var = p_.blur_px * p_.blur_px + 1.0 / 12.0;
  const size_t size = static_cast<size_t>(p_.width) * p_.height;
  if (ink->size() != size) ink->assign(size, 0.0f);
  const NormalCdf& phi = Phi();
  const unsigned marks = p_.effects & kMarkEffects;
  const double corner2 = p_.cx * p_.cx + p_.cy * p_.cy;
  std::vector<Point2> projected;
  std::vector<double> length;  // mm from the line's start to each point
  for (const InkLine& line : lines) {
    if (line.empty()) continue;
    projected.clear();
    length.assign(1, 0.0);
    for (const Point2& p : line) projected.push_back(Project(p));
    for (size_t k = 1; k < line.size(); ++k) {
      length.push_back(length.back() +
                       std::hypot(line[k].x - line[k - 1].x, line[k].y - line[k - 1].y));
    }
    const LineLook look(marks, p_.effect_seed, line, length.back(),
                        std::sqrt(base_var) * mm_per_px_);
    // The beam's width in pixels, from the local scale at the line's start.
    const Point2 p2 = Project({line[0].x + 0.01, line[0].y});
    const double px_per_mm = std::hypot(p2.x - projected[0].x, p2.y - projected[0].y) / 0.01;
    const double half_w = beam_width * px_per_mm / 2;
    // Room for the widest the line gets: 30 % wider, its edges a few sigma of the walk out.
    const double max_half_w = marks != 0 ? 1.3 * half_w + 0.02 * px_per_mm : half_w;
    const size_t segments = line.size() == 1 ? 1 : line.size() - 1;
    for (size_t k = 0; k < segments; ++k) {
      const Point2 pa = projected[k], pb = projected[std::min(k + 1, line.size() - 1)];
      double sigma_px = std::sqrt(base_var);
      if (p_.defocus_px > 0) {
        const double mx = (pa.x + pb.x) / 2 - p_.cx, my = (pa.y + pb.y) / 2 - p_.cy;
        const double d = p_.defocus_px * (mx * mx + my * my) / corner2;
        sigma_px = std::sqrt(base_var + d * d);
      }
      double ux = pb.x - pa.x, uy = pb.y - pa.y;
      const double len = std::hypot(ux, uy);
      if (len > 1e-12) {
        ux /= len;
        uy /= len;
      } else {
        ux = 1;
        uy = 0;
      }
      const double seg_mm = k + 1 < length.size() ? length[k + 1] - length[k] : 0.0;
      const double reach = max_half_w + 3.5 * sigma_px;
      const int x0 = std::max(0, static_cast<int>(std::floor(std::min(pa.x, pb.x) - reach)));
      const int x1 =
          std::min(p_.width - 1, static_cast<int>(std::ceil(std::max(pa.x, pb.x) + reach)));
      const int y0 = std::max(0, static_cast<int>(std::floor(std::min(pa.y, pb.y) - reach)));
      const int y1 =
          std::min(p_.height - 1, static_cast<int>(std::ceil(std::max(pa.y, pb.y) + reach)));
      for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
          const double dx = x - pa.x, dy = y - pa.y;
          const double t = dx * ux + dy * uy;
          const double n = -dx * uy + dy * ux;
          double across;
          double burnt = 1.0;
          if (marks != 0) {
            if (std::fabs(n) > reach) continue;  // beyond the widest the line gets
            // Where along the line this pixel lies, in mm from the line's start.
            const double along_mm = len > 1e-12 ? t / len * seg_mm : 0.0;
            const double s = length[k] + std::clamp(along_mm, 0.0, seg_mm);
            double lo, hi;
            look.Edges(s, half_w, px_per_mm, &lo, &hi);
            across = phi((n - lo) / sigma_px) - phi((n - hi) / sigma_px);
            if (look.Rim()) {
              const double mid = (lo + hi) / 2, core = LineLook::kCoreShare * (hi - lo) / 2;
              const double inner =
                  phi((n - mid + core) / sigma_px) - phi((n - mid - core) / sigma_px);
              across = LineLook::kRimDarkness * across + (1 - LineLook::kRimDarkness) * inner;
            }
            if (across < 1e-4) continue;
            burnt = look.Burnt(length[k] + along_mm);
          } else {
            across = phi((n + half_w) / sigma_px) - phi((n - half_w) / sigma_px);
          }
          if (across < 1e-4) continue;
          // A dot (a line of one point) is a square of the beam's width.
          const double along = len > 1e-12
                                   ? phi(t / sigma_px) - phi((t - len) / sigma_px)
                                   : phi((t + half_w) / sigma_px) - phi((t - half_w) / sigma_px);
          (*ink)[static_cast<size_t>(y) * p_.width + x] +=
              static_cast<float>(across * along * burnt);
        }
      }
    }
  }
}

GrayImage SimCamera::Render(const Scene& scene) const {
  std::vector<float> ink;
  if (scene.paper && !scene.lines.empty()) AddInk(scene.lines, scene.beam_width, &ink);
  return Compose(scene, ink);
}

GrayImage SimCamera::Compose(const Scene& scene, const std::vector<float>& ink) const {
  const std::vector<float>& map = SurfaceMap();
  GrayImage img;
  img.width = p_.width;
  img.height = p_.height;
  img.pixels.assign(static_cast<size_t>(img.width) * img.height, 0);
  const double base_var = p_.blur_px * p_.blur_px + 1.0 / 12.0;
  const double corner2 = p_.cx * p_.cx + p_.cy * p_.cy;

  auto rows = [&](int row0, int row1) {
    for (int y = row0; y < row1; ++y) {
      for (int x = 0; x < img.width; ++x) {
        double sigma_px = std::sqrt(base_var);
        if (p_.defocus_px > 0) {
          const double d = p_.defocus_px * ((x - p_.cx) * (x - p_.cx) + (y - p_.cy) * (y - p_.cy)) /
                           corner2;
          sigma_px = std::sqrt(base_var + d * d);
        }
        const double sigma = sigma_px * mm_per_px_;  // mm, on the surface
        // The printed squares' edges are softer than the card's cut edge.
        const double print_sigma =
            p_.board_print_blur > 0
                ? std::sqrt(sigma * sigma + p_.board_print_blur * p_.board_print_blur)
                : sigma;
        const size_t mi = 2 * (static_cast<size_t>(y) * img.width + x);
        const Point2 s{map[mi], map[mi + 1]};
        double v = p_.table_level;
        if (scene.paper) {
          const RectMm& r = scene.paper_rect;
          const double w = BoxWeight(s.x, r.x0, r.x1, sigma) * BoxWeight(s.y, r.y0, r.y1, sigma);
          double on_paper = p_.paper_level;
          if (!ink.empty() && scene.paper) {
            const double c = std::min(1.0f, ink[static_cast<size_t>(y) * img.width + x]);
            on_paper -= (p_.paper_level - p_.ink_level) * c;
          }
          v += (on_paper - p_.table_level) * w;
        }
        if (scene.board) {
          const BoardPlacement& bp = *scene.board;
          const BoardLayout& layout = bp.layout;
          const Point2 b = BoardPointSeen(bp, s);
          const double sq = layout.spacing;
          const double hx = (layout.cols + 1) * sq / 2, hy = (layout.rows + 1) * sq / 2;
          const double card = BoxWeight(b.x, -hx - layout.margin, hx + layout.margin, sigma) *
                              BoxWeight(b.y, -hy - layout.margin, hy + layout.margin, sigma);
          if (card > 0) {
            const double inside =
                BoxWeight(b.x, -hx, hx, print_sigma) * BoxWeight(b.y, -hy, hy, print_sigma);
            double board = p_.board_white;
            if (inside > 0) {
              // Corner-column and corner-row coordinates: corner (i, j) at (i, j).
              const double a = b.x / sq + (layout.cols - 1) / 2.0;
              const double c = (layout.rows - 1) / 2.0 - b.y / sq;
              // Square A = floor(a) + 1 right of edge round(a); sign + for an even square.
              const long ra = std::lround(a), rc = std::lround(c);
              const double su =
                  BlurredSquareWave(a, sq, print_sigma, ((ra + 1) & 1) == 0 ? 1 : -1);
              const double sv =
                  BlurredSquareWave(c, sq, print_sigma, ((rc + 1) & 1) == 0 ? 1 : -1);
              const double mid = (p_.board_white + p_.board_black) / 2;
              const double amp = (p_.board_white - p_.board_black) / 2;
              const double checker = mid - amp * su * sv;
              board = inside * checker + (1 - inside) * p_.board_white;
            } else {
              board = p_.board_white;
            }
            v = (1 - card) * v + card * board;
          }
        }
        if (scene.cover) {
          const RectMm& r = *scene.cover;
          const double w = BoxWeight(s.x, r.x0, r.x1, sigma) * BoxWeight(s.y, r.y0, r.y1, sigma);
          v = (1 - w) * v + w * p_.paper_level;
        }
        img.pixels[static_cast<size_t>(y) * img.width + x] =
            static_cast<uint8_t>(std::clamp(std::lround(v), 0l, 255l));
      }
    }
  };
  const int workers = Workers();
  std::vector<std::thread> threads;
  const int chunk = (img.height + workers - 1) / workers;
  for (int w = 1; w < workers; ++w) {
    threads.emplace_back(rows, w * chunk, std::min(img.height, (w + 1) * chunk));
  }
  rows(0, std::min(img.height, chunk));
  for (std::thread& t : threads) t.join();
  return img;
}

void SimCamera::AddNoise(GrayImage* image) {
  if (p_.noise <= 0) return;
  const size_t mask = noise_table_.size() - 1;
  std::uniform_int_distribution<size_t> start(0, mask);
  for (int y = 0; y < image->height; ++y) {
    size_t k = start(rng_);
    uint8_t* row = image->pixels.data() + static_cast<size_t>(y) * image->width;
    for (int x = 0; x < image->width; ++x, k = (k + 7) & mask) {
      const double v = row[x] + p_.noise * noise_table_[k];
      row[x] = static_cast<uint8_t>(std::clamp(std::lround(v), 0l, 255l));
    }
  }
}

GrayImage SimCamera::Capture(const Scene& scene) {
  GrayImage img = Render(scene);
  AddNoise(&img);
  return img;
}

}  // namespace orv::sim
