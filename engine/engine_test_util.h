// Shared steps of the engine's end-to-end tests: mark a stack's grid on the simulated head through
// a record's current correction, measure it, and measure how well a correction lands its marks.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "engine/field_fit.h"
#include "record/galvo_cal_record.h"
#include "sim/measuring.h"
#include "sim/scan_head.h"

namespace galvofit::test {

struct Errors {
  double rms = 0.0;  // um
  double max = 0.0;  // um
};

// One operator: the head, the mark jitter and the measuring device, all seeded.
struct Bench {
  explicit Bench(uint64_t head_seed = orv::sim::ScanHead::kDefaultToolSeed, double field = 100.0)
      : head(field, head_seed), jitter(head_seed * 7919 + 1), meter(head_seed * 104729 + 3) {}
  orv::sim::ScanHead head;
  std::mt19937_64 jitter;
  orv::sim::MeasuringDevice meter;
};

// Marks the n x n grid over the area (as the verification dialog's reset builds it) through the
// record's correction (CalibPoint), measures the marks and stores them as the stack in use.
void MeasureStack(GalvoCalRecord* rec, Bench* bench, int n, double area);

// Error of targets on a k x k grid over [-extent/2, extent/2]^2 marked through the record.
Errors Evaluate(GalvoCalRecord* rec, const orv::sim::ScanHead& head, double extent, int k = 41);
Errors Uncorrected(const orv::sim::ScanHead& head, double extent, int k = 41);
// Largest excess, in um, of the corrected error over the larger of the uncorrected error and
// floor_um, over the whole field. A correction cannot beat its own accuracy where the head
// happens to be right, so floor_um is the round's largest error inside the area.
double WorstExcess(GalvoCalRecord* rec, const orv::sim::ScanHead& head, double floor_um,
                   int k = 41);

// RMS (um) of the fitted forward field against the true head over a 41 x 41 grid of the area:
// how far a mark lands from where the model says it lands; a correction through it is off by this.
double TrueError(const FieldModel& m, const orv::sim::ScanHead& head, double area);

// The engine's own fit at the smoothing and degree that minimise the true error.
struct Best {
  double error = HUGE_VAL;  // um
  double lambda = 0;
  int degree = 0;
};

// The hindsight best over every degree the grid of d may take, searched from the chosen fit's
// smoothing.
Best HindsightBest(const FitData& d, const orv::sim::ScanHead& head, double area,
                   const FitResult& chosen);

// Writes the record as a correction file with the writer's keys and formats.
void WriteCorrectionFile(const GalvoCalRecord& rec, const std::wstring& path);

}  // namespace galvofit::test
