/*
 * Puts realistic flaws on simulated pictures in two separate steps. The constructor draws the
 * chosen sheet effects once into a map of per-pixel gains; Apply multiplies a picture by that map,
 * and Compress passes a picture through JPEG and back. Because the map is fixed, dust and grain
 * stay in the same place from picture to picture. The map fits one picture size, so each size
 * needs its own object.
 */
#include "vision/sim/picture_effects.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <vector>

#include "sim/realism.h"
#include "vision/picture_codec.h"

namespace orv::vision {

namespace {

// The full picture's width: sizes below are in its pixels (about 58 um on the surface) and
// scaled to the picture drawn.
constexpr double kFullWidth = 2592;

// Smooth random field of zero mean and unit deviation, features about `feature` pixels across.
cv::Mat Cloud(std::mt19937_64& rng, cv::Size size, double feature) {
  // Knots are about one feature apart, with two to spare: 2592 pixels and a feature of 40 give 66.
  // The floor of 2 leaves something to interpolate when the feature is wider than the picture.
  const int gw = std::max(2, static_cast<int>(size.width / feature) + 2);
  const int gh = std::max(2, static_cast<int>(size.height / feature) + 2);
  cv::Mat coarse(gh, gw, CV_32F);
  std::normal_distribution<float> n01(0.0f, 1.0f);
  for (int r = 0; r < gh; ++r)
    for (int c = 0; c < gw; ++c) coarse.at<float>(r, c) = n01(rng);
  cv::Mat out;
  cv::resize(coarse, out, size, 0, 0, cv::INTER_CUBIC);
  cv::Scalar mean, dev;
  cv::meanStdDev(out, mean, dev);
  // Interpolation changes the spread of the draws, so it is measured and set to one. The small
  // floor avoids a division by zero on a flat field.
  out = (out - mean[0]) / std::max(1e-6, dev[0]);
  return out;
}

// Paper: the sheet's cloudy formation and fibres lying every way, a few per cent lighter or
// darker than the paper around them.
void AddPaper(std::mt19937_64& rng, double scale, cv::Mat* gain) {
  const cv::Size size = gain->size();
  std::uniform_real_distribution<double> u(0.0, 1.0);
  // The deviations are 1.2 % for the broad clouds and 0.8 % for the fine ones.
  cv::Mat layer = 0.012 * Cloud(rng, size, 40 * scale) + 0.008 * Cloud(rng, size, 8 * scale);
  cv::Mat fibres(size, CV_32F, cv::Scalar(0));
  // 9000 fibres for a full picture of 2592 x 1944, in proportion to the area: half the size each
  // way gets 2250.
  const int count = static_cast<int>(9000.0 * size.area() / (kFullWidth * kFullWidth * 0.75));
  // A fibre one pixel wide at full size covers a fifth of a pixel in the live view.
  const float thin = static_cast<float>(std::min(1.0, scale));
  for (int k = 0; k < count; ++k) {
    double x = u(rng) * size.width, y = u(rng) * size.height;
    double angle = 2 * M_PI * u(rng);
    // The product of two draws favours short fibres: 8 to 58 full-size pixels, about 20 on
    // average.
    const double length = (8 + 50 * u(rng) * u(rng)) * scale;
    const float value =
        thin * static_cast<float>(u(rng) < 0.7 ? -(0.02 + 0.05 * u(rng)) : 0.015 + 0.03 * u(rng));
    std::vector<cv::Point> pts;
    for (int s = 0; s <= 4; ++s) {
      // Points are in sixteenths of a pixel, to match the shift of 4 given to polylines; change
      // both together.
      pts.emplace_back(static_cast<int>(std::lround(x * 16)),
                       static_cast<int>(std::lround(y * 16)));
      x += std::cos(angle) * length / 4;
      y += std::sin(angle) * length / 4;
      angle += 0.5 * (u(rng) - 0.5);
    }
    cv::polylines(fibres, pts, false, cv::Scalar(value), 1, cv::LINE_AA, 4);
  }
  // Softens the one-pixel strokes; the floor of 0.5 keeps some blur in small pictures.
  cv::GaussianBlur(fibres, fibres, cv::Size(), std::max(0.5, 0.8 * scale));
  *gain = gain->mul(1.0f + layer + fibres);
}

// Brushed metal: fine streaks along the brushing, and a few longer scratches.
void AddMetal(std::mt19937_64& rng, double scale, cv::Mat* gain) {
  const cv::Size size = gain->size();
  std::normal_distribution<float> n01(0.0f, 1.0f);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  cv::Mat streaks(size, CV_32F);
  for (int r = 0; r < size.height; ++r)
    for (int c = 0; c < size.width; ++c) streaks.at<float>(r, c) = n01(rng);
  // The | 1 makes the box odd, so that it is centred on its pixel: scale 0.5 gives 60, then 61.
  const int along = std::max(3, static_cast<int>(121 * scale) | 1);
  // The box is one row high, so noise is smeared along the rows only and each row keeps its own
  // streak.
  cv::blur(streaks, streaks, cv::Size(along, 1));
  cv::GaussianBlur(streaks, streaks, cv::Size(), 0.1 + 0.6 * scale);
  cv::Scalar mean, dev;
  // Averaging over 121 pixels cuts the noise to roughly an eleventh, so it is measured again and
  // scaled to a deviation of 3.5 %.
  cv::meanStdDev(streaks, mean, dev);
  cv::Mat layer =
      0.035 * (streaks - mean[0]) / std::max(1e-6, dev[0]) + 0.015 * Cloud(rng, size, 200 * scale);
  for (int k = 0; k < 40; ++k) {
    const double y = u(rng) * size.height, x = u(rng) * size.width;
    // The tilt is at most 0.01 either way, so a scratch of 1000 pixels strays 10 rows at most and
    // follows the brushing.
    const double length = (200 + 800 * u(rng)) * scale, tilt = 0.02 * (u(rng) - 0.5);
    const cv::Point a(static_cast<int>(x * 16), static_cast<int>(y * 16));
    const cv::Point b(static_cast<int>((x + length) * 16),
                      static_cast<int>((y + length * tilt) * 16));
    const float value = static_cast<float>(std::min(1.0, scale) * (u(rng) < 0.5 ? -0.05 : 0.05));
    cv::line(layer, a, b, cv::Scalar(value), 1, cv::LINE_AA, 4);
  }
  *gain = gain->mul(1.0f + layer);
}

// Dust: specks of a few tens of micrometres, some hairs, and a smudge of a few millimetres
// somewhere over the marked area.
void AddDust(std::mt19937_64& rng, double scale, cv::Mat* gain) {
  const cv::Size size = gain->size();
  std::uniform_real_distribution<double> u(0.0, 1.0);
  cv::Mat dark(size, CV_32F, cv::Scalar(0));
  const int specks = 70;
  for (int k = 0; k < specks; ++k) {
    const cv::Point c(static_cast<int>(u(rng) * size.width * 16),
                      static_cast<int>(u(rng) * size.height * 16));
    // Radii run from 0.6 to 3.6 full-size pixels, and the product of two draws makes small specks
    // the common ones.
    const double r = (0.6 + 3.0 * u(rng) * u(rng)) * scale;
    // Axes are in sixteenths of a pixel too; the floor of 1 keeps the smallest specks from losing
    // an axis in small pictures.
    const cv::Size axes(std::max(1, static_cast<int>(r * (0.6 + 0.8 * u(rng)) * 16)),
                        std::max(1, static_cast<int>(r * (0.6 + 0.8 * u(rng)) * 16)));
    const float d = static_cast<float>(0.35 + 0.45 * u(rng));
    cv::ellipse(dark, c, axes, 360 * u(rng), 0, 360, cv::Scalar(d), cv::FILLED, cv::LINE_AA, 4);
  }
  for (int k = 0; k < 3; ++k) {  // hairs: thin, curled
    double x = u(rng) * size.width, y = u(rng) * size.height, angle = 2 * M_PI * u(rng);
    const double length = (60 + 200 * u(rng)) * scale;
    std::vector<cv::Point> pts;
    for (int s = 0; s <= 12; ++s) {
      pts.emplace_back(static_cast<int>(x * 16), static_cast<int>(y * 16));
      x += std::cos(angle) * length / 12;
      y += std::sin(angle) * length / 12;
      angle += 0.6 * (u(rng) - 0.5);
    }
    cv::polylines(dark, pts, false, cv::Scalar(std::min(1.0, scale) * 0.45), 1, cv::LINE_AA, 4);
  }
  cv::GaussianBlur(dark, dark, cv::Size(), std::max(0.5, 0.7 * scale));
  // The smudge: a few overlapping soft blots, greyer at the middle.
  const double sx = size.width * (0.3 + 0.4 * u(rng)), sy = size.height * (0.3 + 0.4 * u(rng));
  cv::Mat smudge(size, CV_32F, cv::Scalar(0));
  for (int b = 0; b < 4; ++b) {
    // Blot centres stay within 60 full-size pixels of the smudge's centre each way, less than most
    // of their widths, so they tend to merge.
    const double bx = sx + (u(rng) - 0.5) * 120 * scale, by = sy + (u(rng) - 0.5) * 120 * scale;
    const double rx = (50 + 80 * u(rng)) * scale, ry = (30 + 60 * u(rng)) * scale;
    const double turn = M_PI * u(rng), cs = std::cos(turn), sn = std::sin(turn);
    const float d = static_cast<float>(0.04 + 0.05 * u(rng));
    // Limits the work to the part of the picture around the blot. Three radii out the bell has
    // dropped to exp(-4.5), about 1 % of its middle.
    const int x0 = std::max(0, static_cast<int>(bx - 3 * rx)),
              x1 = std::min(size.width, static_cast<int>(bx + 3 * rx) + 1);
    const int y0 = std::max(0, static_cast<int>(by - 3 * rx)),
              y1 = std::min(size.height, static_cast<int>(by + 3 * rx) + 1);
    for (int y = y0; y < y1; ++y) {
      float* row = smudge.ptr<float>(y);
      for (int x = x0; x < x1; ++x) {
        const double a = ((x - bx) * cs + (y - by) * sn) / rx;
        const double c = (-(x - bx) * sn + (y - by) * cs) / ry;
        row[x] += d * static_cast<float>(std::exp(-0.5 * (a * a + c * c)));
      }
    }
  }
  // Uneven as a finger leaves it.
  cv::Mat blots = Cloud(rng, size, 50 * scale);
  // The factor is held at zero or above; a strongly negative blot would otherwise turn the smudge
  // into a bright patch.
  smudge = smudge.mul(cv::max(1.0f + 0.25f * blots, 0.0f));
  // Dust and smudge add up but take at most 95 % of the light, so the gain stays positive.
  cv::Mat keep = 1.0f - cv::min(dark + smudge, 0.95);
  *gain = gain->mul(keep);
}

// Light: a gradient of 12 % across the picture's half diagonal in a random direction, and
// vignetting that takes 30 % at the corners.
void AddLight(std::mt19937_64& rng, cv::Mat* gain) {
  const cv::Size size = gain->size();
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const double turn = 2 * M_PI * u(rng), gx = std::cos(turn), gy = std::sin(turn);
  const double cx = (size.width - 1) / 2.0, cy = (size.height - 1) / 2.0;
  const double corner = std::hypot(cx, cy);
  for (int y = 0; y < size.height; ++y) {
    float* row = gain->ptr<float>(y);
    for (int x = 0; x < size.width; ++x) {
      const double dx = (x - cx) / corner, dy = (y - cy) / corner;
      // Offsets are in units of the half diagonal, so a corner has a squared distance of 1. The
      // corner that the gradient points at gets 0.7 x 1.12 = 0.784 of the light, the opposite one
      // 0.7 x 0.88 = 0.616.
      const double light = (1 - 0.3 * (dx * dx + dy * dy)) * (1 + 0.12 * (gx * dx + gy * dy));
      row[x] *= static_cast<float>(light);
    }
  }
}

}  // namespace

PictureEffects::PictureEffects(unsigned effects, uint64_t seed, int width, int height) {
  jpeg_ = (effects & orv::sim::kEffectJpeg) != 0;
  const unsigned sheet = orv::sim::kEffectTexture | orv::sim::kEffectMetal | orv::sim::kEffectDust |
                         orv::sim::kEffectLight;
  // Without a sheet effect or a real size the map stays empty, which Apply takes as nothing to do.
  // jpeg_ is already set by then, so Compress still works.
  if ((effects & sheet) == 0 || width <= 0 || height <= 0) return;
  gain_ = cv::Mat(height, width, CV_32F, cv::Scalar(1.0f));
  // Sizes shrink with the picture: a width of 1296 gives 0.5.
  const double scale = width / kFullWidth;
  // Each effect its own generator: switching one on never changes what another draws.
  auto rng = [seed](uint64_t which) {
    // The number picks the effect's stream. Changing one redraws that effect for every seed.
    return std::mt19937_64(seed * 0x9E3779B97F4A7C15ull + which);
  };
  // Metal takes the place of paper when both are asked for, as there is one sheet.
  if (effects & orv::sim::kEffectMetal) {
    auto r = rng(2);
    AddMetal(r, scale, &gain_);
  } else if (effects & orv::sim::kEffectTexture) {
    auto r = rng(1);
    AddPaper(r, scale, &gain_);
  }
  if (effects & orv::sim::kEffectDust) {
    auto r = rng(3);
    AddDust(r, scale, &gain_);
  }
  if (effects & orv::sim::kEffectLight) {
    auto r = rng(4);
    AddLight(r, &gain_);
  }
}

void PictureEffects::Apply(orv::sim::GrayImage* image) const {
  // A picture of another size is left as it is, since the map's rows would not line up with its
  // pixels.
  if (gain_.empty() || gain_.cols != image->width || gain_.rows != image->height) return;
  for (int y = 0; y < image->height; ++y) {
    uint8_t* row = image->pixels.data() + static_cast<size_t>(y) * image->width;
    const float* g = gain_.ptr<float>(y);
    for (int x = 0; x < image->width; ++x) {
      // Gains can exceed 1, so bright pixels are held at 255 instead of wrapping round to black.
      row[x] = static_cast<uint8_t>(std::clamp(std::lround(row[x] * g[x]), 0l, 255l));
    }
  }
}

void PictureEffects::Compress(orv::sim::GrayImage* image) const {
  if (!jpeg_ || image->pixels.empty()) return;
  // Wraps the image's own pixels without a copy, so writing to frame changes the image.
  const cv::Mat frame(image->height, image->width, CV_8UC1, image->pixels.data());
  std::vector<uint8_t> bytes;
  cv::Mat back;
  // If a step fails, the picture stays uncompressed. The size check matters because copyTo would
  // give frame a new buffer on a mismatch, and the image would never see the result.
  if (EncodePicture(".jpg", frame, {cv::IMWRITE_JPEG_QUALITY, orv::sim::kJpegQuality}, &bytes) &&
      DecodePicture(bytes.data(), bytes.size(), true, &back) == Decoded::kPicture &&
      back.size() == frame.size()) {
    back.copyTo(frame);
  }
}

}  // namespace orv::vision
