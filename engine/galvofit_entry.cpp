// The engine's shared library (libGalvoFit.so, GalvoFit.dll) is its static core linked whole;
// this file gives it a source of its own and keeps it loaded for the process's life: records
// keep handles into its registry, so it is never unloaded (-z nodelete on Linux).
#include "engine/galvofit.h"
#include "platform/dynlib.h"

namespace {

__attribute__((constructor)) void PinEngine() {
  orv::PinLibraryOf(reinterpret_cast<const void*>(&PinEngine));
}

}  // namespace
