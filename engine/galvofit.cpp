// The C entries of libGalvoFit.so: fitting a record's stack in use, preparing a record from a
// correction file, and mapping points through the prepared correction.
//
// A record's active correction is the source text in its EngineText (see source.h); its prepared
// table is found through the handle in EngineInt and EngineInts[0..1]. Marks made through an
// active correction are turned back into what the uncorrected head would have done, so the stack
// always describes the uncorrected field and a file alone reproduces the correction.
#include "engine/galvofit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>

#include "engine/cor_file.h"
#include "engine/registry.h"
#include "engine/source.h"

using galvofit::FitData;
using galvofit::FitResult;
using galvofit::Fitted;
using galvofit::Refused;
using galvofit::Registry;
using galvofit::Source;
using galvofit::Vec2;

namespace {

constexpr int32_t kLinearHandle = -1;   // the record explicitly carries no correction
constexpr int32_t kNothingHandle = -2;  // checked: the stack in use cannot give one
constexpr int32_t kFailedHandle = -3;   // checked: the engine text is no safe correction for W

int32_t FieldBits(double w) {
  const float f = static_cast<float>(w);
  int32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

std::mutex g_lazy_mutex;

int32_t LoadHandle(GalvoCalRecord* r) {
  return std::atomic_ref<int32_t>(r->EngineInt).load(std::memory_order_acquire);
}

void StoreHandle(GalvoCalRecord* r, int32_t handle, int32_t a, int32_t b) {
  std::atomic_ref<int32_t>(r->EngineInt).store(0, std::memory_order_relaxed);
  std::atomic_ref<int32_t>(r->EngineInts[0]).store(a, std::memory_order_relaxed);
  std::atomic_ref<int32_t>(r->EngineInts[1]).store(b, std::memory_order_relaxed);
  std::atomic_ref<int32_t>(r->EngineInt).store(handle, std::memory_order_release);
}

void StorePrepared(GalvoCalRecord* r, int handle) {
  const galvofit::Table* t = Registry::Instance().Get(handle);
  StoreHandle(r, handle, t->key_lo, t->key_hi);
}

void Linear(const GalvoCalRecord* r, double x, double y, double* out) {
  const double w = (r && r->WorkSize > 0 && std::isfinite(r->WorkSize)) ? r->WorkSize : 100.0;
  const double gx = std::isfinite(x) ? x * 65535.0 / w + 32768.0 : 32768.0;
  const double gy = std::isfinite(y) ? y * 65535.0 / w + 32768.0 : 32768.0;
  out[0] = std::clamp(gx, 0.0, 65535.0);
  out[1] = std::clamp(gy, 0.0, 65535.0);
}

int StackCount(const GalvoCalRecord* r) {
  const int slot = SlotOfOrder(r->order);
  return slot < 0 ? 0 : static_cast<int>(r->Stacks[slot].Points.size());
}

// The correction the record marks through, as CalibPoint applies it; null for none.
std::shared_ptr<const Fitted> Active(const GalvoCalRecord* r) {
  if (r->caltype == 1 || r->EngineText.empty()) return nullptr;
  Refused why;
  if (Registry::Instance().Prepare(r->EngineText, r->WorkSize, &why) <= 0) return nullptr;
  return Registry::Instance().ModelOf(r->EngineText, &why);
}

// First use of a record that carries no prepared handle: prepare it from its engine text, or
// from its stack in use when it has none (a record the host filled itself).
bool SlowPoint(GalvoCalRecord* r, double x, double y, double* out) {
  std::lock_guard<std::mutex> lock(g_lazy_mutex);
  const int32_t h = LoadHandle(r);
  if (h > 0) {
    const galvofit::Table* t = Registry::Instance().Get(h);
    if (t && t->key_lo == r->EngineInts[0] && t->key_hi == r->EngineInts[1] &&
        t->field == r->WorkSize) {
      t->Map(x, y, out);
      return true;
    }
  }
  Refused why;
  if (!r->EngineText.empty()) {
    const int handle = Registry::Instance().Prepare(r->EngineText, r->WorkSize, &why);
    if (handle > 0) {
      StorePrepared(r, handle);
      Registry::Instance().Get(handle)->Map(x, y, out);
      return true;
    }
    StoreHandle(r, kFailedHandle, 0, 0);
    std::atomic_ref<int32_t>(r->EngineInts[2])
        .store(FieldBits(r->WorkSize), std::memory_order_release);
    Linear(r, x, y, out);
    return false;
  }
  Source s;
  if (galvofit::SourceFromStack(*r, SlotOfOrder(r->order), &s)) {
    const std::wstring text = galvofit::SerializeSource(s);
    const int handle = Registry::Instance().Prepare(text, r->WorkSize, &why);
    if (handle > 0) {
      r->EngineText = text;
      StorePrepared(r, handle);
      Registry::Instance().Get(handle)->Map(x, y, out);
      return true;
    }
  }
  StoreHandle(r, kNothingHandle, r->order, StackCount(r));
  Linear(r, x, y, out);
  return false;
}

// Fills a stack's coefficient slots from the fit (see source.h for their meaning) and the
// informative linear summary of the field: offset, scales and the angle between the axes.
void StoreFit(tagStack* st, const Source& s, const FitResult& fit) {
  using galvofit::RoundTripReal;
  const uint64_t sum = galvofit::PointsChecksum(s.data);
  for (double& k : st->k) k = 0.0;
  st->k[0] = galvofit::kFitMarker;
  st->k[1] = s.lambda > 0 ? s.lambda : -1.0;
  st->k[2] = fit.degree;
  st->k[3] = static_cast<double>(s.data.nominal.size());
  st->k[4] = static_cast<double>(sum % 1000000);
  st->k[5] = static_cast<double>(sum / 1000000);
  st->k[6] = s.rounds;
  st->k[7] = RoundTripReal(fit.rms * 1000.0);
  st->k[8] = fit.outliers;
  st->k[9] = s.lambda > 0 ? s.penalty : galvofit::kOpenPenalty;
  const galvofit::FieldModel& m = fit.model;
  const double h = 1e-3 * m.scale;
  const Vec2 c{m.cx, m.cy};
  const Vec2 o = m.Displacement(c);
  const Vec2 ax = m.Forward({c.x + h, c.y}), bx = m.Forward({c.x - h, c.y});
  const Vec2 ay = m.Forward({c.x, c.y + h}), by = m.Forward({c.x, c.y - h});
  const Vec2 ex{(ax.x - bx.x) / (2 * h), (ax.y - bx.y) / (2 * h)};
  const Vec2 ey{(ay.x - by.x) / (2 * h), (ay.y - by.y) / (2 * h)};
  st->OX = RoundTripReal(o.x);
  st->OY = RoundTripReal(o.y);
  st->SXL = st->SXR = RoundTripReal(std::hypot(ex.x, ex.y));
  st->SYT = st->SYB = RoundTripReal(std::hypot(ey.x, ey.y));
  st->Y2XAngle = RoundTripReal(std::atan2(ey.y, ey.x) - std::atan2(ex.y, ex.x));
  st->AxisXL = RoundTripReal(c.x - m.xmin);
  st->AxisXR = RoundTripReal(m.xmax - c.x);
  st->AxisYT = RoundTripReal(m.ymax - c.y);
  st->AxisYB = RoundTripReal(c.y - m.ymin);
}

bool SameNominal(const FitData& a, const FitData& b) {
  if (a.nominal.size() != b.nominal.size()) return false;
  for (size_t i = 0; i < a.nominal.size(); ++i)
    if (a.nominal[i].x != b.nominal[i].x || a.nominal[i].y != b.nominal[i].y) return false;
  return true;
}

// CalibPoint for every case but a matching prepared handle.
__attribute__((noinline)) bool CalibPointRest(GalvoCalRecord* record, double x, double y,
                                              double* out) {
  if (!out) return false;
  if (!record || record->caltype == 1 || !std::isfinite(x) || !std::isfinite(y)) {
    Linear(record, x, y, out);
    return false;
  }
  const int32_t h = LoadHandle(record);
  if (h == kLinearHandle && record->EngineText == L"GF1 linear") {
    Linear(record, x, y, out);
    return false;
  }
  if (h == kFailedHandle &&
      std::atomic_ref<int32_t>(record->EngineInts[2]).load(std::memory_order_acquire) ==
          FieldBits(record->WorkSize)) {
    Linear(record, x, y, out);
    return false;
  }
  if (h == kNothingHandle && record->EngineText.empty() &&
      std::atomic_ref<int32_t>(record->EngineInts[0]).load(std::memory_order_relaxed) ==
          record->order &&
      std::atomic_ref<int32_t>(record->EngineInts[1]).load(std::memory_order_relaxed) ==
          StackCount(record)) {
    Linear(record, x, y, out);
    return false;
  }
  return SlowPoint(record, x, y, out);
}

// What getCalibCoefs stores for a record: the source of the new correction, its text, fit and
// prepared handle.
struct Plan {
  Source next;
  std::wstring text;
  std::shared_ptr<const Fitted> fitted;
  int handle = 0;
  galvofit::Criterion criterion = galvofit::Criterion::kNone;  // how next's smoothing was chosen
  double noise = 0.0;  // mm, of the averaged stack, that the choice assumed
};

// Why the stack in use gives no source: it lacks points of its n x n grid (or the record names
// no stack).
Refused MissingPoints(const GalvoCalRecord& record) {
  const int slot = SlotOfOrder(record.order);
  const int count = StackCount(&record);
  if (slot < 0)
    return {galvofit::Refusal::kTooFewPoints, 0.0,
            "the record's order " + std::to_string(record.order) + " names no stack"};
  const int n = OrderOfSlot(slot);
  return {galvofit::Refusal::kTooFewPoints, static_cast<double>(count),
          "the stack holds " + std::to_string(count) + " of its " + std::to_string(n * n) +
              " points; a stack that lost points gives no correction"};
}

// The measuring noise per axis of a stack that averages rounds readings of noise sigma each:
// a new round is averaged with the stack weighted by its rounds, at most kMaxRoundWeight.
double AveragedNoise(double sigma, int rounds) {
  double v = sigma * sigma;
  for (int r = 2; r <= rounds; ++r) {
    const double w = std::min(r - 1, galvofit::kMaxRoundWeight);
    v = (w * w * v + sigma * sigma) / ((w + 1) * (w + 1));
  }
  return std::sqrt(v);
}

double NoiseOf(const GalvoFitOptions* options) {
  return options && options->noise > 0 && std::isfinite(options->noise) ? options->noise : 0.0;
}

galvofit::FitOptions Choose(double noise) {
  galvofit::FitOptions o;
  o.noise = noise;
  return o;
}

// The whole of getCalibCoefs but the storing, so that GalvoFitReport refuses exactly what it
// refuses. noise: of one reading, mm (0: unknown). False with *why when the record's stack
// gives no safe correction. typed, when given, receives the fit of the stack's data as they
// stand (what the report shows per point), or its refusal; the plan then makes no second fit
// of the same data.
bool MakePlan(const GalvoCalRecord& record, double noise, Plan* plan, Refused* why,
              std::optional<FitResult>* typed = nullptr) {
  if (!(record.WorkSize > 0) || !std::isfinite(record.WorkSize)) {
    *why = {galvofit::Refusal::kFieldSize, record.WorkSize,
            "the field size " + galvofit::Figure(record.WorkSize) + " is not a positive number"};
    return false;
  }
  const int slot = SlotOfOrder(record.order);
  Source fresh;
  if (!galvofit::SourceFromStack(record, slot, &fresh)) {
    *why = MissingPoints(record);
    return false;
  }
  const FitData& meas = fresh.data;
  const size_t count = meas.nominal.size();

  // Marks made through the active correction C landed at K(t) = H(C(t)); the uncorrected head
  // would have put the mark for t at H(t) = K(F(t)), F = C^-1 the active forward field. Keep each
  // point's own residual: m' = m + K(F(t)) - K(t).
  std::vector<Vec2> raw = meas.measured;
  const std::shared_ptr<const Fitted> old = Active(&record);
  int rounds = 1;
  if (old) {
    const FitResult k = galvofit::FitField(meas, Choose(noise));
    if (typed) *typed = k;
    if (!k.ok) {
      *why = k.why;
      return false;
    }
    for (size_t i = 0; i < count; ++i) {
      const Vec2 u = old->fit.model.Forward(meas.nominal[i]);
      const Vec2 ku = k.model.Forward(u), kt = k.model.Forward(meas.nominal[i]);
      raw[i] = {meas.measured[i].x + ku.x - kt.x, meas.measured[i].y + ku.y - kt.y};
    }
    // Marked through a correction of the same stack: average with the rounds before.
    if (old->source.slot == slot && SameNominal(old->source.data, meas)) {
      const int w = std::min(old->source.rounds, galvofit::kMaxRoundWeight);
      for (size_t i = 0; i < count; ++i) {
        const Vec2 prev = old->source.data.measured[i];
        raw[i] = {(w * prev.x + raw[i].x) / (w + 1), (w * prev.y + raw[i].y) / (w + 1)};
      }
      rounds = std::min(old->source.rounds + 1, 1000);
    }
  }
  Source& next = plan->next;
  next.linear = false;
  next.slot = slot;
  next.rounds = rounds;
  next.data = meas;
  for (size_t i = 0; i < count; ++i)
    next.data.measured[i] = {galvofit::RoundToFile(raw[i].x), galvofit::RoundToFile(raw[i].y)};
  const double averaged = AveragedNoise(noise, rounds);
  const FitResult chosen = galvofit::FitField(next.data, Choose(averaged));
  // Not marked through a correction, the stack's data are fitted as they stand.
  if (typed && !old) {
    if (averaged == noise) {
      *typed = chosen;
    } else {
      *typed = galvofit::FitField(meas, Choose(noise));
    }
  }
  if (!chosen.ok) {
    *why = chosen.why;
    return false;
  }
  // The smoothing and degree chosen are part of the source, so the fit from its text (and from
  // the file, whose k1 and k2 hold them) is this one, without the noise figure.
  next.lambda = chosen.lambda > 0 ? galvofit::RoundTripReal(chosen.lambda) : -1.0;
  next.degree = chosen.degree;
  next.penalty = chosen.lambda > 0 ? chosen.penalty : galvofit::kOpenPenalty;
  plan->criterion = chosen.criterion;
  plan->noise = chosen.noise;
  plan->text = galvofit::SerializeSource(next);
  plan->handle = Registry::Instance().Prepare(plan->text, record.WorkSize, why);
  if (plan->handle <= 0) return false;
  plan->fitted = Registry::Instance().ModelOf(plan->text, why);
  return plan->fitted != nullptr;
}

// Stores an accepted plan in the record: the stack's raw-equivalent values, its coefficients,
// the rounds, the active correction and its prepared handle.
void Store(GalvoCalRecord* record, const Plan& plan) {
  tagStack& st = record->Stacks[plan.next.slot];
  for (size_t i = 0; i < plan.next.data.measured.size(); ++i) {
    st.Points[i].xMeasured = plan.next.data.measured[i].x;
    st.Points[i].yMeasured = plan.next.data.measured[i].y;
  }
  StoreFit(&st, plan.next, plan.fitted->fit);
  record->nStack = plan.next.rounds;
  record->EngineText = plan.text;
  StorePrepared(record, plan.handle);
}

// The language-table key, the name of the check and a hint for each GalvoFitRefusal.
struct ReasonText {
  GalvoFitRefusal code;  // the entry's own enum value: the table is indexed by it
  const char* key;
  const char* check;
  const char* hint;
};
constexpr ReasonText kReasons[] = {
    {GALVOFIT_ACCEPTED, "", "", ""},
    {GALVOFIT_TOO_FEW_POINTS, "IDS_FIT_TOO_FEW_POINTS", "point count",
     "measure every point of the grid"},
    {GALVOFIT_NON_FINITE, "IDS_FIT_NON_FINITE", "number",
     "check the measured values for a damaged entry"},
    {GALVOFIT_DEGENERATE, "IDS_FIT_DEGENERATE", "nominal points", "reset the grid of nominal points"},
    {GALVOFIT_NOT_SMOOTH, "IDS_FIT_NOT_SMOOTH", "smooth field",
     "check that the measured values follow the rows of the grid"},
    {GALVOFIT_TOO_MANY_OUTLIERS, "IDS_FIT_TOO_MANY_OUTLIERS", "outlier",
     "check the measured values for typing errors"},
    {GALVOFIT_DISTORTION, "IDS_FIT_DISTORTION", "distortion", "check the field size and the units"},
    {GALVOFIT_FOLD, "IDS_FIT_FOLD", "fold",
     "check the field size, the units and the order of the points"},
    {GALVOFIT_INVERSION, "IDS_FIT_INVERSION", "inversion", "check the field size and the units"},
    {GALVOFIT_FIELD_SIZE, "IDS_FIT_FIELD_SIZE", "field size", "set the card's field size"},
    {GALVOFIT_CAPACITY, "IDS_FIT_CAPACITY", "capacity", "restart the program"},
};
// Every reason sits at its enum value, and the last reason of the enum has its entry.
constexpr bool ReasonsMatchTheEnum() {
  for (size_t i = 0; i < std::size(kReasons); ++i)
    if (static_cast<size_t>(kReasons[i].code) != i) return false;
  return std::size(kReasons) == static_cast<size_t>(GALVOFIT_CAPACITY) + 1;
}
static_assert(ReasonsMatchTheEnum(), "kReasons must list GalvoFitRefusal in its order");

// Fills the summary's reason. A refusal without a code (an engine text that is no correction)
// does not come out of MakePlan; it would be reported as the inversion check's.
void ReportRefusal(const Refused& why, GalvoFitSummary* summary) {
  const int code = static_cast<int>(why.code);
  const bool known = code > 0 && code < static_cast<int>(std::size(kReasons));
  const ReasonText& r = kReasons[known ? code : 0];
  summary->refusal = known ? code : GALVOFIT_INVERSION;
  summary->refusal_value = why.value;
  std::snprintf(summary->refusal_key, sizeof summary->refusal_key, "%s",
                known ? r.key : kReasons[GALVOFIT_INVERSION].key);
  std::snprintf(summary->refusal_text, sizeof summary->refusal_text, "%s check: %s; %s",
                known ? r.check : "engine", why.text.c_str(), known ? r.hint : "");
}

void ReportChoice(const FitResult& fit, galvofit::Criterion criterion, double noise,
                  GalvoFitSummary* summary) {
  summary->smoothing = fit.lambda;
  summary->degree = fit.degree;
  summary->criterion = static_cast<int32_t>(criterion);
  summary->noise = noise;
}

// GalvoFitReportWith on record, and, when store is given (the same record), the storing of
// getCalibCoefsWith after it: one plan makes both, so the report and the stored correction
// come from the same fits.
int ReportAndMaybeStore(const GalvoCalRecord* record, GalvoCalRecord* store,
                        const GalvoFitOptions* options, GalvoFitPoint* points, int capacity,
                        GalvoFitSummary* summary) {
  if (!record) return -1;
  const double noise = NoiseOf(options);
  GalvoFitSummary sum{};
  Source s;
  if (!galvofit::SourceFromStack(*record, SlotOfOrder(record->order), &s)) {
    sum.points = StackCount(record);
    ReportRefusal(MissingPoints(*record), &sum);
    if (summary) *summary = sum;
    return -1;
  }
  const int count = static_cast<int>(s.data.nominal.size());
  sum.points = count;
  // The checks getCalibCoefs makes beyond the fit of the data as typed: through the active
  // correction, over the whole field, the inversion. An accepted plan's choice is the one
  // getCalibCoefs stores (through an active correction, of the averaged rounds).
  Plan plan;
  Refused why;
  std::optional<FitResult> typed;
  const bool accepted = MakePlan(*record, noise, &plan, &why, &typed);
  // A plan refused before it fitted (a field size that is no number) leaves the fit to this.
  const FitResult fit = typed ? *std::move(typed) : galvofit::FitField(s.data, Choose(noise));
  if (!fit.ok) {
    ReportRefusal(fit.why, &sum);
    if (summary) *summary = sum;
    return -1;
  }
  for (int i = 0; points && i < count && i < capacity; ++i) {
    GalvoFitPoint& p = points[i];
    p.xNominal = s.data.nominal[i].x;
    p.yNominal = s.data.nominal[i].y;
    p.xMeasured = s.data.measured[i].x;
    p.yMeasured = s.data.measured[i].y;
    p.xExpected = fit.expected[i].x;
    p.yExpected = fit.expected[i].y;
    p.residual = std::hypot(p.xMeasured - p.xExpected, p.yMeasured - p.yExpected);
    p.outlier = fit.outlier[i];
    p.reserved = 0;
  }
  sum.outliers = fit.outliers;
  sum.rms_residual = fit.rms;
  sum.max_residual = fit.max;
  ReportChoice(fit, fit.criterion, fit.noise, &sum);
  if (accepted) {
    ReportChoice(plan.fitted->fit, plan.criterion, plan.noise, &sum);
    if (store) Store(store, plan);
  } else {
    ReportRefusal(why, &sum);
  }
  if (summary) *summary = sum;
  return accepted ? count : -1;
}

}  // namespace

extern "C" {

GALVOFIT_API int getCalibCoefs(GalvoCalRecord* record) {
  return getCalibCoefsWith(record, nullptr);
}

GALVOFIT_API int getCalibCoefsWith(GalvoCalRecord* record, const GalvoFitOptions* options) {
  if (!record) return 0;
  Plan plan;
  Refused why;
  if (!MakePlan(*record, NoiseOf(options), &plan, &why)) return 0;
  Store(record, plan);
  return 1;
}

GALVOFIT_API bool InitCalib(const std::wstring& path, GalvoCalRecord* record) {
  if (!record) return false;
  galvofit::CorFileContent file;
  if (!galvofit::ReadCorFile(path, record->WorkSize, &file)) return false;
  GalvoCalRecord probe;
  probe.WorkSize = record->WorkSize;
  Source s;
  bool usable = file.caltype != 1 && file.slot >= 0;
  if (usable) {
    probe.Stacks[file.slot] = file.stack;
    usable = galvofit::SourceFromStack(probe, file.slot, &s);
  }
  Refused why;
  const std::wstring text = usable ? galvofit::SerializeSource(s) : L"GF1 linear";
  const int handle = usable ? Registry::Instance().Prepare(text, record->WorkSize, &why) : 0;
  if (handle <= 0) {
    // No usable correction in the file: the card marks uncorrected, not with an older one.
    record->EngineText = L"GF1 linear";
    StoreHandle(record, kLinearHandle, 0, 0);
    return false;
  }
  record->EngineText = text;
  StorePrepared(record, handle);
  return true;
}

GALVOFIT_API bool CalibPoint(GalvoCalRecord* record, double x, double y, double* out) {
  // The fast path: a prepared handle whose key and field size match the record. Everything
  // else (no record, no correction, first use, a stale handle) goes to the out-of-line rest, so
  // this stays a leaf function the compiler keeps small.
  if (out && record && record->caltype != 1 && std::isfinite(x) && std::isfinite(y)) {
    const int32_t h = LoadHandle(record);
    const galvofit::Table* t = galvofit::TableOf(h);
    if (t &&
        t->key_lo ==
            std::atomic_ref<int32_t>(record->EngineInts[0]).load(std::memory_order_relaxed) &&
        t->key_hi ==
            std::atomic_ref<int32_t>(record->EngineInts[1]).load(std::memory_order_relaxed) &&
        t->field == record->WorkSize) {
      t->Map(x, y, out);
      return true;
    }
  }
  return CalibPointRest(record, x, y, out);
}

GALVOFIT_API int GalvoFitReport(const GalvoCalRecord* record, GalvoFitPoint* points, int capacity,
                                GalvoFitSummary* summary) {
  return GalvoFitReportWith(record, nullptr, points, capacity, summary);
}

GALVOFIT_API int GalvoFitReportWith(const GalvoCalRecord* record, const GalvoFitOptions* options,
                                    GalvoFitPoint* points, int capacity, GalvoFitSummary* summary) {
  return ReportAndMaybeStore(record, nullptr, options, points, capacity, summary);
}

GALVOFIT_API int GalvoFitAndReport(GalvoCalRecord* record, const GalvoFitOptions* options,
                                   GalvoFitPoint* points, int capacity, GalvoFitSummary* summary) {
  return ReportAndMaybeStore(record, record, options, points, capacity, summary);
}

GALVOFIT_API int GalvoFitRecorded(const GalvoCalRecord* record) {
  if (!record) return 0;
  return galvofit::StackHoldsRecordedFit(*record, SlotOfOrder(record->order)) ? 1 : 0;
}

}  // extern "C"
