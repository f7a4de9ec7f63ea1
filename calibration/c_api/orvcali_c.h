/* orvcali_c.h: the C interface of the galvo field calibration, for integrators.
 *
 * Plain C (C99, or C89 with <stdint.h>), callable from any compiler and language: C and C++,
 * an MSVC-built program, C# (P/Invoke), Python (ctypes). Exported by libOrvCaliC.so (Windows:
 * OrvCaliC.dll), which carries the whole calibration code and loads the correction engine
 * from its own folder. It opens a correction file read-only and maps points through it as a
 * marking card does (the results of `orvcali map`), and fits a correction from measured
 * values and writes the correction file (the road of `orvcali fit`).
 *
 * Rules that hold for every entry:
 *   - Only C types cross: numbers, UTF-8 text, arrays of double, the opaque handle and the
 *     plain structs below. No exception leaves an entry.
 *   - Every entry but orvcali_c_version, orvcali_last_error and orvcali_last_error_text
 *     returns a status (ORVCALI_OK or an orvcali_status code) and records it with an English
 *     text as the calling thread's last error (ORVCALI_OK and "" on success).
 *   - Paths are UTF-8 and may be relative to the working folder. On Windows they are converted
 *     to wide names, so every Unicode name works; on other systems the bytes are the name.
 *   - Every entry may be called from any thread; a handle may be used by several threads at
 *     once, and closed by one while others still map through it (they finish first).
 *
 * Stability: this interface is meant to stay. Within major version 1 nothing here is removed
 * or changed: entries keep their names and arguments, codes and units their numbers, structs
 * their fields and layout. A minor version may add entries, codes, units and fields at the
 * end of a struct (struct_size tells the library which fields the caller knows); a program
 * treats a code it does not know as a failure. An incompatible change would make version 2
 * with a new library name (libOrvCaliC.so.2, OrvCaliC2.dll), so a program built for version 1
 * never loads a library that breaks it.
 */
#ifndef ORVCALI_C_H
#define ORVCALI_C_H

#include <stddef.h>
#include <stdint.h>

#define ORVCALI_C_VERSION_MAJOR 1
#define ORVCALI_C_VERSION_MINOR 0
/* The version this header describes, as orvcali_c_version() reports the library's. */
#define ORVCALI_C_VERSION ((ORVCALI_C_VERSION_MAJOR << 16) | ORVCALI_C_VERSION_MINOR)

#if defined(_WIN32)
#if defined(ORVCALI_C_BUILD)
#define ORVCALI_C_API __declspec(dllexport)
#else
#define ORVCALI_C_API __declspec(dllimport)
#endif
#define ORVCALI_CALL __cdecl
#elif defined(__GNUC__)
#define ORVCALI_C_API __attribute__((visibility("default")))
#define ORVCALI_CALL
#else
#define ORVCALI_C_API
#define ORVCALI_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* What an entry reports. */
typedef enum orvcali_status {
  ORVCALI_OK = 0,
  ORVCALI_ERR_ARGUMENT = 1,        /* a NULL pointer, a value out of range, a wrong count */
  ORVCALI_ERR_HANDLE = 2,          /* no open handle of this library (closed, or never one) */
  ORVCALI_ERR_UNREADABLE = 3,      /* the file is missing, a folder, or cannot be read */
  ORVCALI_ERR_NOT_CORRECTION = 4,  /* the file is no correction file */
  ORVCALI_ERR_DAMAGED = 5,         /* a correction file that lost part of itself */
  ORVCALI_ERR_NO_FIELD_SIZE = 6,   /* the file names no field size: give it (open_with_field) */
  ORVCALI_ERR_ENGINE = 7,          /* the correction engine cannot be loaded or use the file */
  ORVCALI_ERR_FIT_REFUSED = 8,     /* the measured values give no safe correction */
  ORVCALI_ERR_WRITE = 9,           /* the correction file was not written; the old one stays */
  ORVCALI_ERR_NO_MEMORY = 10,
  ORVCALI_ERR_INTERNAL = 11        /* a fault of this library; the text says what */
} orvcali_status;

/* What a mapped point is given in. */
typedef enum orvcali_unit {
  ORVCALI_UNIT_GALVO = 0, /* galvo units g, 0 to 65535, 32768 at the field centre */
  ORVCALI_UNIT_MM = 1     /* field mm, (g - 32768) W / 65535 with W the field size */
} orvcali_unit;

/* An open correction file: opaque, made by orvcali_open*, released by orvcali_close. The
 * library checks the handle on every call: a closed handle, or any value it never gave out,
 * gives ORVCALI_ERR_HANDLE, never a crash. */
typedef struct orvcali_correction orvcali_correction;

/* The version of the loaded library: (major << 16) | minor. A program built with this header
 * runs with the library when the majors are equal and the library's minor is not smaller. */
ORVCALI_C_API uint32_t ORVCALI_CALL orvcali_c_version(void);

/* The calling thread's last status and its text (UTF-8, English, one line; "" after success).
 * The text stays valid until the thread's next call into this library. */
ORVCALI_C_API int ORVCALI_CALL orvcali_last_error(void);
ORVCALI_C_API const char* ORVCALI_CALL orvcali_last_error_text(void);

/* Opens the correction file at path read-only (it is never written, not even its form) after
 * judging it: a file that is unreadable, no correction file, damaged, or that the engine cannot
 * use is refused with its code, and the text says what is wrong. The field size W of the
 * mapping is the file's own "WorkSize" (which this module writes with every correction); use
 * orvcali_open_with_field to give the card's field size instead. *out is the new handle, or
 * NULL on failure. */
ORVCALI_C_API int ORVCALI_CALL orvcali_open(const char* path, orvcali_correction** out);
/* The same with the field size field_mm (mm, > 0) given by the caller. */
ORVCALI_C_API int ORVCALI_CALL orvcali_open_with_field(const char* path, double field_mm,
                                                       orvcali_correction** out);
/* Releases the handle; closing NULL does nothing and succeeds. */
ORVCALI_C_API int ORVCALI_CALL orvcali_close(orvcali_correction* correction);

/* The field size W (mm) the handle maps with. */
ORVCALI_C_API int ORVCALI_CALL orvcali_field_size(const orvcali_correction* correction,
                                                  double* field_mm);

/* Maps the field point (x_mm, y_mm) as a card marks it: through the correction, each axis
 * clamped to 0..65535, given in unit (orvcali_unit). The same numbers as `orvcali map` (with
 * --mm for ORVCALI_UNIT_MM). A coordinate that is no finite number, or is beyond a point's
 * range (single precision, at most 3.4e38 mm), is refused. */
ORVCALI_C_API int ORVCALI_CALL orvcali_map_point(const orvcali_correction* correction, int unit,
                                                 double x_mm, double y_mm, double* out_x,
                                                 double* out_y);
/* Maps count points, xy holding x0, y0, x1, y1, ... (2 * count values); out_xy receives the
 * mapped points in the same order and may be xy itself. All points are checked first: when one
 * is no finite number or beyond a point's range, nothing is written and the text names it. */
ORVCALI_C_API int ORVCALI_CALL orvcali_map_points(const orvcali_correction* correction, int unit,
                                                  const double* xy, size_t count, double* out_xy);

/* What a fit is to do: the options of `orvcali fit`. Fill it with orvcali_fit_options_init,
 * then set the fields. */
typedef struct orvcali_fit_options {
  uint32_t struct_size; /* sizeof(orvcali_fit_options), set by orvcali_fit_options_init */
  int32_t points;       /* points per side N of the grid: 3, 5, 9, 17, 25, 33 or 65 */
  double area_mm;       /* V: the side of the calibration area, 0.001 to field_mm */
  double field_mm;      /* W: the field size, 0.001 to 10000 */
  const char* base;     /* NULL, or a correction file to start from (its other stacks stay) */
  const char* through;  /* NULL, or the correction that was active when the marks were made */
  double noise_um;      /* 0: unknown; else the measuring device's standard deviation per axis
                           for one reading, 0.01 to 1000 um (the smoothing is chosen for it) */
} orvcali_fit_options;

/* What a fit found. Set struct_size to sizeof(orvcali_fit_summary) before the call. */
typedef struct orvcali_fit_summary {
  uint32_t struct_size;
  int32_t points;         /* points the fit used */
  int32_t outliers;       /* points far off their neighbours, most likely mistyped */
  int32_t reserved;
  double rms_residual_mm; /* of the measured points against the fitted field */
  double max_residual_mm;
} orvcali_fit_summary;

/* Sets struct_size and the defaults: no points, no sizes, no base or through file, no noise. */
ORVCALI_C_API void ORVCALI_CALL orvcali_fit_options_init(orvcali_fit_options* options);

/* Fits a correction from measured values and writes the correction file out_path, as the
 * verification dialog saves one: the N x N nominal grid over the area is built as its "reset"
 * builds it, measured_xy holds the measured position (mm) of each of its points, x0, y0, x1,
 * y1, ... (count = N * N points) in the rows of its point table (row 1 at the top left, each
 * row from left to right, rows from top to bottom), and a positive value under a negative
 * nominal one takes its sign, as the measured-value import does. An existing out_path is
 * rewritten only when it is a correction file. summary (may be NULL) receives the fit's
 * figures; it is filled also when the engine refuses the values (ORVCALI_ERR_FIT_REFUSED, the
 * text says which check refused them), and then nothing is written. */
ORVCALI_C_API int ORVCALI_CALL orvcali_fit(const orvcali_fit_options* options,
                                           const double* measured_xy, size_t count,
                                           const char* out_path, orvcali_fit_summary* summary);

#ifdef __cplusplus
}
#endif

#endif /* ORVCALI_C_H */
