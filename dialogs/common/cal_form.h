// What the verification dialog and the CCD galvo form share in their form: the texts of the
// controls both carry, the combo entry of a point count and the scale-line controls shown for
// the equal-division method. Each form sets its own extra texts after SetCalFormTexts.
// Plain functions; call them on the form's thread.
#pragma once

#include "framework/afx.h"

// Points per side of a combo index (3 for any other index) and the index of n points per side
// (0 for any other n).
int PointsOfIndex(int index);
int IndexOfPoints(int n);

namespace orvcali {

// The form's title ("IDD_DLG_CAL_LSM") and the texts of the controls both forms carry, from the
// host's language table.
void SetCalFormTexts(CWnd* form);

// Shows or hides the scale-line label, box and buttons of form.
void ShowScaleLineControls(CWnd* form, bool show);

}  // namespace orvcali
