// Fits a FieldModel to point pairs: nominal (commanded) positions and where the marks landed.
// A robust low-order polynomial carries the smooth distortion; when the nominal points form a
// complete uniform grid, a smoothing spline on that grid takes up what is left, its smoothing
// chosen by generalised cross-validation unless given. Points far off their neighbours are
// flagged as outliers and do not pull the fit.
//
// Pure functions of their input (the same data give bit-identical models); thread-safe.
#pragma once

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

struct FitData {
  std::vector<Vec2> nominal;
  std::vector<Vec2> measured;
  std::vector<AxisLine> lines;
};

struct FitResult {
  bool ok = false;
  std::string error;  // why not, when !ok
  FieldModel model;
  std::vector<Vec2> expected;  // model.Forward(nominal[i])
  std::vector<char> outlier;
  int outliers = 0;
  double lambda = -1.0;         // the spline smoothing used; -1 without a spline part
  int degree = 0;               // of the polynomial part
  int grid = 0;                 // points per side of the grid the spline sits on; 0: no spline part
  double rms = 0.0, max = 0.0;  // residuals of the points that are not outliers, mm
};

// lambda < 0: choose the smoothing from the data.
FitResult FitField(const FitData& data, double lambda);

}  // namespace galvofit
