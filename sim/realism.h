// The effects that make the simulated camera's pictures look like photographs of marks burnt
// into a real sheet, each one a bit of a set so that it can be switched on alone or with others.
// The camera (sim/camera.h) draws the marks' own effects, the defocus and the matte board; the
// vision library adds those of the sheet, the light and the compression (vision/sim/picture_effects.h).
//
// A setting names a set: "0" (or nothing) for today's ideal pictures, "1" or "all" for every
// effect of a paper sheet, or effect names separated by commas ("width,rim,jpeg"). "metal"
// gives a brushed metal plate instead of the paper's fibres and is not part of "all".
//
// Plain functions and constants; any thread.
#pragma once

#include <string>
#include <vector>

namespace orv::sim {

enum Effect : unsigned {
  kEffectWidth = 1u << 0,    // the line's width varies along it by up to 30 %
  kEffectEdges = 1u << 1,    // ragged edges: each edge a random walk of a few micrometres
  kEffectRim = 1u << 2,      // a dark core with a lighter burnt rim
  kEffectGaps = 1u << 3,     // short gaps where the beam skipped
  kEffectTexture = 1u << 4,  // paper: fibres and the sheet's cloudy formation
  kEffectDust = 1u << 5,     // dust specks, hairs and a smudge
  kEffectLight = 1u << 6,    // uneven light: a gradient and 30 % vignetting at the corners
  kEffectDefocus = 1u << 7,  // blur that grows towards the picture's edges
  kEffectJpeg = 1u << 8,     // the frame JPEG-compressed at quality 70
  kEffectBoard = 1u << 9,    // a matte-printed board: softer squares, a black that is grey
  kEffectMetal = 1u << 10,   // brushed metal instead of paper fibres (not in "all")
};

constexpr unsigned kAllEffects = (kEffectBoard << 1) - 1;  // every effect but metal
constexpr unsigned kMarkEffects = kEffectWidth | kEffectEdges | kEffectRim | kEffectGaps;
constexpr int kJpegQuality = 70;

struct EffectInfo {
  const char* name;
  unsigned bit;
  const char* what;
};
// Every effect, in the order of the bits.
const std::vector<EffectInfo>& Effects();

// Reads a setting as above into *effects; false with *error naming what is wrong.
bool ParseRealism(const std::string& text, unsigned* effects, std::string* error);
// The setting that names effects: "0", "all", or the names joined by commas.
std::string RealismText(unsigned effects);

}  // namespace orv::sim
