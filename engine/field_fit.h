// Fits a FieldModel to point pairs: nominal (commanded) positions and where the marks landed.
// A robust low-order polynomial carries the smooth distortion; when the nominal points form a
// complete uniform grid, a smoothing spline on that grid takes up what is left. Unless given, the
// smoothing and the polynomial's degree are chosen together from the data: by generalised
// cross-validation, or by an unbiased risk estimate when the measuring noise is known. Points far
// off their neighbours are flagged as outliers and do not pull the fit.
//
// Pure functions of their input (the same data give bit-identical models); thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/field_model.h"

namespace galvofit {

// A 1-D constraint along an axis: on the X axis (axis 0) a mark commanded at (nominal, 0) landed
// at x = measured; on the Y axis (axis 1) one commanded at (0, nominal) landed at y = measured.
struct AxisLine {
  int axis = 0;
  double nominal = 0.0;
  double measured = 0.0;
};

// Why data or a fitted field give no correction; the values are those of GalvoFitRefusal
// (galvofit.h), which says what each one's figure is.
enum class Refusal : int32_t {
  kNone = 0,
  kTooFewPoints = 1,
  kNonFinite = 2,
  kDegenerate = 3,
  kNotSmooth = 4,
  kTooManyOutliers = 5,
  kDistortion = 6,
  kFold = 7,
  kInversion = 8,
  kFieldSize = 9,
  kCapacity = 10,
};

struct Refused {
  Refusal code = Refusal::kNone;
  double value = 0.0;  // the figure the check found
  std::string text;    // what went wrong, in English, with the figure
};

struct FitData {
  std::vector<Vec2> nominal;
  std::vector<Vec2> measured;
  std::vector<AxisLine> lines;
};

// How the smoothing of a fit was chosen (the values of GalvoFitCriterion, galvofit.h).
enum class Criterion : int32_t {
  kNone = 0,          // no spline part (3 x 3, or points off a uniform grid)
  kGcv = 1,           // generalised cross-validation of the combined fit
  kGcvBound = 2,      // GCV wanted more smoothing than a coarse grid may take: the bound
  kUnbiasedRisk = 3,  // unbiased risk estimate with the known measuring noise
  kGiven = 4,         // given by the caller (the smoothing stored with the points)
};

// The spline's roughness penalty, as a correction file records it with its smoothing (k9):
// kOpenPenalty, the differences on the measured grid alone (every file before the code existed
// holds 0 there), or kPaddedPenalty, the order-4 differences continued past the area over 8 ghost
// nodes on every side (grid_penalty.h), 100 * order + ghosts.
inline constexpr int kOpenPenalty = 0;
inline constexpr int kPaddedPenalty = 408;
bool KnownPenalty(int code);

struct FitOptions {
  double lambda = -1.0;  // the spline smoothing; < 0: choose from the data
  int degree = 0;        // of the polynomial part; 0 (or one the layout cannot take): choose
  double noise = 0.0;    // mm, measuring noise per axis of the values; > 0: unbiased risk
  // The penalty lambda belongs to; < 0: the engine's choice for the grid (PenaltyForGrid).
  int penalty = -1;
  // A lower degree that scores as well is taken under a stiff smoothing (field_fit.cpp); false:
  // the higher degree keeps its margin everywhere, as the engine chose before (for comparisons).
  bool stiff_rule = true;
};

// The penalty the engine chooses for an n x n grid: continued past the area from 17 x 17 up,
// where the border's nodes otherwise rest on nearly unpenalised one-sided modes; the open one on
// coarser grids, whose second-order penalty and smoothing bound keep the lens ripple.
int PenaltyForGrid(int n);

struct FitResult {
  bool ok = false;
  Refused why;  // when !ok
  FieldModel model;
  std::vector<Vec2> expected;  // model.Forward(nominal[i])
  std::vector<char> outlier;
  int outliers = 0;
  double lambda = -1.0;         // the spline smoothing used; -1 without a spline part
  int degree = 0;               // of the polynomial part
  Criterion criterion = Criterion::kNone;
  double noise = 0.0;           // mm, the noise the unbiased risk assumed; 0 for the others
  int grid = 0;                 // points per side of the grid the spline sits on; 0: no spline part
  int penalty = kOpenPenalty;   // the spline's penalty (meaningful with a spline part)
  double rms = 0.0, max = 0.0;  // residuals of the points that are not outliers, mm
};

// A figure for a message: three significant digits.
std::string Figure(double v);

FitResult FitField(const FitData& data, const FitOptions& options);

}  // namespace galvofit
