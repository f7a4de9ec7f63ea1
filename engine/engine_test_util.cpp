/*
 * Closes the loop between the galvo correction and a simulated scan head. Targets go through a
 * record's correction to a head command, the head says where they land, and the distances from the
 * targets, in um, are the figures returned. MeasureStack feeds such marks back into the record as
 * calibration points, so that later calls on that record can judge the new correction. A second
 * group works on the fitted field alone: it repeats FitField at forced smoothings and degrees and
 * scores the results against the true head. The record can also be written out as a profile file.
 */
#include "engine/engine_test_util.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/galvofit.h"
#include "platform/profile.h"

namespace galvofit::test {

namespace {

// Rounds to 0.0001, which is 0.1 um for values in mm: 12.34567 becomes 12.3457.
double Round4(double v) {
  return std::round(v * 1e4) / 1e4;
}

// CalibPoint yields galvo coordinates, and FromGalvo turns them back into the field command that
// Mark and Landed take.
orv::sim::Point2 Through(GalvoCalRecord* rec, const orv::sim::ScanHead& head, double x, double y) {
  double g[2] = {0, 0};
  CalibPoint(rec, x, y, g);
  return head.FromGalvo(g[0], g[1]);
}

// Inverts OrderOfSlot by search; -1 means that no slot has order n.
int SlotOf(int n) {
  for (int i = 0; i < kStackCount; ++i)
    if (OrderOfSlot(i) == n) return i;
  return -1;
}

}  // namespace

double TrueError(const FieldModel& m, const orv::sim::ScanHead& head, double area) {
  const int k = 41;
  double sum2 = 0;
  for (int r = 0; r < k; ++r)
    for (int c = 0; c < k; ++c) {
      // The nodes include both edges: for an area of 80 the step is 80 / 40 = 2 mm, and index 20
      // falls on 0.
      const Vec2 t{-area / 2 + area * c / (k - 1), -area / 2 + area * r / (k - 1)};
      const Vec2 f = m.Forward(t);
      const orv::sim::Point2 h = head.Landed(t.x, t.y);
      sum2 += (f.x - h.x) * (f.x - h.x) + (f.y - h.y) * (f.y - h.y);
    }
  return std::sqrt(sum2 / (k * k)) * 1000.0;
}

namespace {

double ErrorAt(const FitData& d, int degree, double log_lambda, const orv::sim::ScanHead& head,
               double area) {
  FitOptions o;
  // A power of ten is positive, so FitField takes it as the given smoothing and does not choose
  // its own. The degree is likewise forced only from 3 up to the grid's own degree; outside that
  // range FitField goes back to choosing.
  o.lambda = std::pow(10.0, log_lambda);
  o.degree = degree;
  const FitResult f = FitField(d, o);
  // A refused fit counts as infinitely bad, so the search moves away from it without a special
  // case.
  return f.ok ? TrueError(f.model, head, area) : HUGE_VAL;
}

// The smallest true error over the smoothing at one degree, from log10 start: steps of half a
// decade downhill until the error rises, then a golden-section search in the last step pair.
// On 100 seeds and the three grids it found the same best (to 0.01 um) as a scan by decades over
// 10^-6 .. 10^8 with a golden-section search around the best decade, at half the cost.
Best BestAtDegree(const FitData& d, int degree, const orv::sim::ScanHead& head, double area,
                  double start) {
  auto at = [&](double e) { return ErrorAt(d, degree, e, head, area); };
  const double step = 0.5;
  double e = start, f = at(e);
  // Both neighbours are tried first to find the downhill side. If neither beats the start, the
  // bracket stays one step to each side of it.
  const double up = at(e + step), down = at(e - step);
  const double dir = up < down ? step : -step;
  double next = dir > 0 ? up : down;
  double lo = e - step, hi = e + step;
  if (next < f) {
    // Example: errors 6, 5, 4, 4.5 at exponents 0.5, 1, 1.5, 2 with start 1 walk up to e = 1.5 and
    // stop, as 4.5 is no lower, which leaves the bracket 1 .. 2. The cap of 28 half-decade steps
    // limits the walk to 14 decades.
    for (int k = 0; k < 28 && next < f; ++k) {
      e += dir;
      f = next;
      next = at(e + dir);
    }
    lo = e - step;
    hi = e + step;
  }
  const double g = 0.5 * (std::sqrt(5.0) - 1.0);
  double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
  double fa = at(a), fb = at(b);
  // Each pass keeps 0.618 of the bracket, so eight passes narrow one decade to about 0.02. One
  // inner point is reused each time, so a pass costs a single new fit; the assignments must run in
  // this order, because each reads the value the next one overwrites.
  for (int it = 0; it < 8; ++it) {
    if (fa < fb) {
      hi = b, b = a, fb = fa, a = hi - g * (hi - lo), fa = at(a);
    } else {
      lo = a, a = b, fa = fb, b = lo + g * (hi - lo), fb = at(b);
    }
  }
  // Starting from the walked point keeps the result no worse than the coarse search, even if the
  // error has several dips inside the bracket.
  Best best{f, std::pow(10.0, e), degree};
  if (fa < best.error) best = {fa, std::pow(10.0, a), degree};
  if (fb < best.error) best = {fb, std::pow(10.0, b), degree};
  return best;
}

}  // namespace

Best HindsightBest(const FitData& d, const orv::sim::ScanHead& head, double area,
                   const FitResult& chosen) {
  // Recovers the side of a square grid from its point count: 81 points give 9, so degrees 3 and 4
  // are tried. The limits must match DegreeForGrid in the fit, or a degree above the grid's own
  // would not be forced.
  const int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(d.nominal.size()))));
  const int top = n <= 5 ? 3 : (n <= 9 ? 4 : 5);
  Best best;
  for (int degree = 3; degree <= top; ++degree) {
    // The start is a logarithm, so the chosen fit must carry a positive lambda.
    const Best b = BestAtDegree(d, degree, head, area, std::log10(chosen.lambda));
    if (b.error < best.error) best = b;
  }
  return best;
}

void MeasureStack(GalvoCalRecord* rec, Bench* bench, int n, double area) {
  // Rows run from the top edge down and columns from left to right. For n = 5 and an area of 80
  // the step is 20 and the first point is (-40, 40). The halving n / 2 is an integer division, so
  // the grid is centred only for odd n, and n must be at least 2.
  const double s = area / (n - 1);
  const double x0 = static_cast<float>(-(n / 2) * s), y0 = static_cast<float>((n / 2) * s);
  std::vector<tagCalPoint> pts;
  rec->WorkSize = bench->head.FieldSize();
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const double x = Round4(c * s + x0), y = Round4(y0 - r * s);
      const orv::sim::Point2 cmd = Through(rec, bench->head, x, y);
      const orv::sim::Point2 m = bench->meter.Read(bench->head.Mark(cmd, bench->jitter));
      pts.push_back({x, y, m.x, m.y});
    }
  // The points are stored only after the whole grid is marked, so all marks of a round go through
  // the same earlier correction. The slot is used as an index directly, so n must be an order that
  // OrderOfSlot knows. Other fields of the stack keep their values.
  const int slot = SlotOf(n);
  rec->order = n;
  rec->caltype = 2;
  rec->ValSize = area;
  rec->Stacks[slot].order = n;
  rec->Stacks[slot].Points = pts;
}

Errors Evaluate(GalvoCalRecord* rec, const orv::sim::ScanHead& head, double extent, int k) {
  Errors e;
  double sum2 = 0;
  for (int r = 0; r < k; ++r)
    for (int c = 0; c < k; ++c) {
      const double x = -extent / 2 + extent * c / (k - 1), y = -extent / 2 + extent * r / (k - 1);
      const orv::sim::Point2 cmd = Through(rec, head, x, y);
      // Landed is given no jitter generator and the meter is not used, so the error is that of the
      // correction and not of one noisy reading. k must be at least 2 for the node spacing.
      const orv::sim::Point2 p = head.Landed(cmd.x, cmd.y);
      const double d = std::hypot(p.x - x, p.y - y) * 1000.0;
      sum2 += d * d;
      e.max = std::max(e.max, d);
    }
  e.rms = std::sqrt(sum2 / (k * k));
  return e;
}

Errors Uncorrected(const orv::sim::ScanHead& head, double extent, int k) {
  Errors e;
  double sum2 = 0;
  for (int r = 0; r < k; ++r)
    for (int c = 0; c < k; ++c) {
      const double x = -extent / 2 + extent * c / (k - 1), y = -extent / 2 + extent * r / (k - 1);
      // The target itself is the command here, with no trip through galvo coordinates.
      const orv::sim::Point2 p = head.Landed(x, y);
      const double d = std::hypot(p.x - x, p.y - y) * 1000.0;
      sum2 += d * d;
      e.max = std::max(e.max, d);
    }
  e.rms = std::sqrt(sum2 / (k * k));
  return e;
}

double WorstExcess(GalvoCalRecord* rec, const orv::sim::ScanHead& head, double floor_um, int k) {
  const double W = head.FieldSize();
  // Starts far below zero because the excess may be negative at every node, which means the
  // correction stays under the allowance everywhere.
  double worst = -1e9;
  for (int r = 0; r < k; ++r)
    for (int c = 0; c < k; ++c) {
      const double x = -W / 2 + W * c / (k - 1), y = -W / 2 + W * r / (k - 1);
      const orv::sim::Point2 cmd = Through(rec, head, x, y);
      const orv::sim::Point2 p = head.Landed(cmd.x, cmd.y);
      // Uncorrected: the linear mapping, clamped to the galvo range as the card clamps it.
      const double gx = std::clamp(x * 65535.0 / W + 32768.0, 0.0, 65535.0);
      const double gy = std::clamp(y * 65535.0 / W + 32768.0, 0.0, 65535.0);
      const orv::sim::Point2 lin = head.FromGalvo(gx, gy);
      const orv::sim::Point2 u = head.Landed(lin.x, lin.y);
      const double corrected = std::hypot(p.x - x, p.y - y) * 1000.0;
      const double plain = std::hypot(u.x - x, u.y - y) * 1000.0;
      // With a floor of 20 um, 30 corrected against 50 plain gives -20, while 30 against 5 gives
      // +10, since the floor replaces the 5.
      worst = std::max(worst, corrected - std::max(plain, floor_um));
    }
  return worst;
}

void WriteCorrectionFile(const GalvoCalRecord& rec, const std::wstring& path) {
  auto real = [](double v) {
    wchar_t b[64];
    // Narrowing to float first makes the text show the value at single precision.
    std::swprintf(b, 64, L"%e", static_cast<double>(static_cast<float>(v)));
    return std::wstring(b);
  };
  auto integer = [](int v) { return std::to_wstring(v); };
  const std::wstring head = L"CalCoefs";
  orv::ProfileWriteString(head, L"WorkSize", real(rec.WorkSize), path);
  orv::ProfileWriteString(head, L"ValSize", real(rec.ValSize), path);
  orv::ProfileWriteString(head, L"TagSize", real(rec.TagSize), path);
  orv::ProfileWriteString(head, L"caltype", integer(rec.caltype), path);
  orv::ProfileWriteString(head, L"order", integer(rec.order), path);
  orv::ProfileWriteString(head, L"nStack", integer(rec.nStack), path);
  for (int i = 0; i < kStackCount; ++i) {
    const tagStack& st = rec.Stacks[i];
    const int n = OrderOfSlot(i);
    const std::wstring sec = L"Cal" + std::to_wstring(n);
    // Deleting the section keeps points from an earlier write to the same path from surviving as
    // if they belonged to this record.
    if (st.Points.empty()) {
      orv::ProfileDeleteSection(sec, path);
      continue;
    }
    // At most n * n points are written, numbered from 0, so order 5 ends at PNT24. The order comes
    // from the slot, not from the stack's own field.
    for (size_t j = 0; j < st.Points.size() && j < static_cast<size_t>(n * n); ++j) {
      const tagCalPoint& p = st.Points[j];
      wchar_t b[160];
      std::swprintf(b, 160, L"%03.6f %03.6f %03.6f %03.6f", p.xNominal, p.yNominal, p.xMeasured,
                    p.yMeasured);
      orv::ProfileWriteString(sec, L"PNT" + std::to_wstring(j), b, path);
    }
    orv::ProfileWriteString(sec, L"order", integer(n), path);
    orv::ProfileWriteString(sec, L"grid", integer(st.grid), path);
    const std::pair<const wchar_t*, double> reals[] = {{L"AxisXL", st.AxisXL},
                                                       {L"AxisXR", st.AxisXR},
                                                       {L"AxisYT", st.AxisYT},
                                                       {L"AxisYB", st.AxisYB},
                                                       {L"SXL", st.SXL},
                                                       {L"SXR", st.SXR},
                                                       {L"SYT", st.SYT},
                                                       {L"SYB", st.SYB},
                                                       {L"TXL", st.TXL},
                                                       {L"TXR", st.TXR},
                                                       {L"TYT", st.TYT},
                                                       {L"TYB", st.TYB},
                                                       {L"OX", st.OX},
                                                       {L"OY", st.OY},
                                                       {L"PLX", st.PLX},
                                                       {L"PLY", st.PLY},
                                                       {L"Y2XAngle", st.Y2XAngle}};
    for (const auto& [key, v] : reals) orv::ProfileWriteString(sec, key, real(v), path);
    for (int j = 0; j < 20; ++j)
      orv::ProfileWriteString(sec, L"k" + std::to_wstring(j), real(st.k[j]), path);
    for (int j = 0; j < 8; ++j)
      orv::ProfileWriteString(sec, L"s" + std::to_wstring(j), real(st.s[j]), path);
    // Line data are written for the first slot only. XT and YT bound the loops, so XA, XR, YA and
    // YR must be at least as long as the part written.
    if (i == 0) {
      orv::ProfileWriteString(sec, L"LineCount", integer(st.LineCount), path);
      for (size_t j = 0; j < st.XT.size() && j < static_cast<size_t>(st.LineCount); ++j) {
        orv::ProfileWriteString(sec, L"XT" + std::to_wstring(j), real(st.XT[j]), path);
        orv::ProfileWriteString(sec, L"XA" + std::to_wstring(j), real(st.XA[j]), path);
        orv::ProfileWriteString(sec, L"XR" + std::to_wstring(j), real(st.XR[j]), path);
      }
      for (size_t j = 0; j < st.YT.size() && j < static_cast<size_t>(st.LineCount); ++j) {
        orv::ProfileWriteString(sec, L"YT" + std::to_wstring(j), real(st.YT[j]), path);
        orv::ProfileWriteString(sec, L"YA" + std::to_wstring(j), real(st.YA[j]), path);
        orv::ProfileWriteString(sec, L"YR" + std::to_wstring(j), real(st.YR[j]), path);
      }
    }
  }
}

}  // namespace galvofit::test
