// Process-wide registry of prepared corrections. A prepared correction is the fitted model of a
// source (see source.h) evaluated once into an immutable lookup table over the whole field, so
// that mapping a point costs one bilinear interpolation. Entries are keyed by the source text and
// the field size and are never freed (a record may hold a handle at any time); handles are
// stored in the record's EngineInt (slot) and EngineInts[0..1] (key).
//
// Prepare and ModelOf lock; Table is lock-free. All may be called from any thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/field_fit.h"
#include "engine/source.h"

namespace galvofit {

// Lookup table of the correction in galvo units: the offset from the linear mapping
// g = x * 65535 / W + 32768 at (kSize x kSize) nodes evenly spread over the field. The nodes sit
// in the same block as the header, so a lookup needs no further pointer.
struct Table {
  static constexpr int kSize = 257;
  using Pair = double __attribute__((vector_size(16)));  // x, y: one register for both axes

  // Sets the field size and the factors derived from it.
  void SetField(double w) {
    field = w;
    half = Pair{0.5 * w, 0.5 * w};
    to_index = Pair{(kSize - 1) / w, (kSize - 1) / w};
    to_galvo = Pair{65535.0 / w, 65535.0 / w};
  }

  int32_t key_lo = 0, key_hi = 0;
  double field = 0.0;                    // W
  Pair half = {};                        // W / 2
  Pair to_index = {};                    // (kSize - 1) / W
  Pair to_galvo = {};                    // 65535 / W
  float offset[kSize * kSize * 2] = {};  // interleaved x, y, row-major by y

  // Both components clamped to 0..hi; NaN gives 0 (the first step) or hi.
  __attribute__((always_inline)) static Pair Clamp(Pair v, double hi) {
#if defined(__SSE2__)
    return _mm_min_pd(_mm_max_pd(v, Pair{0.0, 0.0}), Pair{hi, hi});
#else
    v = v > 0.0 ? v : 0.0;
    return v < hi ? v : hi;
#endif
  }

  // The hot path of CalibPoint: clamps into the table, interpolates bilinearly and clamps the
  // result to the galvo range. Both axes go through one Pair, and the two nodes of a row (x, y,
  // x, y) through one Quad of floats: the arithmetic of the scalar form at a third of the
  // instructions. A NaN coordinate lands on node 0, never outside the table.
  __attribute__((always_inline)) void Map(double x, double y, double* out) const {
    using Quad = float __attribute__((vector_size(16)));
    using HalfQuad = float __attribute__((vector_size(8)));
    constexpr double kLast = kSize - 1.000001;
    const Pair v = {x, y};
    Pair f = (v + half) * to_index;
    f = Clamp(f, kLast);
    const int i = static_cast<int>(f[0]), j = static_cast<int>(f[1]);
    const Pair a = f - Pair{static_cast<double>(i), static_cast<double>(j)};
    const float* p = &offset[(j * kSize + i) * 2];
    Quad row0, row1;
    std::memcpy(&row0, p, sizeof row0);
    std::memcpy(&row1, p + 2 * kSize, sizeof row1);
    // Between the rows, then along x.
    const Quad r = row0 + static_cast<float>(a[1]) * (row1 - row0);
    const HalfQuad left = {r[0], r[1]}, right = {r[2], r[3]};
    const HalfQuad d = left + static_cast<float>(a[0]) * (right - left);
    Pair g = v * to_galvo + 32768.0 + __builtin_convertvector(d, Pair);
    g = Clamp(g, 65535.0);
    out[0] = g[0];
    out[1] = g[1];
  }
};

inline constexpr int kMaxHandles = 1 << 16;
// Slot h holds the table of handle h once prepared; written once, never freed.
extern std::atomic<const Table*> g_tables[kMaxHandles + 1];

// The table of a handle, or null. Lock-free.
inline const Table* TableOf(int handle) {
  if (handle <= 0 || handle > kMaxHandles) return nullptr;
  return g_tables[handle].load(std::memory_order_acquire);
}

// A fitted source: the model and the fit's diagnostics.
struct Fitted {
  std::wstring text;
  Source source;
  FitResult fit;
};

class Registry {
 public:
  static Registry& Instance();

  // The fit of a source text (cached). Null with *why when the text is no source or the data
  // cannot be fitted.
  std::shared_ptr<const Fitted> ModelOf(const std::wstring& text, Refused* why);
  // Prepares the source text for field size W; returns the handle (> 0), or 0 with *why when
  // the correction is not safe to use over the field.
  int Prepare(const std::wstring& text, double W, Refused* why);
  const Table* Get(int handle) const { return TableOf(handle); }

 private:
  Registry() = default;
  int Build(const std::wstring& text, uint64_t hash, double W, Refused* why);
};

// Checks that the model is a safe correction over the field of size W: a distortion below 5 %
// of the field, no folds. Returns code kNone when it is; otherwise the check that failed, with
// the largest distortion (mm) or the slope found.
Refused CheckModel(const FieldModel& m, double W);

}  // namespace galvofit
