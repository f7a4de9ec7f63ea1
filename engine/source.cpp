#include "engine/source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>

namespace galvofit {

namespace {

int64_t Nm(double v) {
  return std::llround(v * 1e6);
}

void Append(std::wstring* s, int64_t v) {
  wchar_t buf[32];
  std::swprintf(buf, 32, L" %lld", static_cast<long long>(v));
  *s += buf;
}

}  // namespace

double RoundToFile(double v) {
  return std::round(v * 1e6) / 1e6;
}

// %e keeps seven significant digits, fewer than a float can need: 123.456789 becomes 1.234568e+02
// and reads back as the float nearest 123.4568.
double RoundTripReal(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%e", static_cast<double>(static_cast<float>(v)));
  return static_cast<double>(static_cast<float>(std::strtod(buf, nullptr)));
}

namespace {

// FNV-1a over the bytes of whole nanometres: the checksum a stack's k4, k5 hold.
class PointsHash {
 public:
  void Mix(int64_t v) {
    for (int b = 0; b < 8; ++b) {
      h_ ^= static_cast<uint64_t>(v >> (8 * b)) & 0xff;
      h_ *= 1099511628211ull;
    }
  }
  void Mix(const Vec2& nominal, const Vec2& measured) {
    Mix(Nm(nominal.x));
    Mix(Nm(nominal.y));
    Mix(Nm(measured.x));
    Mix(Nm(measured.y));
  }
  uint64_t Value(const std::vector<AxisLine>& lines) {
    for (const AxisLine& l : lines) {
      Mix(l.axis);
      Mix(Nm(l.nominal));
      Mix(Nm(l.measured));
    }
    return h_ % 1000000000000ull;
  }

 private:
  uint64_t h_ = 1469598103934665603ull;
};

// Scale lines of stack 0 measured with the grid method: 1-D constraints along the axes.
std::vector<AxisLine> StackLines(const tagStack& st, int slot) {
  std::vector<AxisLine> out;
  if (slot != 0 || st.grid != 1) return out;
  const size_t lines =
      std::min({st.XT.size(), st.XA.size(), static_cast<size_t>(std::max(st.LineCount, 0))});
  for (size_t j = 0; j < lines; ++j)
    if (st.XA[j] != -100000.0 && std::isfinite(st.XT[j]) && std::isfinite(st.XA[j]))
      out.push_back({0, st.XT[j], st.XA[j]});
  const size_t ylines =
      std::min({st.YT.size(), st.YA.size(), static_cast<size_t>(std::max(st.LineCount, 0))});
  for (size_t j = 0; j < ylines; ++j)
    if (st.YA[j] != -100000.0 && std::isfinite(st.YT[j]) && std::isfinite(st.YA[j]))
      out.push_back({1, st.YT[j], st.YA[j]});
  return out;
}

// What the stack's coefficients say of a fit of points of checksum sum: into s.
void ReadFitRecord(const tagStack& st, uint64_t sum, Source* s) {
  if (st.k[4] == static_cast<double>(sum % 1000000) &&
      st.k[5] == static_cast<double>(sum / 1000000) && std::isfinite(st.k[1]) &&
      (st.k[1] > 0 || st.k[1] == -1.0)) {
    s->recorded = true;
    s->lambda = st.k[1] > 0 ? st.k[1] : -1.0;
    if (st.k[2] >= 2 && st.k[2] <= 5 && st.k[2] == std::floor(st.k[2]))
      s->degree = static_cast<int>(st.k[2]);
    // A penalty this engine does not know: its smoothing means nothing here; choose again.
    if (st.k[9] == std::floor(st.k[9]) && KnownPenalty(static_cast<int>(st.k[9]))) {
      s->penalty = static_cast<int>(st.k[9]);
    } else {
      s->recorded = false;
      s->lambda = -1.0;
      s->degree = 0;
    }
  }
  if (st.k[6] >= 1 && st.k[6] < 1e6) s->rounds = static_cast<int>(st.k[6]);
}

bool HoldsFitRecord(const tagStack& st, size_t count) {
  return st.k[0] == kFitMarker && st.k[3] == static_cast<double>(count);
}

}  // namespace

uint64_t PointsChecksum(const FitData& d) {
  PointsHash h;
  for (size_t i = 0; i < d.nominal.size(); ++i) h.Mix(d.nominal[i], d.measured[i]);
  return h.Value(d.lines);
}

bool SourceFromStack(const GalvoCalRecord& record, int slot, Source* out) {
  if (slot < 0 || slot >= kStackCount) return false;
  const tagStack& st = record.Stacks[slot];
  const int n = OrderOfSlot(slot);
  // A stack that lost points (a cut file, an unreadable point line) is no correction: a fit of
  // what is left can be worse than none.
  const size_t count = static_cast<size_t>(n) * n;
  if (st.Points.size() < count) return false;
  Source s;
  s.linear = false;
  s.slot = slot;
  s.data.nominal.reserve(count);
  s.data.measured.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const tagCalPoint& p = st.Points[i];
    s.data.nominal.push_back({RoundToFile(p.xNominal), RoundToFile(p.yNominal)});
    s.data.measured.push_back({RoundToFile(p.xMeasured), RoundToFile(p.yMeasured)});
  }
  s.data.lines = StackLines(st, slot);
  if (HoldsFitRecord(st, count)) ReadFitRecord(st, PointsChecksum(s.data), &s);
  *out = std::move(s);
  return true;
}

bool StackHoldsRecordedFit(const GalvoCalRecord& record, int slot) {
  if (slot < 0 || slot >= kStackCount) return false;
  const tagStack& st = record.Stacks[slot];
  const size_t count = static_cast<size_t>(OrderOfSlot(slot)) * OrderOfSlot(slot);
  if (st.Points.size() < count || !HoldsFitRecord(st, count)) return false;
  // The checksum of the points as SourceFromStack rounds them, without a copy of them. Below
  // 2^50 nm, the whole nanometres of the value rounded to the file's 6 decimals are r =
  // round(v 10^6) itself (r / 10^6 * 10^6 is within half a unit of it).
  auto nm = [](double v) {
    const double r = std::round(v * 1e6);
    return std::fabs(r) < 0x1p50 ? static_cast<int64_t>(r) : Nm(RoundToFile(v));
  };
  PointsHash h;
  for (size_t i = 0; i < count; ++i) {
    const tagCalPoint& p = st.Points[i];
    h.Mix(nm(p.xNominal));
    h.Mix(nm(p.yNominal));
    h.Mix(nm(p.xMeasured));
    h.Mix(nm(p.yMeasured));
  }
  Source s;
  ReadFitRecord(st, h.Value(StackLines(st, slot)), &s);
  return s.recorded;
}

std::wstring SerializeSource(const Source& s) {
  if (s.linear) return L"GF1 linear";
  // GF1: the open penalty (the text of every correction before the penalty was recorded, so
  // those keep their prepared tables); GF2 adds the penalty after the degree.
  std::wstring t = s.penalty == kOpenPenalty ? L"GF1" : L"GF2";
  wchar_t buf[80];
  if (s.penalty == kOpenPenalty) {
    std::swprintf(buf, 80, L" %d %d %.17g %d %zu %zu", s.slot, s.rounds, s.lambda, s.degree,
                  s.data.nominal.size(), s.data.lines.size());
  } else {
    std::swprintf(buf, 80, L" %d %d %.17g %d %d %zu %zu", s.slot, s.rounds, s.lambda, s.degree,
                  s.penalty, s.data.nominal.size(), s.data.lines.size());
  }
  t += buf;
  t.reserve(t.size() + s.data.nominal.size() * 40);
  for (size_t i = 0; i < s.data.nominal.size(); ++i) {
    const int64_t tx = Nm(s.data.nominal[i].x), ty = Nm(s.data.nominal[i].y);
    Append(&t, tx);
    Append(&t, ty);
    Append(&t, Nm(s.data.measured[i].x) - tx);
    Append(&t, Nm(s.data.measured[i].y) - ty);
  }
  for (const AxisLine& l : s.data.lines) {
    Append(&t, l.axis);
    Append(&t, Nm(l.nominal));
    Append(&t, Nm(l.measured));
  }
  return t;
}

bool ParseSource(const std::wstring& text, Source* out) {
  if (text == L"GF1 linear") {
    *out = Source{};
    return true;
  }
  const bool with_penalty = text.compare(0, 4, L"GF2 ") == 0;
  if (!with_penalty && text.compare(0, 4, L"GF1 ") != 0) return false;
  const wchar_t* p = text.c_str() + 4;
  wchar_t* end = nullptr;
  auto next_int = [&](long long* v) {
    *v = std::wcstoll(p, &end, 10);
    if (end == p) return false;
    p = end;
    return true;
  };
  Source s;
  s.linear = false;
  long long slot, rounds, degree, count, lines;
  if (!next_int(&slot)) return false;
  if (!next_int(&rounds)) return false;
  s.lambda = std::wcstod(p, &end);
  if (end == p) return false;
  p = end;
  long long penalty = kOpenPenalty;
  if (!next_int(&degree) || (with_penalty && !next_int(&penalty)) || !next_int(&count) ||
      !next_int(&lines))
    return false;
  if (degree < 0 || degree > 5) return false;
  if (!KnownPenalty(static_cast<int>(penalty)) || (with_penalty && penalty == kOpenPenalty))
    return false;
  s.degree = static_cast<int>(degree);
  s.penalty = static_cast<int>(penalty);
  if (slot < 0 || slot >= kStackCount || count < 0 || count > kMaxOrder * kMaxOrder || lines < 0 ||
      lines > 100000)
    return false;
  s.slot = static_cast<int>(slot);
  s.rounds = static_cast<int>(rounds);
  for (long long i = 0; i < count; ++i) {
    long long v[4];
    for (long long& x : v)
      if (!next_int(&x)) return false;
    s.data.nominal.push_back({v[0] / 1e6, v[1] / 1e6});
    s.data.measured.push_back({(v[0] + v[2]) / 1e6, (v[1] + v[3]) / 1e6});
  }
  for (long long i = 0; i < lines; ++i) {
    long long v[3];
    for (long long& x : v)
      if (!next_int(&x)) return false;
    s.data.lines.push_back({static_cast<int>(v[0]), v[1] / 1e6, v[2] / 1e6});
  }
  *out = std::move(s);
  return true;
}

uint64_t HashText(const std::wstring& text) {
  uint64_t h = 1469598103934665603ull;
  for (wchar_t c : text) {
    h ^= static_cast<uint32_t>(c);
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace galvofit
