// Where the correction engine lives and how it is loaded: libGalvoFit.so in the module's folder,
// opened with the platform's LoadLibrary. Shared by CCalAlg and CUtil. Thread-safe.
#pragma once

#include <string>

#include "calibration/calibration_api.h"
#include "platform/dynlib.h"

namespace orv {

// The module's folder followed by "libGalvoFit.so".
ORV_CALIBRATION_API std::wstring GalvoFitPath();
// A new reference to the engine; nullptr on failure, LastDynLibError() then tells why.
ORV_CALIBRATION_API LibHandle LoadGalvoFit();

}  // namespace orv
