// Calibration records with known content for the tests, the benchmarks and the sample files:
// stacks on the nominal grid of the verification area, measured with a smooth made-up
// distortion, with distinct parameters per slot. Header-only; plain functions.
#pragma once

#include <initializer_list>

#include "record/galvo_cal_record.h"

namespace orv_testing {

// Stack slot `slot` complete: order^2 points in row order, top row first.
inline tagStack SampleStack(int slot, double val_size) {
  tagStack s;
  const int n = OrderOfSlot(slot);
  s.order = n;
  s.grid = slot % 2;
  const double step = val_size / (n - 1);
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      tagCalPoint p;
      p.xNominal = -val_size / 2 + c * step;
      p.yNominal = val_size / 2 - r * step;
      p.xMeasured = p.xNominal * 1.0021 + 0.00031 * p.xNominal * p.yNominal / val_size + 0.0125;
      p.yMeasured = p.yNominal * 0.9987 - 0.00017 * p.xNominal * p.xNominal / val_size - 0.0081;
      s.Points.push_back(p);
    }
  }
  const double d = slot * 0.001;
  s.AxisXL = val_size / 2 + d;
  s.AxisXR = val_size / 2 - d;
  s.AxisYT = val_size / 2 + 2 * d;
  s.AxisYB = val_size / 2 - 2 * d;
  s.OX = 0.0125 + d;
  s.OY = -0.0081 - d;
  s.SXL = 1.0021 + d;
  s.SXR = 1.0019 - d;
  s.SYT = 0.9987 + d;
  s.SYB = 0.9989 - d;
  s.TXL = 0.00031;
  s.TXR = -0.00029;
  s.TYT = 0.00017;
  s.TYB = -0.00015;
  s.PLX = 0.1 + d;
  s.PLY = -0.1 - d;
  s.Y2XAngle = kHalfPi - 0.0008;
  for (int j = 0; j < 20; ++j) s.k[j] = 1.0 + 0.01 * j + d;
  for (int j = 0; j < 8; ++j) s.s[j] = 0.5 * j - d;
  if (slot == 0) {
    s.LineCount = 21;
    const double line_step = 100.0 / 20;
    for (int j = 0; j < 21; ++j) {
      const double t = j * line_step - 50.0;
      s.XT.push_back(t);
      s.YT.push_back(t);
      s.XA.push_back(t * 1.0011 + 0.002);
      s.YA.push_back(t * 0.9993 - 0.003);
      s.XR.push_back(1.0011);
      s.YR.push_back(0.9993);
    }
  }
  return s;
}

// A record of a 100 mm field with an 80 mm verification area and the given slots complete.
inline GalvoCalRecord SampleRecord(std::initializer_list<int> complete_slots) {
  GalvoCalRecord r;
  r.WorkSize = 100.0;
  r.ValSize = 80.0;
  r.TagSize = 4.0;
  r.caltype = 2;
  r.nStack = 1;
  for (int slot : complete_slots) {
    r.Stacks[slot] = SampleStack(slot, r.ValSize);
    r.order = OrderOfSlot(slot);
  }
  return r;
}

// All seven stacks complete: 6,343 points.
inline GalvoCalRecord FullRecord() {
  return SampleRecord({0, 1, 2, 3, 4, 5, 6});
}

}  // namespace orv_testing
