/*
 * Finds the least crowded place for a box on a picture. Drawn points, lines and boxes add to a
 * grid of cell counts, Crowd sums the cells under a box, and Best compares the candidates that
 * CandidatePlaces lists in order of preference. Whatever is to be avoided must be counted before
 * Best is called.
 */
#include "simhost/clear_place.h"

#include <algorithm>
#include <cmath>

namespace orv::host {

// The extra cell covers a partial one at the edge: a width of 10 gives 3 columns. count_ is sized
// from columns_ and rows_, so they must stay declared before it.
ClearPlace::ClearPlace(int width, int height)
    : columns_(std::max(1, width / kCell + 1)),
      rows_(std::max(1, height / kCell + 1)),
      count_(static_cast<size_t>(columns_) * rows_, 0) {}

void ClearPlace::Point(double x, double y) {
  // Tested before the cast, which would truncate -0.5 / 4 to 0 and count the point in the first
  // cell.
  if (!(x >= 0 && y >= 0)) return;  // NaN too
  const int cx = static_cast<int>(x / kCell), cy = static_cast<int>(y / kCell);
  if (cx >= columns_ || cy >= rows_) return;
  ++count_[static_cast<size_t>(cy) * columns_ + cx];
}

void ClearPlace::Line(double x0, double y0, double x1, double y1) {
  const double length = std::hypot(x1 - x0, y1 - y0);
  if (!std::isfinite(length)) return;
  // A line reaching far off the picture (a stray point) is sampled more coarsely, not for long.
  const int steps = std::min(static_cast<int>(length / 2), 4 * (columns_ + rows_) * kCell);
  for (int i = 0; i <= steps; ++i) {
    // A line shorter than 2 pixels has no steps and counts its start alone, without dividing by 0.
    // One of 9 pixels has 4 steps, hence 5 points.
    const double t = steps == 0 ? 0.0 : static_cast<double>(i) / steps;
    Point(x0 + t * (x1 - x0), y0 + t * (y1 - y0));
  }
}

void ClearPlace::Box(const PixelBox& box) {
  const int cx0 = std::max(0, static_cast<int>(box.left / kCell));
  const int cy0 = std::max(0, static_cast<int>(box.top / kCell));
  const int cx1 = std::min(columns_ - 1, static_cast<int>((box.left + box.width) / kCell));
  const int cy1 = std::min(rows_ - 1, static_cast<int>((box.top + box.height) / kCell));
  for (int y = cy0; y <= cy1; ++y) {
    // Adds to the count, so overlapping boxes weigh more than one.
    for (int x = cx0; x <= cx1; ++x) count_[static_cast<size_t>(y) * columns_ + x] += kFull;
  }
}

int ClearPlace::Crowd(const PixelBox& box) const {
  int n = 0;
  const int cx0 = std::max(0, static_cast<int>(box.left / kCell) - 1);
  const int cy0 = std::max(0, static_cast<int>(box.top / kCell) - 1);
  const int cx1 = std::min(columns_ - 1, static_cast<int>((box.left + box.width) / kCell) + 1);
  const int cy1 = std::min(rows_ - 1, static_cast<int>((box.top + box.height) / kCell) + 1);
  for (int y = cy0; y <= cy1; ++y) {
    for (int x = cx0; x <= cx1; ++x) n += count_[static_cast<size_t>(y) * columns_ + x];
  }
  return n;
}

PixelBox ClearPlace::Best(const std::vector<PixelBox>& candidates) const {
  PixelBox best = candidates.front();
  int fewest = Crowd(best);
  for (const PixelBox& c : candidates) {
    // Counts are not negative, so nothing later can beat 0; the strict comparison below keeps the
    // earlier of equals.
    if (fewest == 0) break;
    const int n = Crowd(c);
    if (n < fewest) best = c, fewest = n;
  }
  return best;
}

std::vector<PixelBox> CandidatePlaces(const PixelBox& frame, double w, double h, double inset,
                                      bool from_right) {
  // These bound the box's top left corner, not its far edges: a frame 100 wide from 0, with inset
  // 4 and w 20, gives left 4 and right 76, hence 10 places per row.
  const double left = frame.left + inset, top = frame.top + inset;
  const double right = frame.left + frame.width - inset - w;
  const double bottom = frame.top + frame.height - inset - h;
  std::vector<PixelBox> places;
  auto row = [&](double y) {
    // The tolerance keeps the last place when rounding puts it just short of the edge.
    for (double k = 0; right - k * 8 >= left - 1e-9; ++k)
      places.push_back({from_right ? right - k * 8 : left + k * 8, y, w, h});
  };
  auto column = [&](double x) {
    for (double y = bottom; y >= top - 1e-9; y -= 8) places.push_back({x, y, w, h});
  };
  row(bottom);
  row(top);
  // The columns list the corners again, which does no harm as Best ignores ties.
  column(from_right ? right : left);
  column(from_right ? left : right);
  for (double y = bottom - 8; y > top + 1e-9; y -= 8) {
    for (double k = 1; right - k * 8 > left + 1e-9; ++k)
      places.push_back({from_right ? right - k * 8 : left + k * 8, y, w, h});
  }
  // Reached when the box fits neither across nor down; Best still needs one candidate.
  if (places.empty()) places.push_back({from_right ? right : left, bottom, w, h});
  return places;
}

}  // namespace orv::host
