// The C interface's open corrections, behind their handles. A handle is a number this registry
// gave out, never an address: it is looked up, not followed, so a closed handle or any other
// value is recognised as none and never read. Numbers are not reused. Thread-safe; a lookup
// shares the correction, so a close while another thread maps waits for nothing and frees it
// after that thread is done.
#pragma once

#include <memory>

#include "calibration/c_api/orvcali_c.h"
#include "hostapi/mark_mgr.h"

namespace orvcali_c {

// A correction file opened for mapping: the card record a marking card would hold for it,
// prepared by the engine. Read-only once opened (the engine's mapping may run concurrently on
// one record).
struct Correction {
  tagLmcPar card;
};

orvcali_correction* AddCorrection(std::shared_ptr<Correction> correction);
// The correction of handle, or nullptr when handle is none of ours (or closed).
std::shared_ptr<Correction> FindCorrection(const orvcali_correction* handle);
// Forgets handle; false when it is none of ours.
bool RemoveCorrection(const orvcali_correction* handle);

}  // namespace orvcali_c
