// The work surface as the host's window shows it, drawn once for both toolkits: the chosen
// card's field with a margin of 4 % fitted into the view on a dark ground, the sheet with its
// marks (and, when asked, the last run's landing errors magnified, with a scale bar), the field's
// dashed outline and its centre cross. Plain function; any thread.
#pragma once

#include <cstdint>

#include "simhost/work_surface.h"

namespace orv::host_app {

// An image of exactly width x height (RGBA, rows from the top); the errors against the galvo's
// axes, or in the board's frame (orv::host::SurfaceView::board_frame); *version (when given)
// gets the surface's version that was drawn. Empty for a view of no pixels.
orv::host::RgbaImage DrawFieldView(const orv::host::WorkSurface& surface, int width, int height,
                                   double field_mm, bool errors, bool board_frame,
                                   uint64_t* version = nullptr);

}  // namespace orv::host_app
