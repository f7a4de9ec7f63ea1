// Process-wide registry of prepared corrections. A prepared correction is the fitted model of a
// source (see source.h) evaluated once into an immutable lookup table over the whole field, so
// that mapping a point costs one bilinear interpolation. Entries are keyed by the source text and
// the field size and are never freed (a record may hold a handle at any time); handles are
// stored in the record's EngineInt (slot) and EngineInts[0..1] (key).
//
// Prepare and ModelOf lock; Table is lock-free. All may be called from any thread.
#pragma once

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
  double field = 0.0;       // W
  double to_index = 0.0;    // (kSize - 1) / W
  double to_galvo = 0.0;    // 65535 / W
  std::vector<float> offset;  // interleaved x, y, row-major by y

  void Map(double x, double y, double* out) const;
};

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
  // The table of a handle, or null.
  const Table* Get(int handle) const;

 private:
  Registry() = default;
};

// Checks that the model is a safe correction over the field of size W: bounded, smooth and
// invertible everywhere. Returns an empty text when it is.
std::string CheckModel(const FieldModel& m, double W);

}  // namespace galvofit
