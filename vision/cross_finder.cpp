#include "vision/cross_finder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <opencv2/imgproc.hpp>

namespace orv::vision {

namespace {

// Thresholds, in grey level x mm^2 of darkness under a half-arm box, and in mm.
constexpr double kMinStrength = 3.0;      // a half-arm fainter than this is no mark
constexpr double kFaintShare = 0.35;      // of the median mark: fainter is refused
constexpr double kSecondShare = 0.5;      // a second cross this strong nearby: ambiguous
constexpr double kSecondApart = 0.5;      // mm between the two to count as a second cross
constexpr double kValley = 0.6;           // of a second cross's score, between it and the first
constexpr double kMaxArmWidth = 0.2;      // mm, RMS width of an arm's profile
constexpr double kMaxArmDisagree = 0.15;  // mm between the two halves of one arm (a turned arm)
constexpr int kControl = 9;               // control points per side of the patch mapping

std::string MarkError(size_t index, const cv::Point2d& nominal, MarkFault fault) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "mark %zu at (%.3f, %.3f) mm: %s", index + 1, nominal.x, nominal.y,
                MarkFaultText(fault));
  return buf;
}

// The darkness of one mark's surroundings, resampled in board mm: column c at x0 + c step,
// row r at y0 - r step (rows downwards from the top, as in the field).
struct Patch {
  int n = 0;
  double x0 = 0, y0 = 0, step = 0;
  // Integrals of the darkness, CV_64F, (n + 1) x (n + 1): against the patch's paper level (its
  // median: the profiles across the arms, with a baseline of their own), and against the paper
  // around each sample (the search, where a smudge or a shadow must not count).
  cv::Mat sum, local_sum;

  double Box(int c0, int c1, int r0, int r1) const { return BoxOf(sum, c0, c1, r0, r1); }
  double LocalBox(int c0, int c1, int r0, int r1) const { return BoxOf(local_sum, c0, c1, r0, r1); }
  double BoxOf(const cv::Mat& s, int c0, int c1, int r0, int r1) const {  // [c0, c1) x [r0, r1)
    c0 = std::clamp(c0, 0, n);
    c1 = std::clamp(c1, 0, n);
    r0 = std::clamp(r0, 0, n);
    r1 = std::clamp(r1, 0, n);
    if (c1 <= c0 || r1 <= r0) return 0.0;
    return s.at<double>(r1, c1) - s.at<double>(r0, c1) - s.at<double>(r1, c0) +
           s.at<double>(r0, c0);
  }
};

// The paper's level at each sample of a patch: the patch at a coarse scale (cells of 0.16 mm)
// with every dark feature narrower than about a millimetre closed over (a grey closing),
// smoothed and brought back to the patch's scale. Against it a smudge, uneven light or a cloudy
// sheet leave no darkness of their own; lines, specks and fibres do.
cv::Mat PaperLevel(const cv::Mat& patch, double step) {
  const int cell = std::max(1, static_cast<int>(std::lround(0.16 / step)));
  cv::Mat coarse;
  cv::resize(patch, coarse, cv::Size(), 1.0 / cell, 1.0 / cell, cv::INTER_AREA);
  const int reach = std::max(1, static_cast<int>(std::lround(0.5 / (cell * step))));
  const cv::Mat element =
      cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * reach + 1, 2 * reach + 1));
  cv::morphologyEx(coarse, coarse, cv::MORPH_CLOSE, element, cv::Point(-1, -1), 1,
                   cv::BORDER_REPLICATE);
  cv::GaussianBlur(coarse, coarse, cv::Size(), 1.0, 0, cv::BORDER_REPLICATE);
  cv::Mat level;
  cv::resize(coarse, level, patch.size(), 0, 0, cv::INTER_LINEAR);
  return level;
}

bool MakePatch(const cv::Mat& imagef, const BoardCalibration& cal, cv::Point2d centre, double half,
               double step, Patch* out) {
  const int n = static_cast<int>(std::lround(2 * half / step)) + 1;
  const double x0 = centre.x - half, y0 = centre.y + half;
  cv::Mat cx(kControl, kControl, CV_64F), cy(kControl, kControl, CV_64F);
  for (int j = 0; j < kControl; ++j) {
    for (int i = 0; i < kControl; ++i) {
      const double x = x0 + 2 * half * i / (kControl - 1);
      const double y = y0 - 2 * half * j / (kControl - 1);
      const cv::Point2d px = cal.SurfaceToPixel({x, y});
      if (!(px.x >= 1 && px.y >= 1 && px.x <= imagef.cols - 2 && px.y <= imagef.rows - 2)) {
        return false;
      }
      cx.at<double>(j, i) = px.x;
      cy.at<double>(j, i) = px.y;
    }
  }
  cv::Mat mapx(n, n, CV_32F), mapy(n, n, CV_32F);
  const double scale = (kControl - 1) / static_cast<double>(n - 1);
  for (int r = 0; r < n; ++r) {
    const double gj = r * scale;
    const int j = std::min(static_cast<int>(gj), kControl - 2);
    const double tj = gj - j;
    for (int c = 0; c < n; ++c) {
      const double gi = c * scale;
      const int i = std::min(static_cast<int>(gi), kControl - 2);
      const double ti = gi - i;
      auto lerp = [&](const cv::Mat& m) {
        const double a = m.at<double>(j, i) * (1 - ti) + m.at<double>(j, i + 1) * ti;
        const double b = m.at<double>(j + 1, i) * (1 - ti) + m.at<double>(j + 1, i + 1) * ti;
        return a * (1 - tj) + b * tj;
      };
      mapx.at<float>(r, c) = static_cast<float>(lerp(cx));
      mapy.at<float>(r, c) = static_cast<float>(lerp(cy));
    }
  }
  cv::Mat patch;
  cv::remap(imagef, patch, mapx, mapy, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  // The paper's level is the patch's median: marks cover only a small part of it.
  std::vector<float> values(patch.begin<float>(), patch.end<float>());
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  const float paper = values[values.size() / 2];
  cv::Mat dark = paper - patch;
  dark = cv::max(dark, 0.0);
  cv::integral(dark, out->sum, CV_64F);
  cv::Mat local = PaperLevel(patch, step) - patch;
  local = cv::max(local, 0.0);
  cv::integral(local, out->local_sum, CV_64F);
  out->n = n;
  out->x0 = x0;
  out->y0 = y0;
  out->step = step;
  return true;
}

struct Profile {
  double centre = 0;  // in samples
  double width = 0;   // RMS, in samples
  double mass = 0;
};

// Centroid of darkness across an arm: samples k in [lo, hi] along the profile axis, each the
// darkness summed over the arm's stretch; baseline from the outer samples.
template <typename SumAt>
Profile Centroid(int lo, int hi, SumAt sum_at) {
  std::vector<double> v;
  for (int k = lo; k <= hi; ++k) v.push_back(sum_at(k));
  const int edge = std::max(2, static_cast<int>(v.size()) / 9);
  double base = 0;
  for (int k = 0; k < edge; ++k) base += v[k] + v[v.size() - 1 - k];
  base /= 2 * edge;
  Profile p;
  double m1 = 0, m2 = 0;
  for (size_t k = 0; k < v.size(); ++k) {
    const double w = std::max(0.0, v[k] - base);
    const double x = lo + static_cast<double>(k);
    p.mass += w;
    m1 += w * x;
    m2 += w * x * x;
  }
  if (p.mass <= 0) return p;
  p.centre = m1 / p.mass;
  p.width = std::sqrt(std::max(0.0, m2 / p.mass - p.centre * p.centre));
  return p;
}

double MedianOf(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// The centre line of one half-arm, robust to what lies beside a part of it (a speck, a fibre, a
// hair) and to a gap in it: the arm's stretch in slices, the darkness centroid across each, and
// the straight line through them, fitted by weight of ink with the slices that disagree with the
// others left out, taken at the stretch's middle (samples). across(k, a0, a1): the darkness at
// across-sample k summed over along-samples [a0, a1). fallback: when too few slices hold ink.
template <typename Across>
double RobustCentre(int lo, int hi, int a0, int a1, double step, double fallback, Across across) {
  const int slices = std::max(3, (a1 - a0) / 10);
  std::vector<double> t, c, w;
  for (int s = 0; s < slices; ++s) {
    const int s0 = a0 + (a1 - a0) * s / slices, s1 = a0 + (a1 - a0) * (s + 1) / slices;
    const Profile p = Centroid(lo, hi, [&](int k) { return across(k, s0, s1); });
    if (p.mass <= 0) continue;
    t.push_back((s0 + s1 - 1) / 2.0 - (a0 + a1 - 1) / 2.0);
    c.push_back(p.centre);
    w.push_back(p.mass);
  }
  if (t.size() < 3) return fallback;
  // A slice with little ink lies in a gap: it only adds noise.
  const double least = 0.25 * MedianOf(w);
  std::vector<char> use(t.size());
  for (size_t i = 0; i < t.size(); ++i) use[i] = w[i] >= least;
  double a = fallback, b = 0;
  for (int round = 0; round < 2; ++round) {
    double sw = 0, st = 0, sc = 0, stt = 0, stc = 0;
    for (size_t i = 0; i < t.size(); ++i) {
      if (!use[i]) continue;
      sw += w[i];
      st += w[i] * t[i];
      sc += w[i] * c[i];
      stt += w[i] * t[i] * t[i];
      stc += w[i] * t[i] * c[i];
    }
    const double det = sw * stt - st * st;
    if (sw <= 0 || det <= 1e-9 * sw * sw) return fallback;
    b = (sw * stc - st * sc) / det;
    a = (sc - b * st) / sw;
    if (round == 1) break;
    // Leave out the slices beyond three robust deviations from the line (and 10 um).
    std::vector<double> r;
    for (size_t i = 0; i < t.size(); ++i)
      if (use[i]) r.push_back(std::fabs(c[i] - a - b * t[i]));
    const double limit = std::max(3 * 1.4826 * MedianOf(r), 0.01 / step);
    size_t kept = 0;
    for (size_t i = 0; i < t.size(); ++i) kept += use[i] && std::fabs(c[i] - a - b * t[i]) <= limit;
    if (kept < 3) break;
    for (size_t i = 0; i < t.size(); ++i)
      use[i] = use[i] && std::fabs(c[i] - a - b * t[i]) <= limit;
  }
  return a;
}

// The centres' noise per axis from the half-arm disagreements d of each axis: about their
// median (a rotation of the whole figure moves them all alike), 1.4826 MAD is d's deviation;
// the centre, the mean of the halves, has half of it.
double Spread(const std::vector<double> (&halves)[2]) {
  if (halves[0].size() < 3) return 0.0;
  std::vector<double> dev;
  for (const std::vector<double>& d : halves) {
    const double mid = MedianOf(d);
    for (double v : d) dev.push_back(std::fabs(v - mid));
  }
  return 0.5 * 1.4826 * MedianOf(dev);
}

}  // namespace

const char* MarkFaultText(MarkFault fault) {
  switch (fault) {
    case MarkFault::kOffPicture: return "off the picture";
    case MarkFault::kNotFound: return "no mark found";
    case MarkFault::kDoubled: return "a second mark lies beside it";
    case MarkFault::kArmMissing: return "an arm is missing";
    case MarkFault::kSmeared: return "smeared";
    case MarkFault::kArmsApart: return "its arms do not meet";
    case MarkFault::kFaint: return "too faint beside the others";
  }
  return "refused";
}

CrossResult MeasureCrosses(const cv::Mat& gray, const BoardCalibration& cal,
                           const std::vector<cv::Point2d>& nominal, const CrossSearch& search) {
  CrossResult result;
  if (gray.empty() || !cal.has_plane) {
    result.error = gray.empty() ? "no picture" : "no board calibration";
    return result;
  }
  if (search.cross_size < 1.5 || search.step <= 0 || search.reach <= 0) {
    result.error = "cross size too small to measure";
    return result;
  }
  cv::Mat imagef;
  gray.convertTo(imagef, CV_32F);
  const double step = search.step;
  const double half = search.reach + search.cross_size / 2 + 0.5;
  const int e0 = static_cast<int>(std::lround(0.3 / step));
  const int e1 = static_cast<int>(std::lround((search.cross_size / 2 - 0.1) / step));
  const int hw = static_cast<int>(std::lround(0.2 / step));
  const int f0 = static_cast<int>(std::lround(0.35 / step));
  const int f1 = static_cast<int>(std::lround((search.cross_size / 2 - 0.45) / step));
  const int win = static_cast<int>(std::lround(0.45 / step));
  const int reach = static_cast<int>(std::lround(search.reach / step));
  const double area = step * step;
  std::vector<double> halves[2];  // per axis: how the two halves of each mark's arms disagree
  // Every mark is looked at, so that a failure names all the marks refused; error tells of the
  // first.
  std::vector<size_t> measured;  // the index of each centre found
  auto refuse = [&](size_t m, MarkFault fault) {
    if (result.error.empty()) result.error = MarkError(m, nominal[m], fault);
    result.refused.push_back({m, fault});
  };

  for (size_t m = 0; m < nominal.size(); ++m) {
    Patch p;
    if (!MakePatch(imagef, cal, nominal[m], half, step, &p)) {
      refuse(m, MarkFault::kOffPicture);
      continue;
    }
    const int mid = (p.n - 1) / 2;
    auto score = [&](int c, int r) {
      const double left = p.LocalBox(c - e1, c - e0 + 1, r - hw, r + hw + 1);
      const double right = p.LocalBox(c + e0, c + e1 + 1, r - hw, r + hw + 1);
      const double up = p.LocalBox(c - hw, c + hw + 1, r - e1, r - e0 + 1);
      const double down = p.LocalBox(c - hw, c + hw + 1, r + e0, r + e1 + 1);
      return std::min(std::min(left, right), std::min(up, down)) * area;
    };
    double best = -1;
    int bc = mid, br = mid;
    std::vector<cv::Vec3d> candidates;  // (c, r, score)
    for (int r = mid - reach; r <= mid + reach; ++r) {
      for (int c = mid - reach; c <= mid + reach; ++c) {
        const double s = score(c, r);
        if (s > best) {
          best = s;
          bc = c;
          br = r;
        }
        if (s > kMinStrength * kSecondShare) candidates.emplace_back(c, r, s);
      }
    }
    if (best < kMinStrength) {
      refuse(m, MarkFault::kNotFound);
      continue;
    }
    const double apart = kSecondApart / step;
    // A second cross has a peak of its own: between it and the best place the score falls. A
    // place on the slope of the best's peak (a thick band through the cross, as the orientation
    // glyph laid over a mark, or a blurred arm) is the same mark.
    auto separate = [&](const cv::Vec3d& k) {
      const double d = std::hypot(k[0] - bc, k[1] - br);
      const int steps = static_cast<int>(std::ceil(d));
      for (int i = 1; i < steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const int c = static_cast<int>(std::lround(bc + t * (k[0] - bc)));
        const int r = static_cast<int>(std::lround(br + t * (k[1] - br)));
        if (score(c, r) < kValley * k[2]) return true;
      }
      return false;
    };
    const bool doubled = std::any_of(candidates.begin(), candidates.end(), [&](const cv::Vec3d& k) {
      return std::hypot(k[0] - bc, k[1] - br) > apart && k[2] > kSecondShare * best && separate(k);
    });
    if (doubled) {
      refuse(m, MarkFault::kDoubled);
      continue;
    }
    // Centre lines of the arms, each from its two halves beside the crossing.
    double xc = bc, yc = br;
    Profile up, down, left, right;
    for (int iter = 0; iter < 3; ++iter) {
      const int c = static_cast<int>(std::lround(xc)), r = static_cast<int>(std::lround(yc));
      up = Centroid(c - win, c + win, [&](int k) { return p.Box(k, k + 1, r - f1, r - f0 + 1); });
      down = Centroid(c - win, c + win, [&](int k) { return p.Box(k, k + 1, r + f0, r + f1 + 1); });
      left = Centroid(r - win, r + win, [&](int k) { return p.Box(c - f1, c - f0 + 1, k, k + 1); });
      right =
          Centroid(r - win, r + win, [&](int k) { return p.Box(c + f0, c + f1 + 1, k, k + 1); });
      if (up.mass <= 0 || down.mass <= 0 || left.mass <= 0 || right.mass <= 0) break;
      auto columns = [&](int k, int a0, int a1) { return p.Box(k, k + 1, a0, a1); };
      auto rows = [&](int k, int a0, int a1) { return p.Box(a0, a1, k, k + 1); };
      up.centre = RobustCentre(c - win, c + win, r - f1, r - f0 + 1, step, up.centre, columns);
      down.centre = RobustCentre(c - win, c + win, r + f0, r + f1 + 1, step, down.centre, columns);
      left.centre = RobustCentre(r - win, r + win, c - f1, c - f0 + 1, step, left.centre, rows);
      right.centre = RobustCentre(r - win, r + win, c + f0, c + f1 + 1, step, right.centre, rows);
      xc = (up.centre + down.centre) / 2;
      yc = (left.centre + right.centre) / 2;
    }
    if (up.mass <= 0 || down.mass <= 0 || left.mass <= 0 || right.mass <= 0) {
      refuse(m, MarkFault::kArmMissing);
      continue;
    }
    const double max_width = kMaxArmWidth / step;
    if (std::max({up.width, down.width, left.width, right.width}) > max_width) {
      refuse(m, MarkFault::kSmeared);
      continue;
    }
    const double disagree = kMaxArmDisagree / step;
    if (std::fabs(up.centre - down.centre) > disagree ||
        std::fabs(left.centre - right.centre) > disagree) {
      refuse(m, MarkFault::kArmsApart);
      continue;
    }
    result.centres.emplace_back(p.x0 + xc * step, p.y0 - yc * step);
    result.strength.push_back(best);
    measured.push_back(m);
    halves[0].push_back((up.centre - down.centre) * step);
    halves[1].push_back((left.centre - right.centre) * step);
  }
  result.spread = Spread(halves);
  if (!result.strength.empty()) {
    const double median = MedianOf(result.strength);
    for (size_t k = 0; k < result.strength.size(); ++k) {
      if (result.strength[k] < kFaintShare * median) refuse(measured[k], MarkFault::kFaint);
    }
  }
  if (!result.refused.empty()) {
    std::stable_sort(result.refused.begin(), result.refused.end(),
                     [](const RefusedMark& a, const RefusedMark& b) { return a.index < b.index; });
    result.centres.clear();
    result.strength.clear();
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace orv::vision
