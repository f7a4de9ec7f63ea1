// The facts of a fit picture (FitFacts), built one way for the verification dialog's picture and
// the tool's report: the file as the user named it, the stack of the record's order with the
// section name the correction file gives it, the rounds and sizes, the correction's size over the
// field, and each point's residual with the RMS and maximum the engine reported. Plain function;
// any thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/galvofit.h"
#include "pictures/fit_picture.h"
#include "record/galvo_cal_record.h"

namespace orv::pictures {

// to_galvo maps a field point (mm) to galvo units through the correction; the correction's size
// at a sample is how far the command it gives lies from the point, in µm.
FitFacts FitFactsOf(const std::string& file, const GalvoCalRecord& rec,
                    const std::vector<GalvoFitPoint>& points, const GalvoFitSummary& summary,
                    const std::function<tagPOINTF(double x, double y)>& to_galvo);

}  // namespace orv::pictures
