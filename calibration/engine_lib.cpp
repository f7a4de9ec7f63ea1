#include "calibration/engine_lib.h"

#include "platform/paths.h"

namespace orv {

std::wstring GalvoFitPath() {
  return ModuleFolder() + LibraryFileName(L"GalvoFit");
}

LibHandle LoadGalvoFit() {
  return LoadLibrary(GalvoFitPath());
}

}  // namespace orv
