// Where a box (a legend, a scale bar) goes on a picture so that it covers as little as possible
// of what is drawn: the picture's pixels are counted in cells of 4, each cell holding how many
// drawn points and line pieces fall in it; of a list of candidate places the one whose cells hold
// the least wins, the first of equals. One object per picture, used by the thread drawing it.
#pragma once

#include <vector>

namespace orv::host {

// A box in pixels: left, top, width, height.
struct PixelBox {
  double left = 0, top = 0, width = 0, height = 0;
};

class ClearPlace {
 public:
  ClearPlace(int width, int height);

  // Something drawn: a point, a line (counted every 2 pixels along it), a box already placed
  // (counted as full in each of its cells, so that nothing later goes over it if it can help).
  void Point(double x, double y);
  void Line(double x0, double y0, double x1, double y1);
  void Box(const PixelBox& box);

  // How much of what is drawn lies under box, with a margin of one cell around it.
  int Crowd(const PixelBox& box) const;
  // The candidate of least crowd; candidates must not be empty.
  PixelBox Best(const std::vector<PixelBox>& candidates) const;

 private:
  static constexpr int kCell = 4;
  static constexpr int kFull = 1000;  // a placed box's weight per cell
  int columns_, rows_;
  std::vector<int> count_;
};

// The places of a box of w x h inside frame, inset from its edges, every 8 pixels, in the order
// they are tried: along the bottom, then the top, each from the right end when from_right (else
// from the left), up the side it started from and up the other side; then, for a frame whose
// edges are all taken, every place inside, row by row from the bottom. The first is the bottom
// corner it starts from.
std::vector<PixelBox> CandidatePlaces(const PixelBox& frame, double w, double h, double inset,
                                      bool from_right);

}  // namespace orv::host
