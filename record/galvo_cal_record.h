// The calibration record of one scan head: field and verification sizes, fit settings, seven
// stacks of nominal/measured point pairs with their correction parameters, and scale lines.
// The record is handed by address to the correction engine and lives inside the host's card
// record, so its layout is an interface: record_layout_test.cpp, compiled in every build, holds
// the offsets and sizes on 32-bit (the documented ones) and on 64-bit (as measured there, the same
// on Linux and Windows), so that a field or a grid size added by mistake fails the build.
//
// Plain value types: copies are deep, and each is the member-wise copy the compiler writes, so a
// field added is copied without a line of ours; one object is used by one thread at a time.
// Header-only, so that the engine library can use it without linking the calibration code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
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

#if __cplusplus >= 202002L  // every field compared (integrators may build with C++17)
  bool operator==(const tagCalPoint&) const = default;
#endif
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

// A stack's fields with their defaults (tagStack below adds the assignment's one rule).
struct tagStackData {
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

#if __cplusplus >= 202002L  // every field compared (integrators may build with C++17)
  bool operator==(const tagStackData&) const = default;
#endif
};

struct tagStack : tagStackData {
  tagStack() = default;
  tagStack(const tagStack&) = default;
  // Copies every field; the six scale-line arrays only when the source has scale-line data
  // (a non-empty XT), else the destination keeps its own. Moves take the same road.
  tagStack& operator=(const tagStack& other) {
    if (this == &other) return *this;
    if (!other.XT.empty()) {
      tagStackData::operator=(other);
      return *this;
    }
    std::vector<double>* const own[] = {&XT, &YT, &XA, &YA, &XR, &YR};
    std::vector<double> kept[std::size(own)];
    for (size_t i = 0; i < std::size(own); ++i) kept[i] = std::move(*own[i]);
    tagStackData::operator=(other);
    for (size_t i = 0; i < std::size(own); ++i) *own[i] = std::move(kept[i]);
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
  // Member-wise in declared order: each stack follows the stack assignment's scale-line rule, the
  // record's own scale-line arrays are always copied. Moves take the same road.
  GalvoCalRecord& operator=(const GalvoCalRecord&) = default;
#if __cplusplus >= 202002L  // every field compared (integrators may build with C++17)
  bool operator==(const GalvoCalRecord&) const = default;
#endif
};
