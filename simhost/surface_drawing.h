// The work surface's drawing with Cairo (WorkSurface::Render, EncodePng): the code lives in
// libOrvSurfaceDrawing (surface_drawing.cpp), which libOrvBase loads on the first picture drawn
// or encoded, so that a program that draws no sheet (the host's --version, a host that only
// marks) never loads Cairo and the libraries it brings. Internal to libOrvBase.
#pragma once

#include <string>
#include <vector>

#include "simhost/work_surface.h"

#ifdef _WIN32
#define ORV_SURFACE_DRAWING_ENTRY __declspec(dllexport)
#else
#define ORV_SURFACE_DRAWING_ENTRY __attribute__((visibility("default")))
#endif

namespace orv::host {

// OrvSurfaceRender(lines, errors, view, image): WorkSurface::Render's image of a sheet with
// lines and the last run's landing errors into *image.
using SurfaceRenderEntry = void (*)(const std::vector<BurntLine>* lines,
                                    const std::vector<LandingError>* errors,
                                    const SurfaceView* view, RgbaImage* image);
// OrvSurfaceEncodePng(image, png): EncodePng's bytes of *image into *png (empty on failure).
using SurfaceEncodePngEntry = void (*)(const RgbaImage* image, std::string* png);

struct SurfaceDrawing {
  SurfaceRenderEntry render = nullptr;
  SurfaceEncodePngEntry encode_png = nullptr;
};

// The drawing library's entries, loaded on the first call; nullptr in a build without Cairo or
// when the library cannot be loaded (said once on standard error).
const SurfaceDrawing* LoadSurfaceDrawing();

}  // namespace orv::host
