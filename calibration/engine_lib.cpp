#include "calibration/engine_lib.h"

#include "platform/paths.h"

namespace orv {

std::wstring GalvoFitPath() {
  return ModuleFolder() + L"libGalvoFit.so";
}

LibHandle LoadGalvoFit() {
  return LoadLibrary(GalvoFitPath());
}

}  // namespace orv
