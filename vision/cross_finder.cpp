#include "vision/cross_finder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <numeric>
#include <thread>

#include "platform/process.h"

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
// A mark's halves may disagree with the sheet's common pattern by this many of the sheet's own
// deviations, and always by kMinCrossedMm: a clean sheet's deviation is two or three
// micrometres, and a speck that moves a mark by less than the floor's half is not worth the
// sheet (on the simulated camera's dusty sheets a floor of 12 um refused half of them for
// marks 5 to 12 um off; 20 um a third, for marks 7 to 30 um off).
// With kMinPatternMarks or more the halves are taken against the sheet's smooth pattern (the
// figure's turn and the head's shear, which change slowly from mark to mark); with fewer, each
// mark's halves are met at the crossing with the arm's common slope, which needs no pattern but
// is noisier. Below kMinCrossedMarks the sheet shows no scatter of its own.
constexpr double kCrossedDeviations = 6.0;
constexpr double kMinCrossedMm = 0.02;
constexpr size_t kMinPatternMarks = 16;
constexpr size_t kMinCrossedMarks = 5;
// The marks looked at before a picture where most fail is given up: the first kTrial of a
// spread order; given up when more than kTrialFailShare of them are refused.
constexpr size_t kTrial = 16;
constexpr double kTrialFailShare = 0.75;
// mm from a line of the figure that is no mark (the glyph's strokes lie within 0.2 mm of it):
// a second cross nearer is that line.
constexpr double kNotMarkClear = 0.5;

std::string MarkError(size_t index, const cv::Point2d& nominal, MarkFault fault) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "mark %zu at (%.3f, %.3f) mm: %s", index + 1, nominal.x, nominal.y,
                MarkFaultText(fault));
  return buf;
}

// The sizes of the search in samples of the patch.
struct Geometry {
  double step = 0, half = 0;
  int n = 0;
  int e0 = 0, e1 = 0, hw = 0;  // the search's half-arm boxes: along [e0, e1], across +-hw
  int f0 = 0, f1 = 0, win = 0;  // the profiles: along [f0, f1], across +-win
  int reach = 0;

  explicit Geometry(const CrossSearch& s) : step(s.step) {
    auto samples = [&](double mm) { return static_cast<int>(std::lround(mm / step)); };
    half = s.reach + s.cross_size / 2 + 0.5;
    n = samples(2 * half) + 1;
    e0 = samples(0.3);
    e1 = samples(s.cross_size / 2 - 0.1);
    hw = samples(0.2);
    f0 = samples(0.35);
    f1 = samples(s.cross_size / 2 - 0.45);
    win = samples(0.45);
    reach = samples(s.reach);
  }
};

// What one mark showed.
struct Mark {
  bool found = false;
  MarkFault fault = MarkFault::kNotFound;
  cv::Point2d centre;   // board mm
  double strength = 0;  // of its weakest half-arm
  double halves[2] = {0, 0};  // mm: the two halves of each axis's arm apart (x, then y)
  double broken[2] = {0, 0};  // mm: the same at the crossing, the arm's common slope taken off
};

// One thread's buffers, reused from mark to mark: the mark's surroundings resampled in board mm
// (column c at x0 + c step, row r at y0 - r step: rows downwards from the top, as in the field)
// and what is made of them.
class Workspace {
 public:
  // Resamples the patch around centre from the 8-bit picture; false when any of it lies off
  // the picture.
  bool Make(const cv::Mat& gray, const BoardCalibration& cal, cv::Point2d centre,
            const Geometry& g);

  // Darkness summed over the box [c0, c1) x [r0, r1): against the patch's paper level (its
  // median; the profiles across the arms take a baseline of their own), and against the paper
  // around each sample (the search, where a smudge or a shadow must not count).
  double Box(int c0, int c1, int r0, int r1) const { return BoxOf(sum_, c0, c1, r0, r1); }
  double LocalBox(int c0, int c1, int r0, int r1) const {
    return BoxOf(local_sum_, c0, c1, r0, r1);
  }
  int n() const { return n_; }
  double x0() const { return x0_; }
  double y0() const { return y0_; }
  std::vector<double>& scores() { return scores_; }

 private:
  double BoxOf(const std::vector<double>& s, int c0, int c1, int r0, int r1) const {
    c0 = std::clamp(c0, 0, n_);
    c1 = std::clamp(c1, 0, n_);
    r0 = std::clamp(r0, 0, n_);
    r1 = std::clamp(r1, 0, n_);
    if (c1 <= c0 || r1 <= r0) return 0.0;
    const size_t w = n_ + 1;
    return s[r1 * w + c1] - s[r0 * w + c1] - s[r1 * w + c0] + s[r0 * w + c0];
  }
  void PaperLevel(double step);
  static void Integrate(const std::vector<float>& values, int n, std::vector<double>* sum);

  int n_ = 0;
  double x0_ = 0, y0_ = 0;
  std::vector<float> patch_, level_, dark_;
  std::vector<double> sum_, local_sum_;  // integrals, (n + 1) x (n + 1)
  std::vector<float> coarse_, scratch_;
  std::vector<double> scores_;
  std::vector<uint32_t> histogram_;
};

bool Workspace::Make(const cv::Mat& gray, const BoardCalibration& cal, cv::Point2d centre,
                     const Geometry& g) {
  const int n = g.n;
  const double half = g.half;
  x0_ = centre.x - half;
  y0_ = centre.y + half;
  n_ = n;
  // The picture's pixel of each control point; the samples between them bilinearly.
  double cx[kControl][kControl], cy[kControl][kControl];
  for (int j = 0; j < kControl; ++j) {
    for (int i = 0; i < kControl; ++i) {
      const double x = x0_ + 2 * half * i / (kControl - 1);
      const double y = y0_ - 2 * half * j / (kControl - 1);
      const cv::Point2d px = cal.SurfaceToPixel({x, y});
      if (!(px.x >= 1 && px.y >= 1 && px.x <= gray.cols - 2 && px.y <= gray.rows - 2)) {
        return false;
      }
      cx[j][i] = px.x;
      cy[j][i] = px.y;
    }
  }
  patch_.resize(static_cast<size_t>(n) * n);
  histogram_.assign(256 * 4, 0);
  const double scale = (kControl - 1) / static_cast<double>(n - 1);
  const size_t stride = gray.step[0];
  const uint8_t* pixels = gray.data;
  for (int r = 0; r < n; ++r) {
    const double gj = r * scale;
    const int j = std::min(static_cast<int>(gj), kControl - 2);
    const double tj = gj - j;
    double row_x[kControl], row_y[kControl];
    for (int i = 0; i < kControl; ++i) {
      row_x[i] = cx[j][i] * (1 - tj) + cx[j + 1][i] * tj;
      row_y[i] = cy[j][i] * (1 - tj) + cy[j + 1][i] * tj;
    }
    float* out = patch_.data() + static_cast<size_t>(r) * n;
    // Within each control cell the pixel moves by a constant step from sample to sample.
    int c = 0;
    for (int i = 0; i + 1 < kControl; ++i) {
      const int end = i + 2 == kControl ? n : static_cast<int>(std::ceil((i + 1) / scale - 1e-9));
      if (c >= end) continue;
      const double t0 = c * scale - i;
      const float dx = static_cast<float>((row_x[i + 1] - row_x[i]) * scale);
      const float dy = static_cast<float>((row_y[i + 1] - row_y[i]) * scale);
      float px = static_cast<float>(row_x[i] + (row_x[i + 1] - row_x[i]) * t0);
      float py = static_cast<float>(row_y[i] + (row_y[i + 1] - row_y[i]) * t0);
      for (; c < end; ++c, px += dx, py += dy) {
        const int ix = static_cast<int>(px), iy = static_cast<int>(py);
        const float fx = px - ix, fy = py - iy;
        const uint8_t* p0 = pixels + iy * stride + ix;
        const uint8_t* p1 = p0 + stride;
        const float top = p0[0] + (p0[1] - p0[0]) * fx;
        const float bottom = p1[0] + (p1[1] - p1[0]) * fx;
        const float v = top + (bottom - top) * fy;
        out[c] = v;
        ++histogram_[static_cast<int>(v * 4)];
      }
    }
  }
  // The paper's level is the patch's median: marks cover only a small part of it.
  const size_t middle = patch_.size() / 2;
  size_t below = 0;
  int bin = 0;
  while (bin < 1023 && below + histogram_[bin] <= middle) below += histogram_[bin++];
  const float paper = (bin + 0.5f) / 4;
  dark_.resize(patch_.size());
  for (size_t k = 0; k < patch_.size(); ++k) dark_[k] = paper - patch_[k];  // signed
  Integrate(dark_, n, &sum_);
  PaperLevel(g.step);
  for (size_t k = 0; k < patch_.size(); ++k) dark_[k] = std::max(0.0f, level_[k] - patch_[k]);
  Integrate(dark_, n, &local_sum_);
  return true;
}

void Workspace::Integrate(const std::vector<float>& values, int n, std::vector<double>* sum) {
  const size_t w = n + 1;
  sum->assign(w * w, 0.0);
  for (int r = 0; r < n; ++r) {
    double row = 0;
    const float* in = values.data() + static_cast<size_t>(r) * n;
    double* above = sum->data() + r * w;
    double* out = above + w;
    for (int c = 0; c < n; ++c) {
      row += in[c];
      out[c + 1] = above[c + 1] + row;
    }
  }
}

// The paper's level at each sample of the patch: the patch at a coarse scale (cells of 0.16 mm)
// with every dark feature narrower than about a millimetre closed over (a grey closing),
// smoothed and brought back to the patch's scale. Against it a smudge, uneven light or a cloudy
// sheet leave no darkness of their own; lines, specks and fibres do.
void Workspace::PaperLevel(double step) {
  const int n = n_;
  const int cell = std::max(1, static_cast<int>(std::lround(0.16 / step)));
  const int m = (n + cell - 1) / cell;
  coarse_.assign(static_cast<size_t>(m) * m, 0.0f);
  for (int u = 0; u < m; ++u) {
    for (int v = 0; v < m; ++v) {
      double total = 0;
      int count = 0;
      for (int r = u * cell; r < std::min(n, (u + 1) * cell); ++r)
        for (int c = v * cell; c < std::min(n, (v + 1) * cell); ++c, ++count)
          total += patch_[static_cast<size_t>(r) * n + c];
      coarse_[static_cast<size_t>(u) * m + v] = static_cast<float>(total / count);
    }
  }
  scratch_.resize(coarse_.size());
  // One pass of a running max or min (or a Gaussian) along rows, then along columns; the
  // picture's edges repeated.
  auto pass = [&](auto&& value_at, bool rows) {
    for (int a = 0; a < m; ++a) {
      for (int b = 0; b < m; ++b) {
        scratch_[rows ? a * m + b : b * m + a] = value_at(a, b, [&](int k) {
          k = std::clamp(k, 0, m - 1);
          return rows ? coarse_[a * m + k] : coarse_[k * m + a];
        });
      }
    }
    coarse_.swap(scratch_);
  };
  const int reach = std::max(1, static_cast<int>(std::lround(0.5 / (cell * step))));
  auto extreme = [&](bool max) {
    return [&, max](int, int b, auto&& at) {
      float e = at(b - reach);
      for (int k = b - reach + 1; k <= b + reach; ++k) e = max ? std::max(e, at(k)) : std::min(e, at(k));
      return e;
    };
  };
  pass(extreme(true), true);  // the closing: the largest over a square, then the smallest
  pass(extreme(true), false);
  pass(extreme(false), true);
  pass(extreme(false), false);
  double kernel[9], total = 0;  // a Gaussian of one cell
  for (int k = 0; k < 9; ++k) total += kernel[k] = std::exp(-0.5 * (k - 4) * (k - 4));
  auto blur = [&](int, int b, auto&& at) {
    double v = 0;
    for (int k = 0; k < 9; ++k) v += kernel[k] / total * at(b + k - 4);
    return static_cast<float>(v);
  };
  pass(blur, true);
  pass(blur, false);
  // Back to the patch's samples: sample k lies at cell (k - (cell - 1) / 2) / cell.
  level_.resize(patch_.size());
  auto cell_of = [&](int k, int* a, float* t) {
    const double at = std::clamp((k - (cell - 1) / 2.0) / cell, 0.0, m - 1.0);
    *a = std::min(static_cast<int>(at), m - 2 < 0 ? 0 : m - 2);
    *t = static_cast<float>(at - *a);
  };
  for (int r = 0; r < n; ++r) {
    int u = 0;
    float tu = 0;
    cell_of(r, &u, &tu);
    const int u1 = std::min(u + 1, m - 1);
    for (int c = 0; c < n; ++c) {
      int v = 0;
      float tv = 0;
      cell_of(c, &v, &tv);
      const int v1 = std::min(v + 1, m - 1);
      const float a = coarse_[u * m + v] * (1 - tv) + coarse_[u * m + v1] * tv;
      const float b = coarse_[u1 * m + v] * (1 - tv) + coarse_[u1 * m + v1] * tv;
      level_[static_cast<size_t>(r) * n + c] = a * (1 - tu) + b * tu;
    }
  }
}

struct Profile {
  double centre = 0;  // in samples
  double width = 0;   // RMS, in samples
  double mass = 0;
};

// The straight line c0 + c1 k through the samples k of v in [lo, hi] outside [a, b], fitted by
// least squares and again without the samples beyond three robust deviations (a fibre, a speck).
void PaperLine(const std::vector<double>& v, int a, int b, double* c0, double* c1) {
  std::vector<int> wing;
  for (int k = 0; k < static_cast<int>(v.size()); ++k)
    if (k < a || k > b) wing.push_back(k);
  if (wing.size() < 6) return;
  std::vector<char> use(wing.size(), 1);
  for (int round = 0; round < 2; ++round) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < wing.size(); ++i) {
      if (!use[i]) continue;
      const double x = wing[i], y = v[wing[i]];
      n += 1;
      sx += x;
      sy += y;
      sxx += x * x;
      sxy += x * y;
    }
    const double det = n * sxx - sx * sx;
    if (n < 4 || det <= 0) return;
    *c1 = (n * sxy - sx * sy) / det;
    *c0 = (sy - *c1 * sx) / n;
    std::vector<double> r(wing.size());
    for (size_t i = 0; i < wing.size(); ++i) r[i] = std::fabs(v[wing[i]] - *c0 - *c1 * wing[i]);
    std::vector<double> sorted = r;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double limit = 3 * 1.4826 * sorted[sorted.size() / 2];
    for (size_t i = 0; i < wing.size(); ++i) use[i] = r[i] <= limit;
  }
}

// Centroid of darkness across an arm: samples k in [lo, hi] along the profile axis, each the
// darkness summed over the arm's stretch. The paper's level under the arm is a straight line
// (a cloudy sheet slopes across it): first through the profile's two ends, then through all of
// it beyond the arm's own extent, robustly. The centre is the centroid of the arm's extent
// alone, the run of samples around the darkest that stand above a twentieth of it, so a fibre
// or a speck beside the arm does not pull it, each sample weighed by how far it stands above
// that twentieth; width and mass are those of the whole profile.
template <typename SumAt>
Profile Centroid(int lo, int hi, SumAt sum_at) {
  constexpr double kExtent = 0.05;  // of the peak: where the arm's extent ends
  std::vector<double> v;
  for (int k = lo; k <= hi; ++k) v.push_back(sum_at(k));
  const int last = static_cast<int>(v.size()) - 1;
  const int edge = std::max(2, static_cast<int>(v.size()) / 9);
  double left = 0, right = 0;
  for (int k = 0; k < edge; ++k) {
    left += v[k];
    right += v[last - k];
  }
  const double xl = (edge - 1) / 2.0, xr = last - (edge - 1) / 2.0;
  double c1 = (right - left) / edge / (xr - xl);
  double c0 = left / edge - c1 * xl;
  std::vector<double> d(v.size());
  int a = 0, b = last;
  double floor = 0;
  for (int round = 0; round < 2; ++round) {
    int peak = 0;
    for (int k = 0; k <= last; ++k) {
      d[k] = v[k] - c0 - c1 * k;
      if (d[k] > d[peak]) peak = k;
    }
    floor = kExtent * d[peak];
    a = b = peak;
    while (a > 0 && d[a - 1] >= floor) --a;
    while (b < last && d[b + 1] >= floor) ++b;
    if (round == 0) PaperLine(v, a - 2, b + 2, &c0, &c1);
  }
  Profile p;
  double m1 = 0, m2 = 0;
  for (int k = 0; k <= last; ++k) {
    const double w = std::max(0.0, d[k]);
    const double x = lo + static_cast<double>(k);
    p.mass += w;
    m1 += w * x;
    m2 += w * x * x;
  }
  if (p.mass <= 0) return p;
  p.width = std::sqrt(std::max(0.0, m2 / p.mass - (m1 / p.mass) * (m1 / p.mass)));
  // The extent's edges, where the paper's fibres and cloud join the arm's tails, weigh nothing.
  double sw = 0, sx = 0;
  for (int k = a; k <= b; ++k) {
    sw += d[k] - floor;
    sx += (d[k] - floor) * (lo + k);
  }
  p.centre = sw > 0 ? sx / sw : m1 / p.mass;
  return p;
}

double MedianOf(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// The centre line of one half-arm, robust to what lies beside a part of it (a speck, a fibre, a
// hair) and to a gap in it: the arm's stretch in slices, the darkness centroid across each, and
// the straight line through them, fitted by weight of ink with the slices that disagree with the
// others left out, taken at the stretch's middle (samples), with its slope (samples across per
// sample along). across(k, a0, a1): the darkness at across-sample k summed over along-samples
// [a0, a1). fallback: the centre when too few slices hold ink (the slope then 0).
//
// The slices that disagree are judged against a line through the medians (of the slopes between
// every two slices, then of the intercepts), not a first fit by weight: a speck touching the arm
// adds ink to the slices it lies on, and a fit by weight would follow them far enough to keep
// them.
struct CentreLine {
  double centre = 0, slope = 0;
};
template <typename Across>
CentreLine RobustCentre(int lo, int hi, int a0, int a1, double step, double fallback,
                        Across across) {
  const int slices = std::max(3, (a1 - a0) / 5);  // of five samples, 0.1 mm at the usual step
  std::vector<double> t, c, w;
  for (int s = 0; s < slices; ++s) {
    const int s0 = a0 + (a1 - a0) * s / slices, s1 = a0 + (a1 - a0) * (s + 1) / slices;
    const Profile p = Centroid(lo, hi, [&](int k) { return across(k, s0, s1); });
    if (p.mass <= 0) continue;
    t.push_back((s0 + s1 - 1) / 2.0 - (a0 + a1 - 1) / 2.0);
    c.push_back(p.centre);
    w.push_back(p.mass);
  }
  if (t.size() < 3) return {fallback, 0};
  // A slice with little ink lies in a gap: it only adds noise.
  const double least = 0.25 * MedianOf(w);
  std::vector<char> use(t.size());
  for (size_t i = 0; i < t.size(); ++i) use[i] = w[i] >= least;
  double a = fallback, b = 0;
  {
    std::vector<double> slopes, cuts;
    for (size_t i = 0; i < t.size(); ++i)
      for (size_t j = i + 1; j < t.size(); ++j)
        if (use[i] && use[j]) slopes.push_back((c[j] - c[i]) / (t[j] - t[i]));
    if (slopes.empty()) return {fallback, 0};
    b = MedianOf(slopes);
    for (size_t i = 0; i < t.size(); ++i)
      if (use[i]) cuts.push_back(c[i] - b * t[i]);
    a = MedianOf(cuts);
  }
  // Leave out the slices beyond three robust deviations from that line (and 10 um).
  std::vector<double> r;
  for (size_t i = 0; i < t.size(); ++i)
    if (use[i]) r.push_back(std::fabs(c[i] - a - b * t[i]));
  const double limit = std::max(3 * 1.4826 * MedianOf(r), 0.01 / step);
  size_t kept = 0;
  for (size_t i = 0; i < t.size(); ++i) kept += use[i] && std::fabs(c[i] - a - b * t[i]) <= limit;
  if (kept >= 3) {
    for (size_t i = 0; i < t.size(); ++i)
      use[i] = use[i] && std::fabs(c[i] - a - b * t[i]) <= limit;
  }
  // The line through the rest, by weight of ink.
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
  if (sw <= 0 || det <= 1e-9 * sw * sw) return {fallback, 0};
  b = (sw * stc - st * sc) / det;
  a = (sc - b * st) / sw;
  return {a, b};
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

// mm: how far p lies from the polyline.
double DistanceTo(const std::vector<cv::Point2d>& line, cv::Point2d p) {
  double best = line.empty() ? std::numeric_limits<double>::infinity()
                              : std::hypot(p.x - line[0].x, p.y - line[0].y);
  for (size_t k = 0; k + 1 < line.size(); ++k) {
    const cv::Point2d a = line[k], d = line[k + 1] - line[k];
    const double len2 = d.dot(d);
    const double t = len2 > 0 ? std::clamp((p - a).dot(d) / len2, 0.0, 1.0) : 0.0;
    const cv::Point2d q = a + t * d;
    best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
  }
  return best;
}

// One mark near its nominal place: found by its four half-arms, its centre from the arms' centre
// lines. not_marks: lines of the figure that are no mark (CrossSearch::not_marks).
Mark MeasureOne(const cv::Mat& gray, const BoardCalibration& cal, cv::Point2d nominal,
                const Geometry& g, const std::vector<std::vector<cv::Point2d>>& not_marks,
                Workspace& p) {
  Mark mark;
  if (!p.Make(gray, cal, nominal, g)) {
    mark.fault = MarkFault::kOffPicture;
    return mark;
  }
  const double step = g.step, area = step * step;
  const int mid = (p.n() - 1) / 2;
  const int e0 = g.e0, e1 = g.e1, hw = g.hw, f0 = g.f0, f1 = g.f1, win = g.win;
  auto score_at = [&](int c, int r) {
    const double left = p.LocalBox(c - e1, c - e0 + 1, r - hw, r + hw + 1);
    const double right = p.LocalBox(c + e0, c + e1 + 1, r - hw, r + hw + 1);
    const double up = p.LocalBox(c - hw, c + hw + 1, r - e1, r - e0 + 1);
    const double down = p.LocalBox(c - hw, c + hw + 1, r + e0, r + e1 + 1);
    return std::min(std::min(left, right), std::min(up, down)) * area;
  };
  // Every place within reach, then the best.
  const int side = 2 * g.reach + 1, lo = mid - g.reach;
  std::vector<double>& scores = p.scores();
  scores.resize(static_cast<size_t>(side) * side);
  double best = -1;
  int bc = mid, br = mid;
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) {
      const double s = scores[r * side + c] = score_at(lo + c, lo + r);
      if (s > best) {
        best = s;
        bc = lo + c;
        br = lo + r;
      }
    }
  }
  if (best < kMinStrength) return mark;  // kNotFound
  auto score = [&](int c, int r) { return scores[(r - lo) * side + (c - lo)]; };
  // A second cross has a peak of its own (a place no stronger than those around it) and between
  // it and the best place the score falls. A place on the slope of the best's peak (a thick band
  // through the cross, as the orientation glyph laid over a mark, or a blurred arm) is the same
  // mark.
  const double apart = kSecondApart / step;
  auto separate = [&](int kc, int kr, double ks) {
    const double d = std::hypot(kc - bc, kr - br);
    const int steps = static_cast<int>(std::ceil(d));
    for (int i = 1; i < steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      const int c = static_cast<int>(std::lround(bc + t * (kc - bc)));
      const int r = static_cast<int>(std::lround(br + t * (kr - br)));
      if (score(c, r) < kValley * ks) return true;
    }
    return false;
  };
  // A line of the figure that is no mark, where it lies here: the mark's own offset from its
  // nominal place (the head's distortion, alike over a few millimetres) moves it too.
  auto on_not_mark = [&](int c, int r) {
    const cv::Point2d at(nominal.x + (c - bc) * step, nominal.y - (r - br) * step);
    for (const std::vector<cv::Point2d>& line : not_marks)
      if (DistanceTo(line, at) <= kNotMarkClear) return true;
    return false;
  };
  for (int r = lo; r < lo + side; ++r) {
    for (int c = lo; c < lo + side; ++c) {
      const double s = score(c, r);
      if (s <= kSecondShare * best || std::hypot(c - bc, r - br) <= apart) continue;
      bool peak = true;
      for (int dr = -1; dr <= 1 && peak; ++dr)
        for (int dc = -1; dc <= 1 && peak; ++dc) {
          const int rr = r + dr, cc = c + dc;
          if (rr >= lo && cc >= lo && rr < lo + side && cc < lo + side && score(cc, rr) > s)
            peak = false;
        }
      if (peak && separate(c, r, s) && !on_not_mark(c, r)) {
        mark.fault = MarkFault::kDoubled;
        return mark;
      }
    }
  }
  // Centre lines of the arms, each from its two halves beside the crossing.
  double xc = bc, yc = br;
  Profile up, down, left, right;
  CentreLine lines[4];  // up, down, left, right
  for (int iter = 0; iter < 3; ++iter) {
    const int c = static_cast<int>(std::lround(xc)), r = static_cast<int>(std::lround(yc));
    up = Centroid(c - win, c + win, [&](int k) { return p.Box(k, k + 1, r - f1, r - f0 + 1); });
    down = Centroid(c - win, c + win, [&](int k) { return p.Box(k, k + 1, r + f0, r + f1 + 1); });
    left = Centroid(r - win, r + win, [&](int k) { return p.Box(c - f1, c - f0 + 1, k, k + 1); });
    right = Centroid(r - win, r + win, [&](int k) { return p.Box(c + f0, c + f1 + 1, k, k + 1); });
    if (up.mass <= 0 || down.mass <= 0 || left.mass <= 0 || right.mass <= 0) break;
    auto columns = [&](int k, int a0, int a1) { return p.Box(k, k + 1, a0, a1); };
    auto rows = [&](int k, int a0, int a1) { return p.Box(a0, a1, k, k + 1); };
    lines[0] = RobustCentre(c - win, c + win, r - f1, r - f0 + 1, step, up.centre, columns);
    lines[1] = RobustCentre(c - win, c + win, r + f0, r + f1 + 1, step, down.centre, columns);
    lines[2] = RobustCentre(r - win, r + win, c - f1, c - f0 + 1, step, left.centre, rows);
    lines[3] = RobustCentre(r - win, r + win, c + f0, c + f1 + 1, step, right.centre, rows);
    up.centre = lines[0].centre;
    down.centre = lines[1].centre;
    left.centre = lines[2].centre;
    right.centre = lines[3].centre;
    xc = (up.centre + down.centre) / 2;
    yc = (left.centre + right.centre) / 2;
  }
  if (up.mass <= 0 || down.mass <= 0 || left.mass <= 0 || right.mass <= 0) {
    mark.fault = MarkFault::kArmMissing;
    return mark;
  }
  if (std::max({up.width, down.width, left.width, right.width}) > kMaxArmWidth / step) {
    mark.fault = MarkFault::kSmeared;
    return mark;
  }
  const double disagree = kMaxArmDisagree / step;
  if (std::fabs(up.centre - down.centre) > disagree ||
      std::fabs(left.centre - right.centre) > disagree) {
    mark.fault = MarkFault::kArmsApart;
    return mark;
  }
  mark.found = true;
  mark.centre = {p.x0() + xc * step, p.y0() - yc * step};
  mark.strength = best;
  mark.halves[0] = (up.centre - down.centre) * step;
  mark.halves[1] = (left.centre - right.centre) * step;
  // Where the two halves of each arm meet the crossing, each with the arm's common slope (a
  // turned or sheared figure turns both halves alike): apart only when something lies over one
  // half. The halves' middles lie (f0 + f1) / 2 samples from the crossing.
  const double middle = (f0 + f1) / 2.0;
  for (int axis = 0; axis < 2; ++axis) {
    const CentreLine& a = lines[2 * axis];
    const CentreLine& b = lines[2 * axis + 1];
    const double slope = (a.slope + b.slope) / 2;
    mark.broken[axis] = (a.centre + slope * middle - (b.centre - slope * middle)) * step;
  }
  return mark;
}

// The residuals of values v at places about the smooth pattern they follow over the sheet: a
// quadratic surface in the places (scaled to the sheet's extent) by least squares, then twice
// more without the values beyond three robust deviations.
std::vector<double> PatternResiduals(const std::vector<cv::Point2d>& at,
                                     const std::vector<double>& v) {
  double extent = 1e-9;
  for (const cv::Point2d& p : at) extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
  auto terms = [&](const cv::Point2d& p) {
    const double x = p.x / extent, y = p.y / extent;
    return cv::Vec<double, 6>(1, x, y, x * x, x * y, y * y);
  };
  std::vector<double> r(v.size(), 0.0);
  std::vector<char> use(v.size(), 1);
  for (int round = 0; round < 3; ++round) {
    cv::Matx<double, 6, 6> a = cv::Matx<double, 6, 6>::zeros();
    cv::Vec<double, 6> b;
    for (size_t i = 0; i < v.size(); ++i) {
      if (!use[i]) continue;
      const cv::Vec<double, 6> t = terms(at[i]);
      a += t * t.t();
      b += v[i] * t;
    }
    cv::Vec<double, 6> c;
    if (!cv::solve(a, b, c, cv::DECOMP_SVD)) break;
    std::vector<double> dev;
    for (size_t i = 0; i < v.size(); ++i) {
      r[i] = v[i] - c.dot(terms(at[i]));
      dev.push_back(std::fabs(r[i]));
    }
    const double limit = 3 * 1.4826 * MedianOf(dev);
    for (size_t i = 0; i < v.size(); ++i) use[i] = std::fabs(r[i]) <= limit;
  }
  return r;
}

// A spread order of count marks: each stretch of it covers the whole sheet.
std::vector<size_t> SpreadOrder(size_t count) {
  size_t stride = std::max<size_t>(1, static_cast<size_t>(std::lround(0.618 * count)));
  while (std::gcd(stride, count) != 1) ++stride;
  std::vector<size_t> order(count);
  for (size_t k = 0; k < count; ++k) order[k] = (k * stride) % count;
  return order;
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
    case MarkFault::kCrossed: return "a hair or smudge across it";
  }
  return "refused";
}

const char* MarkFaultKey(MarkFault fault) {
  switch (fault) {
    case MarkFault::kOffPicture: return "IDS_CLI_MARK_OFF_PICTURE";
    case MarkFault::kNotFound: return "IDS_CLI_MARK_NOT_FOUND";
    case MarkFault::kDoubled: return "IDS_CLI_MARK_DOUBLED";
    case MarkFault::kArmMissing: return "IDS_CLI_MARK_ARM_MISSING";
    case MarkFault::kSmeared: return "IDS_CLI_MARK_SMEARED";
    case MarkFault::kArmsApart: return "IDS_CLI_MARK_ARMS_APART";
    case MarkFault::kFaint: return "IDS_CLI_MARK_FAINT";
    case MarkFault::kCrossed: return "IDS_CLI_MARK_CROSSED";
  }
  return "IDS_CLI_MARK_NOT_FOUND";
}

std::vector<cv::Point2d> OrientationGlyph(double area, double arm) {
  const double q = area / 4;
  return {{q, q + arm}, {q, q - arm}, {q + arm, q - arm}};
}

double MinMarkSpacing(const CrossSearch& search) {
  // The nearest ring of a neighbour s apart comes within s - cross_size - 0.1 mm, its ink
  // 0.1 mm nearer still; the search looks reach + cross_size / 2 - 0.1 mm out; 0.1 mm to spare.
  return 1.5 * search.cross_size + search.reach + 0.3;
}

CrossResult MeasureCrosses(const cv::Mat& gray, const BoardCalibration& cal,
                           const std::vector<cv::Point2d>& nominal, const CrossSearch& search) {
  CrossResult result;
  if (gray.empty() || gray.type() != CV_8UC1 || !cal.has_plane) {
    result.error = gray.empty() || gray.type() != CV_8UC1 ? "no picture" : "no board calibration";
    return result;
  }
  if (search.cross_size < 1.5 || search.step <= 0 || search.reach <= 0) {
    result.error = "cross size too small to measure";
    return result;
  }
  const Geometry g(search);
  const size_t count = nominal.size();
  std::vector<Mark> marks(count);
  const std::vector<size_t> order = SpreadOrder(count);
  // The marks of order [from, to), spread over the threads, each with its own workspace.
  const size_t threads = std::clamp<size_t>(
      search.threads > 0 ? search.threads : static_cast<size_t>(orv::CoresAllowed()), 1, 64);
  std::mutex progress_mu;
  size_t done = 0;
  auto run = [&](size_t from, size_t to) {
    std::atomic<size_t> next{from};
    auto work = [&] {
      Workspace workspace;
      for (size_t k; (k = next.fetch_add(1)) < to;) {
        marks[order[k]] = MeasureOne(gray, cal, nominal[order[k]], g, search.not_marks, workspace);
        if (search.progress) {
          std::lock_guard<std::mutex> lock(progress_mu);
          search.progress(++done, count);
        }
      }
    };
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < std::min(threads, to - from); ++t) helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers) t.join();
  };
  // A picture where most marks fail is given up after a spread sample of them.
  const size_t trial = search.give_up ? std::min(count, kTrial) : count;
  run(0, trial);
  size_t trial_refused = 0;
  for (size_t k = 0; k < trial; ++k) trial_refused += !marks[order[k]].found;
  result.tried = count;
  if (trial < count && trial_refused > kTrialFailShare * trial) {
    result.given_up = true;
    result.tried = trial;
  } else {
    run(trial, count);
  }
  // Every mark looked at is told, so that a failure names all the marks refused; error tells
  // of the first.
  auto refuse = [&](size_t m, MarkFault fault) {
    if (result.error.empty()) result.error = MarkError(m, nominal[m], fault);
    result.refused.push_back({m, fault});
  };
  std::vector<size_t> measured;  // the index of each centre found
  std::vector<double> halves[2];  // per axis: how the two halves of each mark's arms disagree
  for (size_t m = 0; m < count; ++m) {
    if (result.given_up && std::find(order.begin(), order.begin() + trial, m) == order.begin() + trial)
      continue;
    if (!marks[m].found) {
      refuse(m, marks[m].fault);
      continue;
    }
    result.centres.push_back(marks[m].centre);
    result.strength.push_back(marks[m].strength);
    measured.push_back(m);
    halves[0].push_back(marks[m].halves[0]);
    halves[1].push_back(marks[m].halves[1]);
  }
  result.spread = Spread(halves);
  if (!result.strength.empty()) {
    const double median = MedianOf(result.strength);
    for (size_t k = 0; k < result.strength.size(); ++k) {
      if (result.strength[k] < kFaintShare * median) refuse(measured[k], MarkFault::kFaint);
    }
  }
  // A hair or a smudge over one half of an arm moves that half's centre line: the halves then
  // disagree beyond the sheet's own scatter.
  if (measured.size() >= kMinCrossedMarks) {
    std::vector<double> off[2];
    std::vector<cv::Point2d> places;
    for (size_t m : measured) places.push_back(nominal[m]);
    for (int axis = 0; axis < 2; ++axis) {
      std::vector<double> v;
      for (size_t m : measured) {
        v.push_back(measured.size() >= kMinPatternMarks ? marks[m].halves[axis]
                                                        : marks[m].broken[axis]);
      }
      if (measured.size() >= kMinPatternMarks) {
        off[axis] = PatternResiduals(places, v);
      } else {
        const double mid = MedianOf(v);
        for (double x : v) off[axis].push_back(x - mid);
      }
    }
    // With the sheet's pattern, each axis against its own scatter: a grain along one direction
    // (brushed metal) troubles the arms across it and leaves the others clean. Fewer marks show
    // too little scatter per axis to tell: both axes together.
    for (int axis = 0; axis < 2; ++axis) {
      std::vector<double> dev;
      for (int a = 0; a < 2; ++a) {
        if (a != axis && measured.size() >= kMinPatternMarks) continue;
        for (double x : off[a]) dev.push_back(std::fabs(x));
      }
      result.crossed_bound[axis] =
          std::max(kCrossedDeviations * 1.4826 * MedianOf(dev), kMinCrossedMm);
    }
    for (size_t k = 0; k < measured.size(); ++k) {
      if (std::fabs(off[0][k]) > result.crossed_bound[0] ||
          std::fabs(off[1][k]) > result.crossed_bound[1])
        refuse(measured[k], MarkFault::kCrossed);
    }
  }
  if (!result.refused.empty()) {
    std::stable_sort(result.refused.begin(), result.refused.end(),
                     [](const RefusedMark& a, const RefusedMark& b) { return a.index < b.index; });
    if (result.given_up) {
      char buf[120];
      std::snprintf(buf, sizeof buf, "given up after %zu of %zu marks, %zu of them refused; ",
                    result.tried, count, result.refused.size());
      result.error = buf + result.error;
    }
    result.centres.clear();
    result.strength.clear();
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace orv::vision
