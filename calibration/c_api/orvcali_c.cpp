// The C interface's version, last error, and mapping entries: each a thin shell around the
// integrators' door (calibration/cor_open.h) and the card's mapping (CalibPointClamped), with
// its arguments checked and every exception kept inside.
#include "calibration/c_api/orvcali_c.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>

#include "calibration/c_api/arguments.h"
#include "calibration/c_api/handles.h"
#include "calibration/c_api/last_error.h"
#include "calibration/cor_open.h"
#include "calibration/util.h"
#include "platform/paths.h"

using orvcali_c::Guarded;
using orvcali_c::SetLastError;
using orvcali_c::Succeed;

namespace {

// Several faults share a code, so the text from OpenCorFile is what tells them apart: a bad field
// size in the file counts as damage, and both engine faults give ORVCALI_ERR_ENGINE.
int StatusOf(orv::CorOpenFault fault) {
  switch (fault) {
    case orv::CorOpenFault::kNone: return ORVCALI_OK;
    case orv::CorOpenFault::kUnreadable: return ORVCALI_ERR_UNREADABLE;
    case orv::CorOpenFault::kNotCorFile: return ORVCALI_ERR_NOT_CORRECTION;
    case orv::CorOpenFault::kDamaged: return ORVCALI_ERR_DAMAGED;
    case orv::CorOpenFault::kNoFieldSize: return ORVCALI_ERR_NO_FIELD_SIZE;
    case orv::CorOpenFault::kBadFieldSize: return ORVCALI_ERR_DAMAGED;
    case orv::CorOpenFault::kNoEngine:
    case orv::CorOpenFault::kEngineRefused: return ORVCALI_ERR_ENGINE;
  }
  // Reached just for a value outside the cases above; the switch has no default.
  return ORVCALI_ERR_INTERNAL;
}

// field_mm: the caller's field size, or nullptr for the file's own.
int Open(const char* path, const double* field_mm, orvcali_correction** out) {
  // Checked before all else because the next line writes through out. From there on every failure,
  // an exception included, leaves the caller with a NULL handle.
  if (out == nullptr) return SetLastError(ORVCALI_ERR_ARGUMENT, "out is NULL");
  *out = nullptr;
  std::wstring wide;
  std::string error;
  if (!orvcali_c::PathArgument("path", path, &wide, &error)) {
    return SetLastError(ORVCALI_ERR_ARGUMENT, error);
  }
  // The bounds are 0.001 to 10000 mm, both included. A size from the file does not pass through
  // here; OpenCorFile judges that one and reports through fault.
  if (field_mm != nullptr && !orvcali_c::SizeArgument("field_mm", *field_mm, 1e-3, 1e4, &error)) {
    return SetLastError(ORVCALI_ERR_ARGUMENT, error);
  }
  auto correction = std::make_shared<orvcali_c::Correction>();
  tagLmcPar& card = correction->card;
  orv::CorOpenFault fault = orv::CorOpenFault::kNone;
  // Fills the record in place. On failure no handle has been given out yet, and the shared_ptr
  // frees the record on return.
  if (!orv::OpenCorFile(wide, field_mm, &card.CalPar, &error, &fault)) {
    return SetLastError(StatusOf(fault), error);
  }
  // As `orvcali map` holds it: a card that marks through this file with its field size.
  card.nUseCorFile = 1;
  card.strCorFile = orv::AbsolutePath(wide).c_str();
  // Taken from CalPar and not from field_mm, which is nullptr when the file's own size is used.
  card.dFieldSize = card.CalPar.WorkSize;
  *out = orvcali_c::AddCorrection(std::move(correction));
  return Succeed();
}

// Records the error itself and sets *status, which stays as it was on success, so a caller just
// returns status on nullptr. The returned share keeps the correction alive until the entry ends,
// even if another thread closes the handle meanwhile.
std::shared_ptr<orvcali_c::Correction> Find(const orvcali_correction* handle, int* status) {
  std::shared_ptr<orvcali_c::Correction> found = orvcali_c::FindCorrection(handle);
  if (found == nullptr) {
    *status = SetLastError(ORVCALI_ERR_HANDLE, handle == nullptr
                                                   ? "the correction handle is NULL"
                                                   : "no open correction has this handle "
                                                     "(closed, or never opened)");
  }
  return found;
}

// The correction of handle to map in unit; nullptr with *status when either is wrong.
std::shared_ptr<orvcali_c::Correction> FindToMap(const orvcali_correction* handle, int unit,
                                                 int* status) {
  std::shared_ptr<orvcali_c::Correction> found = Find(handle, status);
  // Looked at after the handle, so a call with both wrong reports the handle.
  if (found != nullptr && unit != ORVCALI_UNIT_GALVO && unit != ORVCALI_UNIT_MM) {
    *status = SetLastError(ORVCALI_ERR_ARGUMENT, "unit is neither ORVCALI_UNIT_GALVO nor "
                                                 "ORVCALI_UNIT_MM: ", std::to_string(unit));
    return nullptr;
  }
  return found;
}

// A coordinate the card's single-precision mapping can take; a larger one would reach the card
// as infinity and land at the field's centre.
bool Mappable(double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }
// Ends in a colon and a space because the offending pair follows it in both messages.
const char kMappable[] = "finite numbers within a point's range (at most 3.4e38 mm): ";

// The card's mapping of (x, y), in unit; the numbers `orvcali map` prints.
void MapOne(tagLmcPar& card, int unit, double x, double y, double* out_x, double* out_y) {
  tagPOINTF out{};
  // The mapping takes floats, so x and y are narrowed here; callers must have passed both through
  // Mappable first.
  orv::CalibPointClamped(card, {static_cast<float>(x), static_cast<float>(y)}, out);
  // With a field of 100 mm, 32768 gives 0 mm, 0 gives about -50.0008 and 65535 about 49.9992: the
  // centre is not midway between the ends, so the two limits differ slightly in size.
  if (unit == ORVCALI_UNIT_MM) {
    const double field = card.CalPar.WorkSize;
    *out_x = (out.x - 32768.0) * field / 65535.0;
    *out_y = (out.y - 32768.0) * field / 65535.0;
  } else {
    *out_x = out.x;
    *out_y = out.y;
  }
}

}  // namespace

extern "C" {

ORVCALI_C_API uint32_t ORVCALI_CALL orvcali_c_version(void) { return ORVCALI_C_VERSION; }

// This and the text entry skip Guarded and record nothing, so a caller can read the status and the
// text in either order without losing them.
ORVCALI_C_API int ORVCALI_CALL orvcali_last_error(void) { return orvcali_c::LastError(); }

ORVCALI_C_API const char* ORVCALI_CALL orvcali_last_error_text(void) {
  return orvcali_c::LastErrorText();
}

ORVCALI_C_API int ORVCALI_CALL orvcali_open(const char* path, orvcali_correction** out) {
  return Guarded([&] { return Open(path, nullptr, out); });
}

ORVCALI_C_API int ORVCALI_CALL orvcali_open_with_field(const char* path, double field_mm,
                                                       orvcali_correction** out) {
  // The address is never null, so a field_mm of 0 or NaN is refused by the range check and not
  // taken as a wish for the file's own size.
  return Guarded([&] { return Open(path, &field_mm, out); });
}

ORVCALI_C_API int ORVCALI_CALL orvcali_close(orvcali_correction* correction) {
  return Guarded([&] {
    // Has to come before the registry, which knows no number 0 and would report NULL as a handle
    // that is not open.
    if (correction == nullptr) return Succeed();
    // Drops the registry's share alone; a thread still mapping holds its own from Find, and the
    // last one to let go frees the record.
    if (!orvcali_c::RemoveCorrection(correction)) {
      return SetLastError(ORVCALI_ERR_HANDLE,
                          "no open correction has this handle (closed, or never opened)");
    }
    return Succeed();
  });
}

ORVCALI_C_API int ORVCALI_CALL orvcali_field_size(const orvcali_correction* correction,
                                                  double* field_mm) {
  return Guarded([&] {
    int status = ORVCALI_OK;
    const auto found = Find(correction, &status);
    // Find has already recorded the error for this thread, so the status is passed on as it is.
    if (found == nullptr) return status;
    if (field_mm == nullptr) return SetLastError(ORVCALI_ERR_ARGUMENT, "field_mm is NULL");
    *field_mm = found->card.CalPar.WorkSize;
    return Succeed();
  });
}

ORVCALI_C_API int ORVCALI_CALL orvcali_map_point(const orvcali_correction* correction, int unit,
                                                 double x_mm, double y_mm, double* out_x,
                                                 double* out_y) {
  return Guarded([&] {
    int status = ORVCALI_OK;
    const auto found = FindToMap(correction, unit, &status);
    if (found == nullptr) return status;
    if (out_x == nullptr || out_y == nullptr) {
      return SetLastError(ORVCALI_ERR_ARGUMENT, out_x == nullptr ? "out_x is NULL" : "out_y is NULL");
    }
    // Done before MapOne, so a refused point leaves *out_x and *out_y untouched.
    if (!Mappable(x_mm) || !Mappable(y_mm)) {
      return SetLastError(ORVCALI_ERR_ARGUMENT, std::string("the point is no pair of ") + kMappable,
                          orvcali_c::PairText(x_mm, y_mm));
    }
    MapOne(found->card, unit, x_mm, y_mm, out_x, out_y);
    return Succeed();
  });
}

ORVCALI_C_API int ORVCALI_CALL orvcali_map_points(const orvcali_correction* correction, int unit,
                                                  const double* xy, size_t count, double* out_xy) {
  return Guarded([&] {
    int status = ORVCALI_OK;
    const auto found = FindToMap(correction, unit, &status);
    if (found == nullptr) return status;
    // Comes after the handle and unit checks but before the pointer checks: an empty batch may
    // pass NULL arrays, yet still fails on a closed handle or an unknown unit.
    if (count == 0) return Succeed();
    if (xy == nullptr || out_xy == nullptr) {
      return SetLastError(ORVCALI_ERR_ARGUMENT, xy == nullptr ? "xy is NULL" : "out_xy is NULL");
    }
    // A pass of its own, because out_xy may be xy: mapping while checking would already have
    // overwritten the caller's first points when a later one is refused.
    for (size_t i = 0; i < count; ++i) {
      if (!Mappable(xy[2 * i]) || !Mappable(xy[2 * i + 1])) {
        return SetLastError(ORVCALI_ERR_ARGUMENT,
                            "point " + std::to_string(i) + " (from 0) is no pair of " +
                                kMappable,
                            orvcali_c::PairText(xy[2 * i], xy[2 * i + 1]));
      }
    }
    // MapOne gets its coordinates by value, so pair i is read before it is written and mapping in
    // place works. An out_xy that starts one pair after xy would overwrite pair 1 before it is
    // read.
    for (size_t i = 0; i < count; ++i) {
      MapOne(found->card, unit, xy[2 * i], xy[2 * i + 1], &out_xy[2 * i], &out_xy[2 * i + 1]);
    }
    return Succeed();
  });
}

}  // extern "C"
