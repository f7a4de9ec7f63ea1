// What a correction is made from: the stack's point pairs (to 1 nm, as a correction file keeps
// them), its axis lines, the smoothing and the number of measuring rounds averaged into it. Its
// text form is kept in the record's EngineText, so every copy of a record carries the correction
// it marks through, and the prepared-correction registry is keyed by that text.
//
// Plain values and pure functions; thread-safe.
#pragma once

#include <cstdint>
#include <string>

#include "engine/field_fit.h"
#include "record/galvo_cal_record.h"

namespace galvofit {

// Marker in k[0] of a stack this engine fitted; k[1] smoothing, k[2] polynomial degree, k[3]
// point count, k[4] and k[5] the points' checksum (two 6-digit halves), k[6] measuring rounds,
// k[7] residual RMS in um, k[8] outliers, k[9] the penalty the smoothing belongs to (0, what
// files before the code hold, is the open grid's).
inline constexpr double kFitMarker = 5.0;
inline constexpr int kMaxRoundWeight = 4;

struct Source {
  bool linear = true;  // no correction: the plain linear mapping
  int slot = 0;
  FitData data;
  double lambda = -1.0;  // < 0: choose from the data
  int degree = 0;        // of the polynomial part; 0: choose from the data
  int penalty = kOpenPenalty;  // the spline penalty lambda belongs to (field_fit.h)
  int rounds = 1;
  // The stack's coefficients hold this engine's fit of exactly these points (what getCalibCoefs
  // stored); not part of the text form.
  bool recorded = false;
};

// Rounds to the 6 decimals a correction file keeps.
double RoundToFile(double v);
// The value a real field has after "%e" of its float and reading back.
double RoundTripReal(double v);

uint64_t PointsChecksum(const FitData& data);  // below 10^12

// The source of the stack in use of a record (a host-filled record, or the file's content).
// Uses the stack's stored smoothing and degree when its checksum matches the points. Returns false when the
// stack cannot be fitted (no such slot, fewer than its n x n points).
bool SourceFromStack(const GalvoCalRecord& record, int slot, Source* out);

// Whether SourceFromStack would find the stack's stored fit record valid for its points (its
// recorded flag), without copying the points.
bool StackHoldsRecordedFit(const GalvoCalRecord& record, int slot);

std::wstring SerializeSource(const Source& s);
bool ParseSource(const std::wstring& text, Source* out);

uint64_t HashText(const std::wstring& text);

}  // namespace galvofit
