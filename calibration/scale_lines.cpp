/*
 * Pads a stack's line arrays to a given count through one helper, which hands each new entry's
 * index to a fill function.
 */
#include "calibration/scale_lines.h"

#include <cstddef>
#include <vector>

namespace orv {

namespace {

template <typename Fill>
void ExtendTo(std::vector<double>& v, size_t count, Fill fill) {
  while (v.size() < count) v.push_back(fill(v.size()));
}

}  // namespace

void ExtendScaleLines(tagStack& stack, int lines) {
  // A negative count becomes 0; cast directly, it would turn into a huge size.
  const size_t count = lines > 0 ? static_cast<size_t>(lines) : 0;
  ExtendTo(stack.XT, count, [](size_t) { return 0.0; });
  // XT must be extended first, as XA copies from it: with XT {-50}, XA empty and 3 lines, both end
  // as {-50, 0, 0}.
  ExtendTo(stack.XA, count, [&](size_t j) { return j < stack.XT.size() ? stack.XT[j] : 0.0; });
  ExtendTo(stack.XR, count, [](size_t) { return 1.0; });
  ExtendTo(stack.YT, count, [](size_t) { return 0.0; });
  ExtendTo(stack.YA, count, [&](size_t j) { return j < stack.YT.size() ? stack.YT[j] : 0.0; });
  ExtendTo(stack.YR, count, [](size_t) { return 1.0; });
}

}  // namespace orv
