/*
 * Takes nominal field points through a card's correction to galvo values, turns those into
 * commands for the simulated head and reports where the beam lands. Marking and burning share the
 * jitter generator held in Impl, so the order of those calls affects their results, while the Land
 * methods leave it untouched. CardThrough prepares the card beforehand, VerifyGrid marks a grid
 * through it, and StatsOf turns landings in millimetres into errors in micrometres.
 */
#include "apps/orvcali/sim_lab.h"

#include <cmath>
#include <random>

#include "apps/orvcali/calib_steps.h"
#include "calibration/util.h"
#include "sim/beam_path.h"
#include "sim/measuring.h"
#include "sim/scan_head.h"

namespace orvcali {

struct SimLab::Impl {
  // A noise of 0 is passed on as given; only a negative one selects kNoise. The jitter seed wraps
  // modulo 2^64, and seed 0 gives jitter seed 1 while the head and the device get 0.
  Impl(double field, uint64_t seed, double noise)
      : head(field, seed),
        jitter(seed * 0x9E3779B97F4A7C15ull + 1),
        device(seed, noise < 0 ? orv::sim::MeasuringDevice::kNoise : noise) {}
  orv::sim::ScanHead head;
  std::mt19937_64 jitter;  // the marks' own jitter, apart from the device's noise
  orv::sim::MeasuringDevice device;
};

SimLab::SimLab(double field_size, uint64_t seed, double noise_mm)
    : impl_(std::make_unique<Impl>(field_size, seed, noise_mm)), field_(field_size) {}

// Defined here because unique_ptr can delete Impl only where the type is complete.
SimLab::~SimLab() = default;

FieldPoint SimLab::MarkThrough(tagLmcPar& card, FieldPoint nominal) {
  tagPOINTF galvo{};
  orv::CalibPointClamped(card, {static_cast<float>(nominal.x), static_cast<float>(nominal.y)}, galvo);
  const orv::sim::Point2 command = impl_->head.FromGalvo(galvo.x, galvo.y);
  const orv::sim::Point2 landed = impl_->head.Mark(command, impl_->jitter);
  return {landed.x, landed.y};
}

std::vector<FieldPoint> SimLab::Burn(tagLmcPar& card, const std::vector<tagPOINTF>& line) {
  std::vector<orv::sim::Point2> galvo;
  for (const tagPOINTF& vertex : line) {
    tagPOINTF g{};
    orv::CalibPointClamped(card, vertex, g);
    galvo.push_back({g.x, g.y});
  }
  const orv::sim::ScanHead& head = impl_->head;
  std::vector<FieldPoint> burnt;
  // The callback has already turned galvo points into head commands, so they go to Mark without
  // another FromGalvo.
  for (const orv::sim::Point2& c :
       orv::sim::BeamPoints(galvo, [&head](orv::sim::Point2 g) { return head.FromGalvo(g.x, g.y); })) {
    const orv::sim::Point2 landed = head.Mark(c, impl_->jitter);
    burnt.push_back({landed.x, landed.y});
  }
  return burnt;
}

FieldPoint SimLab::LandCrossThrough(tagLmcPar& card, FieldPoint nominal, float half) const {
  // The figure's vertices, as figures.cpp stores them (single precision).
  auto galvo = [&card](double x, double y) {
    tagPOINTF g{};
    orv::CalibPointClamped(card, {static_cast<float>(x), static_cast<float>(y)}, g);
    return g;
  };
  const tagPOINTF l = galvo(nominal.x - half, nominal.y), r = galvo(nominal.x + half, nominal.y);
  const tagPOINTF b = galvo(nominal.x, nominal.y - half), t = galvo(nominal.x, nominal.y + half);
  // The mean is taken in galvo units, before FromGalvo: end x values of 8.1, 12.3, 10.1 and 10.1
  // give 40.6 / 4 = 10.15. The casts make the sums run in double.
  const orv::sim::Point2 command = impl_->head.FromGalvo(
      (static_cast<double>(l.x) + r.x + b.x + t.x) / 4, (static_cast<double>(l.y) + r.y + b.y + t.y) / 4);
  const orv::sim::Point2 landed = impl_->head.Landed(command.x, command.y);
  return {landed.x, landed.y};
}

FieldPoint SimLab::LandThrough(tagLmcPar& card, FieldPoint nominal) const {
  tagPOINTF galvo{};
  orv::CalibPointClamped(card, {static_cast<float>(nominal.x), static_cast<float>(nominal.y)}, galvo);
  const orv::sim::Point2 command = impl_->head.FromGalvo(galvo.x, galvo.y);
  const orv::sim::Point2 landed = impl_->head.Landed(command.x, command.y);
  return {landed.x, landed.y};
}

FieldPoint SimLab::Measure(FieldPoint landed) {
  const orv::sim::Point2 read = impl_->device.Read({landed.x, landed.y});
  return {read.x, read.y};
}

// grid must be at least 2, as the spacing divides by grid - 1. Field 100 with grid 5 puts x at
// -50, -25, 0, 25, 50, and y starts at 50.
ErrorStats VerifyGrid(SimLab& lab, tagLmcPar& card, int grid, double area, double field,
                      std::vector<LandedPoint>* points) {
  std::vector<LandedPoint> all;
  for (int r = 0; r < grid; ++r) {
    for (int c = 0; c < grid; ++c) {
      const FieldPoint p{-field / 2 + field * c / (grid - 1), field / 2 - field * r / (grid - 1)};
      all.push_back({p, lab.MarkThrough(card, p)});
    }
  }
  const ErrorStats e = StatsOf(all, area);
  // Moved only after StatsOf has read the points.
  if (points != nullptr) *points = std::move(all);
  return e;
}

ErrorStats StatsOf(const std::vector<LandedPoint>& points, double area) {
  ErrorStats e;
  double area_sum = 0, field_sum = 0;
  // The small allowance keeps targets on the area's edge inside despite rounding.
  const double half_area = area / 2 + 1e-9;
  for (const LandedPoint& point : points) {
    const FieldPoint& p = point.nominal;
    const double err = std::hypot(point.landed.x - p.x, point.landed.y - p.y) * 1000.0;
    field_sum += err * err;
    e.field_max_um = std::max(e.field_max_um, err);
    ++e.field_points;
    // The nominal position decides membership, so a mark that strays over the edge still counts.
    if (std::fabs(p.x) <= half_area && std::fabs(p.y) <= half_area) {
      area_sum += err * err;
      e.area_max_um = std::max(e.area_max_um, err);
      ++e.area_points;
    }
  }
  // Without points the figures stay 0 instead of dividing by zero.
  if (e.field_points > 0) e.field_rms_um = std::sqrt(field_sum / e.field_points);
  if (e.area_points > 0) e.area_rms_um = std::sqrt(area_sum / e.area_points);
  return e;
}

// A null path leaves the correction fields as they were. On false the card has already been
// changed.
bool CardThrough(const std::wstring* path, double field, tagLmcPar* card) {
  card->CalPar.WorkSize = field;
  card->dFieldSize = field;
  if (path == nullptr) return true;
  card->nUseCorFile = 1;
  card->strCorFile = path->c_str();
  return orv::ReadCorrectionFile(*path, &card->CalPar) && CUtil::InitCalPara(*card);
}

}  // namespace orvcali
