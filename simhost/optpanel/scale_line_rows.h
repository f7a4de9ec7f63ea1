// The rows the scale-line dialog (CDlgSetRV, hostapi/set_rv_dialog.h) works with, exported by
// libOptPanel.so for its tests. Plain functions; any thread.
#pragma once

#include <vector>

#include "hostapi/mark_mgr.h"
#include "hostapi/optpanel_api.h"

// The lines the dialog starts with, for the record's axis and mode (see CDlgSetRV's constructor).
OPTPANEL_API void InitialScaleLines(const tagLmcPar& card, int axis, int mode,
                                    std::vector<double>* theory, std::vector<double>* measured,
                                    std::vector<double>* ratio);
// measured / theory, 1 where theory is 0.
OPTPANEL_API double ScaleRatio(double theory, double measured);
