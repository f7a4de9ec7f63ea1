// The realistic effects the vision library adds to the simulated camera's pictures
// (sim/realism.h names them): the sheet's texture (paper fibres and formation, or brushed
// metal), dust specks, hairs and a smudge, the uneven light (a gradient and 30 % vignetting at
// the corners), and the frame's JPEG compression. The camera itself draws the marks' effects,
// the defocus and the matte board (sim/camera.h).
//
// The sheet and the light make one gain per pixel, drawn once from the seed in the full
// picture's proportions, so the live view at a fifth of the size shows the same specks in the
// same places. Immutable after construction; any thread.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>

#include "sim/camera.h"

namespace orv::vision {

class PictureEffects {
 public:
  // Pictures of width x height; effects a set of sim/realism.h (those not named here are
  // ignored).
  PictureEffects(unsigned effects, uint64_t seed, int width, int height);

  // Whether Apply or Compress change anything.
  bool Any() const { return !gain_.empty() || jpeg_; }
  // The sheet and the light, on a rendered picture before the sensor's noise.
  void Apply(orv::sim::GrayImage* image) const;
  // The compression, on the picture as the sensor gave it.
  void Compress(orv::sim::GrayImage* image) const;

 private:
  cv::Mat gain_;  // CV_32F, the picture's size; empty: none
  bool jpeg_ = false;
};

}  // namespace orv::vision
