/*
 * Fills one FitFacts by copying sizes from the record, sampling the correction over the field and
 * turning each fitted point into a residual.
 */
#include "dialogs/common/fit_facts.h"

#include <algorithm>
#include <cmath>

#include "calibration/cor_file.h"
#include "platform/text_codec.h"

namespace orv::pictures {

namespace {

constexpr int kHeatSamples = 61;  // per side over the field: smooth at the picture's size

}  // namespace

FitFacts FitFactsOf(const std::string& file, const GalvoCalRecord& rec,
                    const std::vector<GalvoFitPoint>& points, const GalvoFitSummary& summary,
                    const std::function<tagPOINTF(double x, double y)>& to_galvo) {
  // A negative slot falls back to slot 0, and section and order are both taken from the slot, so
  // they stay consistent.
  const int slot = std::max(0, SlotOfOrder(rec.order));
  const double field = rec.WorkSize;
  FitFacts facts;
  facts.file = file;
  facts.section = orv::ToUtf8(CorSectionOfSlot(slot).str());
  facts.order = OrderOfSlot(slot);
  facts.rounds = rec.nStack;
  facts.field_mm = field;
  facts.area_mm = rec.ValSize;
  facts.correction = SampleField(field, kHeatSamples, [&](double x, double y) {
    const tagPOINTF g = to_galvo(x, y);
    // 32768 is the field's centre and 65535 units span it: with a field of 131.07 mm, g.x = 32868
    // gives 0.2 mm, which at x = 0.1 is 100 µm off.
    return std::hypot((g.x - 32768.0) * field / 65535.0 - x,
                      (g.y - 32768.0) * field / 65535.0 - y) *
           1000.0;
  });
  for (size_t k = 0; k < points.size(); ++k) {
    const GalvoFitPoint& p = points[k];
    // Outliers stay in the list, flagged, so the number from 1 matches the point's place in
    // points.
    facts.residuals.push_back({p.xNominal, p.yNominal, p.xMeasured - p.xExpected,
                               p.yMeasured - p.yExpected, p.outlier != 0, static_cast<int>(k) + 1});
  }
  facts.rms_um = summary.rms_residual * 1000.0;
  facts.max_um = summary.max_residual * 1000.0;
  return facts;
}

}  // namespace orv::pictures
