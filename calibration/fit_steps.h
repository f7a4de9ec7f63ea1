// The steps a fit from measured points takes before the fit road (fit_road.h), shared by the
// command-line tool and the C interface for integrators: the record of an old correction file to
// start from, the record prepared for marking through the correction that was active when the
// marks were made, and the measured points stored as the verification dialog's save stores them.
// Plain functions; any thread (each call works on the caller's record).
#pragma once

#include <string>
#include <vector>

#include "calibration/calibration_api.h"
#include "record/galvo_cal_record.h"

namespace orv {

// Puts points into the stack of n as the dialog's save does: caltype 2, order n, the sizes, and
// for slot 0 its scale-line arrays completed to its line count.
ORV_CALIBRATION_API void StoreStack(GalvoCalRecord* rec, int n, double val_size, double field_size,
                                    std::vector<tagCalPoint> points);

// Reads the correction file at path into rec; the file itself is never rewritten. False when
// it cannot be read. The reader keeps rec's field size (the card's); with own_field_size the
// file's "WorkSize" is taken first, for a record that is to stand for the file alone.
ORV_CALIBRATION_API bool ReadCorrectionFile(const std::wstring& path, GalvoCalRecord* rec,
                                            bool own_field_size = false);

// Lets the engine prepare rec for marking through the correction file at path (InitCalib).
ORV_CALIBRATION_API bool PrepareThrough(const std::wstring& path, GalvoCalRecord* rec);

}  // namespace orv
