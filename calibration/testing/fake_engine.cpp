// A stand-in correction engine for tests, built in variants (FAKE_ENGINE_*) that lack an entry
// or fail the fit. CalibPoint maps x to x * 100 + 32768 (unlike the loader's linear fallback); it
// refuses records whose caltype is 99 with x * 10 + 1000 written to out, as the real engine leaves
// its uncorrected answer there, and those whose caltype is 98 without writing out. The fit writes
// 7 into stack 0's k[0].
#include "engine/galvofit.h"

extern "C" {

#ifndef FAKE_ENGINE_NO_CALIBPOINT
GALVOFIT_API bool CalibPoint(GalvoCalRecord* record, double x, double y, double* out) {
  if (record->caltype == 98) return false;
  if (record->caltype == 99) {
    out[0] = x * 10.0 + 1000.0;
    out[1] = y * 10.0 + 1000.0;
    return false;
  }
  out[0] = x * 100.0 + 32768.0;
  out[1] = y * 100.0 + 32768.0;
  return true;
}
#endif

#ifndef FAKE_ENGINE_NO_FIT
GALVOFIT_API int getCalibCoefs(GalvoCalRecord* record) {
#ifdef FAKE_ENGINE_FAILING_FIT
  (void)record;
  return 0;
#else
  record->Stacks[0].k[0] = 7.0;
  return 1;
#endif
}
#endif

GALVOFIT_API bool InitCalib(const std::wstring& path, GalvoCalRecord* record) {
  record->EngineInt = static_cast<int32_t>(path.size());
  return true;
}

}  // extern "C"
