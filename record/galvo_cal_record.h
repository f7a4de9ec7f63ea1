// The calibration record of one scan head: field and verification sizes, fit settings, seven
// stacks of nominal/measured point pairs with their correction parameters, and scale lines.
// The record is handed by address to the correction engine and lives inside the host's card
// record, so its field order and types are an interface: on a 32-bit build the offsets are the
// documented ones (checked by record_layout_test); on 64-bit only order and types are the same.
//
// Plain value types: copies are deep; one object is used by one thread at a time. Header-only, so
// that the engine library can use it without linking the calibration code.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

struct tagPOINTF {
  float x = 0.0f;
  float y = 0.0f;
};

struct tagCalPoint {
  double xNominal = 0.0;
  double yNominal = 0.0;
  double xMeasured = 0.0;
  double yMeasured = 0.0;
};

// The one list of grid sizes: points per side of stack slot i, in the order of the point-count
// combo box's items (the template's "3X3|5x5|...|25x25"). Everything that names the grid sizes
// (the combo's index rule, the tool's --points, the engine's limits) takes them from here.
inline constexpr int32_t kOrders[] = {3, 5, 9, 17, 33, 65, 25};
inline constexpr int kStackCount = static_cast<int>(std::size(kOrders));
// The largest points per side, 65.
inline constexpr int32_t kMaxOrder = [] {
  int32_t most = 0;
  for (int32_t n : kOrders) most = n > most ? n : most;
  return most;
}();

// Points per side of stack slot i; 3 for any other slot.
inline int32_t OrderOfSlot(int32_t slot) {
  return (slot >= 0 && slot < kStackCount) ? kOrders[slot] : 3;
}

// The slot whose points per side are order (3 -> 0, 5 -> 1, ..., 25 -> 6); -1 for any other.
inline int SlotOfOrder(int order) {
  for (int slot = 0; slot < kStackCount; ++slot)
    if (OrderOfSlot(slot) == order) return slot;
  return -1;
}
inline constexpr double kHalfPi = 1.5707963267948966;
// The most scale lines a stack 0 is read with (more than any scan head is measured with): the
// correction file readers keep no more, so that a "LineCount" cannot exhaust memory.
inline constexpr int32_t kMaxLineCount = 10000;

struct tagStack {
  int32_t order = 3;
  int32_t grid = 0;
  std::vector<tagCalPoint> Points;
  alignas(8) double AxisXL = 50.0;
  double AxisXR = 50.0;
  double AxisYT = 50.0;
  double AxisYB = 50.0;
  double OX = 0.0;
  double OY = 0.0;
  double SXL = 1.0;
  double SXR = 1.0;
  double SXAux = 1.0;
  double SYT = 1.0;
  double SYB = 1.0;
  double SYAux = 1.0;
  double TXL = 0.0;
  double TXR = 0.0;
  double TYT = 0.0;
  double TYB = 0.0;
  double PLX = 0.0;
  double PLY = 0.0;
  double Y2XAngle = kHalfPi;
  double k[20] = {};
  double s[8] = {};
  int32_t LineCount = 21;
  std::vector<double> XT;
  std::vector<double> YT;
  std::vector<double> XA;
  std::vector<double> YA;
  std::vector<double> XR;
  std::vector<double> YR;

  tagStack() = default;
  tagStack(const tagStack&) = default;
  // Copies every field; the six scale-line arrays only when the source has scale-line data
  // (a non-empty XT), else the destination keeps its own.
  tagStack& operator=(const tagStack& other) {
    if (this == &other) return *this;
    order = other.order;
    grid = other.grid;
    Points = other.Points;
    AxisXL = other.AxisXL;
    AxisXR = other.AxisXR;
    AxisYT = other.AxisYT;
    AxisYB = other.AxisYB;
    OX = other.OX;
    OY = other.OY;
    SXL = other.SXL;
    SXR = other.SXR;
    SXAux = other.SXAux;
    SYT = other.SYT;
    SYB = other.SYB;
    SYAux = other.SYAux;
    TXL = other.TXL;
    TXR = other.TXR;
    TYT = other.TYT;
    TYB = other.TYB;
    PLX = other.PLX;
    PLY = other.PLY;
    Y2XAngle = other.Y2XAngle;
    for (int i = 0; i < 20; ++i) k[i] = other.k[i];
    for (int i = 0; i < 8; ++i) s[i] = other.s[i];
    LineCount = other.LineCount;
    if (!other.XT.empty()) {
      XT = other.XT;
      YT = other.YT;
      XA = other.XA;
      YA = other.YA;
      XR = other.XR;
      YR = other.YR;
    }
    return *this;
  }
};

struct GalvoCalRecord {
  int32_t caltype = 2;
  int32_t nStack = 0;
  double WorkSize = 100.0;
  double ValSize = 80.0;
  double EngineParam = 35.0;
  double TagSize = 4.0;
  int32_t EngineInts[3] = {0, 0, 0};
  int32_t order = 3;
  double EngineReals[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
  double Adjust[8] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 100.0, 100.0};
  bool bRestoreAdjust = false;
  std::wstring EngineText;
  alignas(8) double AdjustSaved[8] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 100.0, 100.0};
  int32_t EngineInt = 0;
  int32_t LineCount = 21;
  std::vector<double> XT;
  std::vector<double> YT;
  std::vector<double> XA;
  std::vector<double> YA;
  std::vector<double> XR;
  std::vector<double> YR;
  tagStack Stacks[kStackCount];

  GalvoCalRecord() = default;
  GalvoCalRecord(const GalvoCalRecord&) = default;
  // Deep copy in declared order; each stack follows the stack assignment's scale-line rule, the
  // record's own scale-line arrays are always copied.
  GalvoCalRecord& operator=(const GalvoCalRecord& other) {
    if (this == &other) return *this;
    caltype = other.caltype;
    nStack = other.nStack;
    WorkSize = other.WorkSize;
    ValSize = other.ValSize;
    EngineParam = other.EngineParam;
    TagSize = other.TagSize;
    for (int i = 0; i < 3; ++i) EngineInts[i] = other.EngineInts[i];
    order = other.order;
    for (int i = 0; i < 5; ++i) EngineReals[i] = other.EngineReals[i];
    for (int i = 0; i < 8; ++i) Adjust[i] = other.Adjust[i];
    bRestoreAdjust = other.bRestoreAdjust;
    EngineText = other.EngineText;
    for (int i = 0; i < 8; ++i) AdjustSaved[i] = other.AdjustSaved[i];
    EngineInt = other.EngineInt;
    LineCount = other.LineCount;
    XT = other.XT;
    YT = other.YT;
    XA = other.XA;
    YA = other.YA;
    XR = other.XR;
    YR = other.YR;
    for (int i = 0; i < kStackCount; ++i) Stacks[i] = other.Stacks[i];
    return *this;
  }
};
