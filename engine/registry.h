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
#include <memory>
#include <string>
#include <vector>

#include "engine/field_fit.h"
#include "engine/source.h"

namespace galvofit {

// Lookup table of the correction in galvo units: the offset from the linear mapping
// g = x * 65535 / W + 32768 at (kSize x kSize) nodes evenly spread over the field.
struct Table {
  static constexpr int kSize = 257;
  int32_t key_lo = 0, key_hi = 0;
  double field = 0.0;         // W
  double half = 0.0;          // W / 2
  double to_index = 0.0;      // (kSize - 1) / W
  double to_galvo = 0.0;      // 65535 / W
  std::vector<float> offset;  // interleaved x, y, row-major by y

  void Map(double x, double y, double* out) const {
    const double fx = std::clamp((x + half) * to_index, 0.0, kSize - 1.000001);
    const double fy = std::clamp((y + half) * to_index, 0.0, kSize - 1.000001);
    const int i = static_cast<int>(fx), j = static_cast<int>(fy);
    const double ax = fx - i, ay = fy - j;
    const float* p = &offset[(static_cast<size_t>(j) * kSize + i) * 2];
    const float* q = p + 2 * kSize;
    const double w00 = (1 - ax) * (1 - ay), w10 = ax * (1 - ay), w01 = (1 - ax) * ay;
    const double w11 = ax * ay;
    const double dx = w00 * p[0] + w10 * p[2] + w01 * q[0] + w11 * q[2];
    const double dy = w00 * p[1] + w10 * p[3] + w01 * q[1] + w11 * q[3];
    out[0] = std::clamp(x * to_galvo + 32768.0 + dx, 0.0, 65535.0);
    out[1] = std::clamp(y * to_galvo + 32768.0 + dy, 0.0, 65535.0);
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

  // The fit of a source text (cached). Null with *error when the text is no source or the data
  // cannot be fitted.
  std::shared_ptr<const Fitted> ModelOf(const std::wstring& text, std::string* error);
  // Prepares the source text for field size W; returns the handle (> 0), or 0 with *error when
  // the correction is not safe to use over the field.
  int Prepare(const std::wstring& text, double W, std::string* error);
  const Table* Get(int handle) const { return TableOf(handle); }

 private:
  Registry() = default;
  int Build(const std::wstring& text, uint64_t hash, double W, std::string* error);
};

// Checks that the model is a safe correction over the field of size W: bounded, smooth and
// invertible everywhere. Returns an empty text when it is.
std::string CheckModel(const FieldModel& m, double W);

}  // namespace galvofit
