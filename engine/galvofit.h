// The C entries of the correction engine, libGalvoFit.so. The module loads the library at run
// time from its own folder and looks these up by name (dlsym); nothing links it directly.
// Every entry takes the calibration record by address and may update its engine-owned fields.
// All entries may be called from any thread; "CalibPoint" concurrently on the same record.
//
// Not for integrators: these entries are the module's internal door to its engine. They carry
// unmangled names but no C interface: the record holds std::vector and std::wstring, InitCalib
// takes a std::wstring, and this header is C++ only, so only code built with the same compiler
// and C++ runtime as the engine can call them, and they change with the module. A program of
// its own calls orvcali_c.h (any compiler and language) or the module's C++ classes (the same
// compiler and runtime); docs/integrator-guide.md says which suits which host.
#pragma once

#include <cstdint>
#include <string>

#include "record/galvo_cal_record.h"

// Windows: exported by the code built with GALVOFIT_BUILD, a plain declaration elsewhere (calls
// go through the import library, data through the linker's auto-import).
#if defined(_WIN32)
#if defined(GALVOFIT_BUILD)
#define GALVOFIT_API __declspec(dllexport)
#else
#define GALVOFIT_API
#endif
#else
#define GALVOFIT_API __attribute__((visibility("default")))
#endif

// Per-point outcome of a fit, for showing the operator where the data disagree with the fit.
struct GalvoFitPoint {
  double xNominal, yNominal;  // the point as stored in the stack
  double xMeasured, yMeasured;
  double xExpected, yExpected;  // where the fitted field says the measured mark should lie
  double residual;              // distance between measured and expected, mm
  int32_t outlier;              // 1: far off its neighbours, most likely a typo
  int32_t reserved;
};

// Why the stack in use gives no correction: the check that refused it, and what the figure
// GalvoFitSummary::refusal_value holds for it.
enum GalvoFitRefusal : int32_t {
  GALVOFIT_ACCEPTED = 0,
  GALVOFIT_TOO_FEW_POINTS = 1,     // the points in the stack (fewer than its n x n; or no stack)
  GALVOFIT_NON_FINITE = 2,         // the number (from 1) of the first point that is no number
  GALVOFIT_DEGENERATE = 3,         // none: the nominal points span no area, or are collinear
  GALVOFIT_NOT_SMOOTH = 4,         // the typical deviation from a smooth field, mm
  GALVOFIT_TOO_MANY_OUTLIERS = 5,  // the number of points far off their neighbours
  GALVOFIT_DISTORTION = 6,         // the largest fitted distortion over the field, mm
  GALVOFIT_FOLD = 7,               // the slope of the fitted field furthest outside its range
  GALVOFIT_INVERSION = 8,          // none: the correction cannot be inverted everywhere
  GALVOFIT_FIELD_SIZE = 9,         // the record's field size
  GALVOFIT_CAPACITY = 10,          // none: too many corrections prepared in this process
  // (the last: a new reason follows it here and gets its entry in galvofit.cpp's kReasons, whose
  // check then names the new last one)
};

// How the smoothing of a fit was chosen.
enum GalvoFitCriterion : int32_t {
  GALVOFIT_CRITERION_NONE = 0,           // no smoothing: 3 x 3, or points off a uniform grid
  GALVOFIT_CRITERION_GCV = 1,            // generalised cross-validation
  GALVOFIT_CRITERION_GCV_BOUND = 2,      // GCV, limited by the bound of grids up to 9 x 9
  GALVOFIT_CRITERION_UNBIASED_RISK = 3,  // unbiased risk with the known measuring noise
  GALVOFIT_CRITERION_GIVEN = 4,          // the smoothing stored with the points, used as is
};

// What the caller knows beyond the record. Zero-initialise for "nothing known".
struct GalvoFitOptions {
  // mm: the measuring device's standard deviation per axis for one reading of a mark; 0:
  // unknown. Given, the smoothing is chosen by unbiased risk with it; the engine divides its
  // variance by the rounds it averages into the stack.
  double noise;
  int32_t reserved[2];
};

struct GalvoFitSummary {
  int32_t points;  // points used from the stack in use
  int32_t outliers;
  double rms_residual;  // mm
  double max_residual;  // mm
  double smoothing;     // the smoothing the correction uses; -1 without a spline part
  int32_t refusal;      // GalvoFitRefusal; GALVOFIT_ACCEPTED when getCalibCoefs would succeed
  int32_t reserved;
  double refusal_value;    // the figure the refusing check found (see GalvoFitRefusal)
  char refusal_key[40];    // the language-table key of the reason ("IDS_FIT_..."); "" if none
  char refusal_text[256];  // the check, the figure and a hint, in English (tools and logs)
  int32_t degree;          // of the correction's polynomial part, chosen with the smoothing
  int32_t criterion;       // GalvoFitCriterion: how the smoothing was chosen
  double noise;            // mm per axis, of the averaged stack, that the choice assumed; 0: none
};

extern "C" {

// Fits the correction from the stack in use (record->order) and stores it in the record.
// Returns 1 on success; 0 when the data cannot give a safe correction (too few, degenerate or
// non-finite points), in which case the record is left as it was.
GALVOFIT_API int getCalibCoefs(GalvoCalRecord* record);
// getCalibCoefs with what the caller knows of the measurement (options may be null: nothing).
GALVOFIT_API int getCalibCoefsWith(GalvoCalRecord* record, const GalvoFitOptions* options);

// Prepares record (the one inside a card's parameters) for point correction from the correction
// file at path. Returns false when the file cannot be read or holds no usable correction.
GALVOFIT_API bool InitCalib(const std::wstring& path, GalvoCalRecord* record);

// Maps the field point (x, y) in mm to galvo units (0..65535, 32768 at the centre), written to
// out[0], out[1]. This is the one signature of the entry; CCalAlg::CalibPoint adapts its float
// arguments to it. Returns false when the record carries no usable correction (out then holds
// the uncorrected mapping).
GALVOFIT_API bool CalibPoint(GalvoCalRecord* record, double x, double y, double* out);

// Analyses the stack in use as getCalibCoefs would fit it, without changing the record: fills up
// to capacity entries of points (row order) and the summary. Returns the number of points of the
// stack, or -1 when getCalibCoefs would refuse it; the summary then says why (its points are
// filled as far as the data could be fitted).
GALVOFIT_API int GalvoFitReport(const GalvoCalRecord* record, GalvoFitPoint* points, int capacity,
                                GalvoFitSummary* summary);
// GalvoFitReport as getCalibCoefsWith would fit with the same options (may be null).
GALVOFIT_API int GalvoFitReportWith(const GalvoCalRecord* record, const GalvoFitOptions* options,
                                    GalvoFitPoint* points, int capacity, GalvoFitSummary* summary);

// GalvoFitReportWith and, when the report accepts the stack, getCalibCoefsWith's storing in the
// same pass: the report and the stored correction come from one fit of the data. The result is
// the report's; the record changes only when it is the number of points.
GALVOFIT_API int GalvoFitAndReport(GalvoCalRecord* record, const GalvoFitOptions* options,
                                   GalvoFitPoint* points, int capacity, GalvoFitSummary* summary);

// 1 when the stack in use holds this engine's stored fit of exactly its points (what
// getCalibCoefs wrote: the record refits to that correction without a new choice); 0 when its
// points were edited, come from elsewhere or are incomplete. Reads the record only, fits nothing.
GALVOFIT_API int GalvoFitRecorded(const GalvoCalRecord* record);

}  // extern "C"

// Pointer types for the callers that look the entries up.
using GetCalibCoefsFn = int (*)(GalvoCalRecord*);
using InitCalibFn = bool (*)(const std::wstring&, GalvoCalRecord*);
using CalibPointFn = bool (*)(GalvoCalRecord*, double, double, double*);
using GalvoFitReportFn = int (*)(const GalvoCalRecord*, GalvoFitPoint*, int, GalvoFitSummary*);
using GetCalibCoefsWithFn = int (*)(GalvoCalRecord*, const GalvoFitOptions*);
using GalvoFitReportWithFn = int (*)(const GalvoCalRecord*, const GalvoFitOptions*, GalvoFitPoint*,
                                     int, GalvoFitSummary*);
using GalvoFitAndReportFn = int (*)(GalvoCalRecord*, const GalvoFitOptions*, GalvoFitPoint*, int,
                                    GalvoFitSummary*);
using GalvoFitRecordedFn = int (*)(const GalvoCalRecord*);
