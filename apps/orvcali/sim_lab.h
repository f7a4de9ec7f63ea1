// The simulated bench the sim and demo commands work on: the scan head of sim/, marking at a
// galvo command, and the measuring device reading the marks back. Every random draw comes from
// the seed, so the same seed gives the same run. One thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "hostapi/mark_mgr.h"
#include "record/galvo_cal_record.h"

namespace orvcali {

struct FieldPoint {
  double x = 0.0, y = 0.0;  // mm, field centre (0, 0), Y upwards
};

class SimLab {
 public:
  // noise_mm < 0: the device's own noise.
  SimLab(double field_size, uint64_t seed, double noise_mm = -1.0);
  ~SimLab();

  // Marks at the field point as card would: through its loaded correction (CalibPointClamped),
  // then the head; returns where the mark landed.
  FieldPoint MarkThrough(tagLmcPar& card, FieldPoint nominal);
  // The same without the mark's jitter: where the head puts the beam.
  FieldPoint LandThrough(tagLmcPar& card, FieldPoint nominal) const;
  // Burns a polyline as card's marking run does: its vertices through the loaded correction, the
  // beam straight in galvo units between them (sim/beam_path.h, as the marking manager burns
  // it); where each point of the line landed, with the marks' jitter.
  std::vector<FieldPoint> Burn(tagLmcPar& card, const std::vector<tagPOINTF>& line);
  // Where the centre of a cross marked at nominal lands (without the jitter): the middle of its
  // two centre lines of half length half, each drawn straight in galvo units as Burn draws it.
  // Through a correction a line's middle is not the corrected middle point (LandThrough).
  FieldPoint LandCrossThrough(tagLmcPar& card, FieldPoint nominal, float half) const;
  // The position the measuring device reads for a mark that landed at p.
  FieldPoint Measure(FieldPoint landed);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  double field_;
};

// Errors of a dense grid marked through a card's correction: distance of each landed mark from
// its nominal position, inside the area and over the whole field.
struct ErrorStats {
  double area_rms_um = 0, area_max_um = 0;
  double field_rms_um = 0, field_max_um = 0;
  int area_points = 0, field_points = 0;
};
// One target of the grid and where its mark landed, rows from the top.
struct LandedPoint {
  FieldPoint nominal, landed;
};
// Marks the grid x grid targets over the whole field; every target's landing goes to *points
// when given.
ErrorStats VerifyGrid(SimLab& lab, tagLmcPar& card, int grid, double area, double field,
                      std::vector<LandedPoint>* points = nullptr);
// The errors of landed points, inside the area (a square of that size about the centre) and over
// them all.
ErrorStats StatsOf(const std::vector<LandedPoint>& points, double area);

// The card with no correction file, or marking through the correction file at path (read and
// prepared with the engine). False when the file cannot be read or the engine refuses it.
bool CardThrough(const std::wstring* path, double field, tagLmcPar* card);

}  // namespace orvcali
