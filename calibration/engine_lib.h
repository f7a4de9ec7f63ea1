// The one door to the correction engine, libGalvoFit.so in the module's folder: where it lives,
// loading it, and its entries as a typed table. Nobody else looks an entry up by name.
// - EngineEntriesOf(h): the table of a library a caller holds itself (CCalAlg holds one reference
//   per object, from construction to destruction).
// - ProcessEngine(): the process's own hold, loaded on first use and kept until the process ends
//   (CUtil, the fit road); a failed load is tried again at the next call.
// Thread-safe.
#pragma once

#include <string>

#include "calibration/calibration_api.h"
#include "engine/galvofit.h"
#include "platform/dynlib.h"

namespace orv {

// The engine's entries; each is nullptr when the library lacks it.
struct EngineEntries {
  GetCalibCoefsFn getCalibCoefs = nullptr;
  InitCalibFn InitCalib = nullptr;
  CalibPointFn CalibPoint = nullptr;
  GalvoFitReportFn GalvoFitReport = nullptr;
  // The fit and report with what the caller knows of the measurement (a measuring noise).
  GetCalibCoefsWithFn getCalibCoefsWith = nullptr;
  GalvoFitReportWithFn GalvoFitReportWith = nullptr;
  // The report and the fit in one pass; whether a record holds the engine's fit of its points.
  GalvoFitAndReportFn GalvoFitAndReport = nullptr;
  GalvoFitRecordedFn GalvoFitRecorded = nullptr;
};

// The module's folder followed by "libGalvoFit.so".
ORV_CALIBRATION_API std::wstring GalvoFitPath();
// A new reference to the engine; nullptr on failure, LastDynLibError() then tells why.
ORV_CALIBRATION_API LibHandle LoadGalvoFit();
// The entries of the loaded engine h; all nullptr for a null h.
ORV_CALIBRATION_API EngineEntries EngineEntriesOf(LibHandle h);
// The process's engine, nullptr when it cannot be loaded (*error, when given, then holds the
// platform's error number). The table stays valid until the process ends.
ORV_CALIBRATION_API const EngineEntries* ProcessEngine(int* error = nullptr);
// Drops the process's hold so that a test can place another engine. Only while no other thread
// uses the engine.
ORV_CALIBRATION_API void ResetProcessEngineForTesting();

}  // namespace orv
