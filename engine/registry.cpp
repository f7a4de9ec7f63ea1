/*
 * Turns a correction's source text and field size into a process-wide handle to an immutable
 * lookup table. Prepare looks for an earlier handle or refusal, then Build takes the fit from
 * ModelOf, checks it with CheckModel, inverts it at each table node on up to four threads and
 * publishes the result. One mutex guards the maps and the handle counter, and it is released
 * during fitting and inversion, so whoever finishes looks again before inserting. Readers reach
 * the tables through g_tables without that mutex.
 */
#include "engine/registry.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

#include "platform/process.h"

namespace galvofit {

namespace {

std::mutex g_mutex;
int g_next_handle = 1;
// Keyed by the hash of the text; the text itself is compared to rule out collisions.
std::multimap<uint64_t, std::shared_ptr<const Fitted>> g_models;
std::map<std::pair<uint64_t, double>, int> g_handles;
std::map<uint64_t, std::wstring> g_texts;
std::map<std::pair<uint64_t, double>, Refused> g_failed;  // (text hash, W): why not

// The caller holds g_mutex, since the multimap may be changed by another thread.
std::shared_ptr<const Fitted> FindModel(uint64_t h, const std::wstring& text) {
  auto range = g_models.equal_range(h);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second->text == text) return it->second;
  return nullptr;
}

}  // namespace

// Static storage starts as null pointers, and the extra element lets handle kMaxHandles index
// directly while slot 0 stays empty.
std::atomic<const Table*> g_tables[kMaxHandles + 1];

Registry& Registry::Instance() {
  static Registry r;
  return r;
}

Refused CheckModel(const FieldModel& m, double W) {
  // Written as a negated comparison so that NaN is refused too.
  if (!(W > 0) || !std::isfinite(W))
    return {Refusal::kFieldSize, W, "the field size " + Figure(W) + " is not a positive number"};
  const int k = 33;
  // Half the span of the central differences. At W = 100 the nodes lie 3.125 apart and each slope
  // is taken over 0.2; at border nodes the model is evaluated 0.1 outside the field.
  const double h = 1e-3 * W;
  // The whole grid is checked, so the message gives the worst figure, not the first one found.
  double worst_e = 0.0;
  double slope = 1.0, slope_excess = -HUGE_VAL;  // the term furthest outside its range
  // A negative excess means within range: a jxx of 1.3 gives max(-0.5, 0.05) = 0.05, while 1.0
  // gives -0.2. A NaN would lose each comparison and pass unnoticed, so non-finite slopes count as
  // infinitely far out.
  auto consider = [&](double j, double excess) {
    if (!std::isfinite(j)) excess = HUGE_VAL;
    if (excess > slope_excess) {
      slope_excess = excess;
      slope = j;
    }
  };
  for (int r = 0; r < k; ++r)
    for (int c = 0; c < k; ++c) {
      const Vec2 t{-0.5 * W + W * c / (k - 1), -0.5 * W + W * r / (k - 1)};
      const Vec2 e = m.Displacement(t);
      const double len = std::hypot(e.x, e.y);
      // Once HUGE_VAL is set, std::max keeps it, so one non-finite node is enough to refuse the
      // model.
      worst_e = std::isfinite(len) ? std::max(worst_e, len) : HUGE_VAL;
      const Vec2 ax = m.Forward({t.x + h, t.y}), bx = m.Forward({t.x - h, t.y});
      const Vec2 ay = m.Forward({t.x, t.y + h}), by = m.Forward({t.x, t.y - h});
      const double jxx = (ax.x - bx.x) / (2 * h), jyx = (ax.y - bx.y) / (2 * h);
      const double jxy = (ay.x - by.x) / (2 * h), jyy = (ay.y - by.y) / (2 * h);
      // 0.8 .. 1.25 along an axis, below 0.2 across: beyond that the field folds.
      consider(jxx, std::max(0.8 - jxx, jxx - 1.25));
      consider(jyy, std::max(0.8 - jyy, jyy - 1.25));
      consider(jxy, std::abs(jxy) - 0.2);
      consider(jyx, std::abs(jyx) - 0.2);
    }
  if (!(worst_e <= 0.05 * W))
    return {Refusal::kDistortion, worst_e,
            "the fitted distortion reaches " + Figure(worst_e) + " mm, beyond 5 % of the " +
                Figure(W) + " mm field (" + Figure(0.05 * W) + " mm)"};
  // Zero counts as outside, so a slope of exactly 1.25 is refused.
  if (slope_excess >= 0)
    return {Refusal::kFold, slope,
            "the fitted field folds or stretches too much to be a scan field (slope " +
                Figure(slope) + "; 0.8 .. 1.25 along an axis, below 0.2 across)"};
  return {};
}

std::shared_ptr<const Fitted> Registry::ModelOf(const std::wstring& text, Refused* why) {
  const uint64_t h = HashText(text);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (auto f = FindModel(h, text)) return f;
  }
  auto fitted = std::make_shared<Fitted>();
  fitted->text = text;
  if (!ParseSource(text, &fitted->source)) {
    *why = {Refusal::kNone, 0.0, "the record's engine text is not a correction"};
    return nullptr;
  }
  // A linear source is cached without a fit; Build turns it away before touching the model.
  if (!fitted->source.linear) {
    FitOptions options;
    options.lambda = fitted->source.lambda;
    options.degree = fitted->source.degree;
    // A stored smoothing belongs to its penalty; one to be chosen takes the engine's penalty.
    options.penalty = fitted->source.lambda > 0 ? fitted->source.penalty : -1;
    fitted->fit = FitField(fitted->source.data, options);
    if (!fitted->fit.ok) {
      *why = fitted->fit.why;
      return nullptr;
    }
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  // Another thread may have fitted the same text meanwhile; its entry wins and this one is
  // dropped, so callers share one model per text.
  if (auto f = FindModel(h, text)) return f;
  g_models.emplace(h, fitted);
  return fitted;
}

int Registry::Prepare(const std::wstring& text, double W, Refused* why) {
  const uint64_t h = HashText(text);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_handles.find({h, W});
    if (it != g_handles.end() && g_texts[h] == text) return it->second;
    auto failed = g_failed.find({h, W});
    if (failed != g_failed.end()) {
      *why = failed->second;
      return 0;
    }
  }
  const int handle = Build(text, h, W, why);
  if (handle == 0) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Refusals are remembered, so asking again for the same text and size does not repeat the fit
    // or the inversion.
    g_failed[{h, W}] = *why;
  }
  return handle;
}

int Registry::Build(const std::wstring& text, uint64_t h, double W, Refused* why) {
  std::shared_ptr<const Fitted> f = ModelOf(text, why);
  if (!f) return 0;
  // The code stays kNone here, so the zero handle, not the code, tells the caller there is no
  // table.
  if (f->source.linear) {
    *why = {Refusal::kNone, 0.0, "no correction"};
    return 0;
  }
  const FieldModel& m = f->fit.model;
  const Refused check = CheckModel(m, W);
  if (check.code != Refusal::kNone) {
    *why = check;
    return 0;
  }
  auto table = std::make_unique<Table>();
  const int n = Table::kSize;
  table->key_lo = static_cast<int32_t>(h & 0xffffffffu);
  table->key_hi = static_cast<int32_t>(h >> 32);
  table->SetField(W);
  // Fixed blocks of rows, each started afresh, so the table does not depend on how many threads
  // build it.
  constexpr int kBlocks = 8;
  // Galvo units per unit of field length: at W = 100 a shift of 0.1 is stored as about 65.5. Map
  // adds the linear part and the 32768 centre back.
  const double to_galvo = 65535.0 / W;
  std::atomic<bool> failed{false};
  auto build_block = [&](int block) {
    // With 257 rows, blocks 0 to 6 take 32 rows each and block 7 takes rows 224 to 256. No two
    // blocks share a row, so threads write the table without a lock.
    const int r0 = block * n / kBlocks, r1 = (block + 1) * n / kBlocks;
    std::vector<Vec2> above(n), row(n);
    for (int r = r0; r < r1 && !failed.load(std::memory_order_relaxed); ++r) {
      for (int c = 0; c < n; ++c) {
        const Vec2 x{-0.5 * W + W * c / (n - 1), -0.5 * W + W * r / (n - 1)};
        // Start from the neighbours' solutions: the correction changes little between nodes.
        Vec2 guess = x;
        // Tests r0 rather than 0 because above holds no solution yet in a block's first row. The
        // guess carries the step between the two columns in the row above over to this row.
        if (r > r0 && c > 0)
          guess = {above[c].x + row[c - 1].x - above[c - 1].x,
                   above[c].y + row[c - 1].y - above[c - 1].y};
        else if (c > 0)
          guess = {row[c - 1].x + W / (n - 1), row[c - 1].y};
        else if (r > r0)
          guess = {above[c].x, above[c].y + W / (n - 1)};
        bool ok = false;
        row[c] = m.Inverse(x, guess, &ok);
        // Other blocks see the flag before their next row and stop; the partly filled table is
        // discarded after the join.
        if (!ok) failed.store(true);
        float* o = &table->offset[(static_cast<size_t>(r) * n + c) * 2];
        o[0] = static_cast<float>((row[c].x - x.x) * to_galvo);
        o[1] = static_cast<float>((row[c].y - x.y) * to_galvo);
      }
      std::swap(above, row);
    }
  };
  // The cores this process may run on (not the machine's), at most 4.
  const int threads = std::clamp(orv::CoresAllowed(), 1, 4);
  std::vector<std::thread> pool;
  std::atomic<int> next_block{0};
  auto worker = [&] {
    for (int b = next_block++; b < kBlocks; b = next_block++) build_block(b);
  };
  // Starts at 1 because the calling thread runs the worker as well.
  for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (std::thread& t : pool) t.join();
  if (failed) {
    *why = {Refusal::kInversion, 0.0, "the correction cannot be inverted over the whole field"};
    return 0;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  // A concurrent call may have published the same pair during the build; its handle is returned
  // and this table is freed by its unique_ptr.
  auto it = g_handles.find({h, W});
  if (it != g_handles.end() && g_texts[h] == text) return it->second;
  if (g_next_handle > kMaxHandles) {
    *why = {Refusal::kCapacity, 0.0, "too many corrections prepared in this process"};
    return 0;
  }
  const int handle = g_next_handle++;
  // The release store pairs with the acquire load in TableOf, so a reader that sees the pointer
  // also sees the filled table. Ownership passes to the slot for the life of the process.
  g_tables[handle].store(table.release(), std::memory_order_release);
  g_handles[{h, W}] = handle;
  g_texts[h] = text;
  return handle;
}

}  // namespace galvofit
