// The integrators' door to a correction file: opens it read-only and returns a record ready for
// CCalAlg::CalibPoint (and CUtil::CalibPoint), prepared by the engine exactly as a card is before
// marking, so that a program maps a point as `orvcali map` does. The file is never written: not
// when it is read, not when the store goes away. docs/integrator-guide.md shows the use.
//
// The field size W of the mapping (mm, the record's WorkSize) is not in the correction layout a
// card reads; the card gives it. Two forms, named for where W comes from:
//   OpenCorFileWithItsFieldSize: from the file's own "WorkSize" key (which this module writes);
//   OpenCorFileWithFieldSize:    from the caller (the card's field size).
// Both return false with *error (one English line) when the file cannot be read, is no usable
// correction file, names no field size (first form only), or the engine cannot use it; *rec is
// then left as it was. Any thread; the engine is loaded on first use.
#pragma once

#include <string>

#include "calibration/calibration_api.h"
#include "record/galvo_cal_record.h"

namespace orv {

// What stopped an open, for a caller that reports it as a code (the C interface, orvcali_c.h).
enum class CorOpenFault {
  kNone,
  kUnreadable,     // the file's verdict (cor_verdict.h): missing, a folder, not readable
  kNotCorFile,     // the verdict: no correction file
  kDamaged,        // the verdict: a correction file that lost part of itself
  kNoFieldSize,    // OpenCorFileWithItsFieldSize on a file without "WorkSize"
  kBadFieldSize,   // the field size is no positive number of mm
  kNoEngine,       // the correction engine cannot be loaded
  kEngineRefused,  // the engine cannot use the file
};

// path: a full path, or one relative to the working folder.
ORV_CALIBRATION_API bool OpenCorFileWithItsFieldSize(const std::wstring& path, GalvoCalRecord* rec,
                                                     std::string* error);
ORV_CALIBRATION_API bool OpenCorFileWithFieldSize(const std::wstring& path, double field_mm,
                                                  GalvoCalRecord* rec, std::string* error);
// Either form (field_mm nullptr: the file's own), with *fault saying what stopped it.
ORV_CALIBRATION_API bool OpenCorFile(const std::wstring& path, const double* field_mm,
                                     GalvoCalRecord* rec, std::string* error, CorOpenFault* fault);

}  // namespace orv
