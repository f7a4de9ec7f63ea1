/* A C program on the C interface, as an integrator writes one: it maps points through a
 * correction file, fits one from measured values, and checks that every bad input gives its
 * code and a text. Run by orvcali_c_test.sh in a folder that holds sample.cor, its copy under
 * a Chinese name, a damaged copy and a text file; it leaves there what the script compares with
 * orvcali map and orvcali fit: points.txt, c_map.txt, c_map_mm.txt, measured.txt, c_fit.cor and
 * c_fit_through.cor. Exit status 0 when every check held. */
#define __USE_MINGW_ANSI_STDIO 1 /* printf's "%.6f" rounded as glibc and the tool round it */

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <orvcali/orvcali_c.h>

static int failures = 0;

static void Check(int ok, const char* what) {
  if (!ok) {
    printf("FAIL: %s\n", what);
    ++failures;
  }
}

/* Whether text is well-formed UTF-8. */
static int IsUtf8(const char* text) {
  const unsigned char* p = (const unsigned char*)text;
  while (*p != 0) {
    int more = 0;
    if (*p < 0x80) more = 0;
    else if ((*p & 0xE0) == 0xC0 && *p >= 0xC2) more = 1;
    else if ((*p & 0xF0) == 0xE0) more = 2;
    else if ((*p & 0xF8) == 0xF0 && *p <= 0xF4) more = 3;
    else return 0;
    ++p;
    while (more-- > 0) {
      if ((*p & 0xC0) != 0x80) return 0;
      ++p;
    }
  }
  return 1;
}

/* A failed call: its status is want, the thread's last error says the same, with a text. */
static void ExpectError(int got, int want, const char* what) {
  char line[512];
  const char* text = orvcali_last_error_text();
  if (got != want || orvcali_last_error() != want || text == NULL || text[0] == '\0' ||
      !IsUtf8(text)) {
    snprintf(line, sizeof line, "%s: status %d (want %d), last error %d, text \"%s\"", what, got,
             want, orvcali_last_error(), text != NULL ? text : "(NULL)");
    Check(0, line);
  } else {
    printf("ok: %s: %d %s\n", what, got, text);
  }
}

static void ExpectOk(int got, const char* what) {
  char line[512];
  if (got != ORVCALI_OK || orvcali_last_error() != ORVCALI_OK ||
      orvcali_last_error_text()[0] != '\0') {
    snprintf(line, sizeof line, "%s: status %d, text \"%s\"", what, got, orvcali_last_error_text());
    Check(0, line);
  }
}

/* The points mapped, as text for orvcali map and as the numbers the text stands for. */
static const char* const kPointText[] = {"0 0",      "40 -40",     "10.5 -20.25",
                                         "-12.345 7.5", "39.9 -39.9", "300 -300"};
static const double kPoints[] = {0, 0, 40, -40, 10.5, -20.25, -12.345, 7.5, 39.9, -39.9, 300, -300};
#define POINT_COUNT 6

static int WritePoints(const char* name, const double* xy, size_t count) {
  FILE* f = fopen(name, "w");
  size_t i;
  if (f == NULL) return 0;
  for (i = 0; i < count; ++i) fprintf(f, "%.6f %.6f\n", xy[2 * i], xy[2 * i + 1]);
  return fclose(f) == 0;
}

/* Maps the points one by one and as a batch (also in place), which must agree bit for bit, and
 * writes the galvo units and the field mm for the script to compare with orvcali map. */
static void MapSample(void) {
  orvcali_correction* c = NULL;
  orvcali_correction* chinese = NULL;
  orvcali_correction* given = NULL;
  double galvo[2 * POINT_COUNT], mm[2 * POINT_COUNT], batch[2 * POINT_COUNT];
  double field = 0;
  size_t i;
  FILE* f;

  ExpectOk(orvcali_open("sample.cor", &c), "open sample.cor");
  ExpectOk(orvcali_field_size(c, &field), "field size");
  Check(field == 100.0, "sample.cor maps with its own field size, 100 mm");
  for (i = 0; i < POINT_COUNT; ++i) {
    ExpectOk(orvcali_map_point(c, ORVCALI_UNIT_GALVO, kPoints[2 * i], kPoints[2 * i + 1],
                               &galvo[2 * i], &galvo[2 * i + 1]), "map a point in galvo units");
    ExpectOk(orvcali_map_point(c, ORVCALI_UNIT_MM, kPoints[2 * i], kPoints[2 * i + 1], &mm[2 * i],
                               &mm[2 * i + 1]), "map a point in mm");
  }
  Check(galvo[10] == 65535.0 && galvo[11] == 0.0, "a point beyond the field is clamped");
  ExpectOk(orvcali_map_points(c, ORVCALI_UNIT_GALVO, kPoints, POINT_COUNT, batch), "map a batch");
  Check(memcmp(batch, galvo, sizeof galvo) == 0, "the batch maps as the single points");
  memcpy(batch, kPoints, sizeof batch);
  ExpectOk(orvcali_map_points(c, ORVCALI_UNIT_MM, batch, POINT_COUNT, batch), "map in place");
  Check(memcmp(batch, mm, sizeof mm) == 0, "the batch in place maps as the single points");

  /* A UTF-8 name outside ASCII (on Windows a wide name), and the card's field size given. */
  ExpectOk(orvcali_open("\xe6\xa0\x87\xe5\xae\x9a \xe5\xb7\xa5\xe5\x85\xb7.cor", &chinese),
           "open a file named in Chinese");
  ExpectOk(orvcali_open_with_field("sample.cor", 100.0, &given), "open with the field size");
  ExpectOk(orvcali_map_points(chinese, ORVCALI_UNIT_GALVO, kPoints, POINT_COUNT, batch),
           "map through the file named in Chinese");
  Check(memcmp(batch, galvo, sizeof galvo) == 0, "the file named in Chinese maps as sample.cor");
  ExpectOk(orvcali_map_points(given, ORVCALI_UNIT_GALVO, kPoints, POINT_COUNT, batch),
           "map with the field size given");
  Check(memcmp(batch, galvo, sizeof galvo) == 0, "the field size given maps as the file's own");

  f = fopen("points.txt", "w");
  if (f != NULL) {
    for (i = 0; i < POINT_COUNT; ++i) fprintf(f, "%s\n", kPointText[i]);
    Check(fclose(f) == 0, "points.txt written");
  }
  Check(WritePoints("c_map.txt", galvo, POINT_COUNT), "c_map.txt written");
  Check(WritePoints("c_map_mm.txt", mm, POINT_COUNT), "c_map_mm.txt written");
  ExpectOk(orvcali_close(c), "close");
  ExpectOk(orvcali_close(chinese), "close");
  ExpectOk(orvcali_close(given), "close");
  ExpectOk(orvcali_close(NULL), "close NULL");
}

/* v rounded to a multiple of 1/4096: exact in binary and in the 12 decimals written. */
static double Quantized(double v) {
  const double scaled = v * 4096.0;
  return (double)(int64_t)(scaled + (scaled >= 0 ? 0.5 : -0.5)) / 4096.0;
}

/* Where the head marks a command (mm): 0.2 % large, a little sheared and bent. */
static double HeadX(double x, double y) { return x * 1.002 + 0.0004 * y + 0.00002 * x * y; }
static double HeadY(double x, double y) { return y * 1.002 - 0.0003 * x; }

/* A 9 x 9 grid over 80 mm marked uncorrected on that head and measured. */
static double measured[2 * 81];

static void MakeMeasured(void) {
  int r, c;
  FILE* f = fopen("measured.txt", "w");
  for (r = 0; r < 9; ++r) {
    for (c = 0; c < 9; ++c) {
      const double x = -40.0 + 10.0 * c, y = 40.0 - 10.0 * r;
      const int k = r * 9 + c;
      measured[2 * k] = Quantized(HeadX(x, y));
      measured[2 * k + 1] = Quantized(HeadY(x, y));
      if (f != NULL) fprintf(f, "%d %.12f %.12f\n", k + 1, measured[2 * k], measured[2 * k + 1]);
    }
  }
  Check(f != NULL && fclose(f) == 0, "measured.txt written");
}

static void FitMeasured(void) {
  orvcali_fit_options o;
  orvcali_fit_summary s;
  orvcali_correction* fitted = NULL;
  double gx = 0, gy = 0;

  orvcali_fit_options_init(&o);
  Check(o.struct_size == sizeof o && o.base == NULL && o.through == NULL && o.noise_um == 0,
        "orvcali_fit_options_init sets the size and no options");
  o.points = 9;
  o.area_mm = 80;
  o.field_mm = 100;
  memset(&s, 0, sizeof s);
  s.struct_size = sizeof s;
  ExpectOk(orvcali_fit(&o, measured, 81, "c_fit.cor", &s), "fit 9 x 9");
  Check(s.points == 81 && s.rms_residual_mm >= 0 && s.max_residual_mm >= s.rms_residual_mm,
        "the summary holds the fit's figures");
  ExpectOk(orvcali_open("c_fit.cor", &fitted), "open the fitted file");
  /* The corrected command for the nominal corner (40, -40), marked by the head, lands there. */
  ExpectOk(orvcali_map_point(fitted, ORVCALI_UNIT_MM, 40, -40, &gx, &gy), "map the fitted file");
  Check(fabs(HeadX(gx, gy) - 40.0) < 0.01 && fabs(HeadY(gx, gy) + 40.0) < 0.01,
        "the fitted correction undoes the head's distortion");
  ExpectOk(orvcali_close(fitted), "close the fitted file");

  /* Started from a base record and measured through an active correction. */
  o.base = "sample.cor";
  o.through = "sample.cor";
  ExpectOk(orvcali_fit(&o, measured, 81, "c_fit_through.cor", NULL), "fit --base --through");
}

/* Bad input, each giving its code and a text. */
static void BadInput(void) {
  orvcali_correction* c = NULL;
  orvcali_correction* closed = NULL;
  orvcali_correction* never = (orvcali_correction*)(uintptr_t)0x7fff1234u;
  orvcali_fit_options o;
  orvcali_fit_summary s;
  double x = 0, y = 0, xy[4] = {0, 0, 1, 1}, flat[2 * 81], nan_measured[2 * 81];
  int i;

  ExpectError(orvcali_open("missing.cor", &c), ORVCALI_ERR_UNREADABLE, "a missing file");
  Check(c == NULL, "a failed open gives no handle");
  ExpectError(orvcali_open("damaged.cor", &c), ORVCALI_ERR_DAMAGED, "a damaged file");
  ExpectError(orvcali_open("text.txt", &c), ORVCALI_ERR_NOT_CORRECTION, "no correction file");
  ExpectError(orvcali_open(".", &c), ORVCALI_ERR_UNREADABLE, "a folder");
  ExpectError(orvcali_open(NULL, &c), ORVCALI_ERR_ARGUMENT, "a NULL path");
  ExpectError(orvcali_open("", &c), ORVCALI_ERR_ARGUMENT, "an empty path");
  ExpectError(orvcali_open("sample.cor", NULL), ORVCALI_ERR_ARGUMENT, "a NULL out");
  ExpectError(orvcali_open_with_field("sample.cor", -100, &c), ORVCALI_ERR_ARGUMENT,
              "a negative field size");
  ExpectError(orvcali_open_with_field("sample.cor", NAN, &c), ORVCALI_ERR_ARGUMENT,
              "a field size that is no number");

  ExpectOk(orvcali_open("sample.cor", &closed), "open");
  ExpectOk(orvcali_close(closed), "close");
  ExpectError(orvcali_map_point(closed, ORVCALI_UNIT_GALVO, 1, 2, &x, &y), ORVCALI_ERR_HANDLE,
              "a closed handle");
  ExpectError(orvcali_close(closed), ORVCALI_ERR_HANDLE, "a handle closed twice");
  ExpectError(orvcali_map_point(never, ORVCALI_UNIT_GALVO, 1, 2, &x, &y), ORVCALI_ERR_HANDLE,
              "a handle never given out");
  ExpectError(orvcali_map_points(NULL, ORVCALI_UNIT_GALVO, xy, 2, xy), ORVCALI_ERR_HANDLE,
              "a NULL handle");
  ExpectError(orvcali_field_size(never, &x), ORVCALI_ERR_HANDLE, "field size of no handle");

  ExpectOk(orvcali_open("sample.cor", &c), "open");
  ExpectError(orvcali_map_point(c, ORVCALI_UNIT_GALVO, 1, 2, NULL, &y), ORVCALI_ERR_ARGUMENT,
              "a NULL out_x");
  ExpectError(orvcali_map_point(c, 7, 1, 2, &x, &y), ORVCALI_ERR_ARGUMENT, "an unknown unit");
  ExpectError(orvcali_map_point(c, ORVCALI_UNIT_GALVO, NAN, 2, &x, &y), ORVCALI_ERR_ARGUMENT,
              "a point that is no number");
  /* Beyond single precision it would reach the card as infinity and land at the centre. */
  ExpectError(orvcali_map_point(c, ORVCALI_UNIT_GALVO, 3.5e38, 0, &x, &y), ORVCALI_ERR_ARGUMENT,
              "a point beyond a point's range");
  Check(strstr(orvcali_last_error_text(), "3.4e38") != NULL, "the range is named");
  xy[3] = HUGE_VAL;
  ExpectError(orvcali_map_points(c, ORVCALI_UNIT_GALVO, xy, 2, xy), ORVCALI_ERR_ARGUMENT,
              "an infinite point in a batch");
  Check(xy[0] == 0 && xy[2] == 1, "a refused batch writes nothing");
  ExpectError(orvcali_map_points(c, ORVCALI_UNIT_GALVO, NULL, 2, xy), ORVCALI_ERR_ARGUMENT,
              "a NULL batch");
  ExpectError(orvcali_field_size(c, NULL), ORVCALI_ERR_ARGUMENT, "a NULL field_mm");
  ExpectOk(orvcali_close(c), "close");

  orvcali_fit_options_init(&o);
  o.points = 9;
  o.area_mm = 80;
  o.field_mm = 100;
  for (i = 0; i < 81; ++i) {
    flat[2 * i] = 5.0; /* every mark in one place */
    flat[2 * i + 1] = 5.0;
    nan_measured[2 * i] = measured[2 * i];
    nan_measured[2 * i + 1] = measured[2 * i + 1];
  }
  nan_measured[2 * 40] = NAN;
  ExpectError(orvcali_fit(NULL, measured, 81, "bad.cor", NULL), ORVCALI_ERR_ARGUMENT,
              "NULL options");
  ExpectError(orvcali_fit(&o, NULL, 81, "bad.cor", NULL), ORVCALI_ERR_ARGUMENT,
              "NULL measured values");
  ExpectError(orvcali_fit(&o, measured, 80, "bad.cor", NULL), ORVCALI_ERR_ARGUMENT,
              "one measured point too few");
  ExpectError(orvcali_fit(&o, measured, 81, NULL, NULL), ORVCALI_ERR_ARGUMENT, "a NULL out_path");
  memset(&s, 0, sizeof s);
  ExpectError(orvcali_fit(&o, measured, 81, "bad.cor", &s), ORVCALI_ERR_ARGUMENT,
              "a summary without its size");
  o.points = 4;
  ExpectError(orvcali_fit(&o, measured, 16, "bad.cor", NULL), ORVCALI_ERR_ARGUMENT,
              "4 points per side");
  o.points = 9;
  o.area_mm = 120;
  ExpectError(orvcali_fit(&o, measured, 81, "bad.cor", NULL), ORVCALI_ERR_ARGUMENT,
              "an area larger than the field");
  o.area_mm = 80;
  o.struct_size = 4;
  ExpectError(orvcali_fit(&o, measured, 81, "bad.cor", NULL), ORVCALI_ERR_ARGUMENT,
              "options without their size");
  o.struct_size = sizeof o;
  s.struct_size = sizeof s;
  ExpectError(orvcali_fit(&o, flat, 81, "bad.cor", &s), ORVCALI_ERR_FIT_REFUSED,
              "every mark in one place");
  ExpectError(orvcali_fit(&o, nan_measured, 81, "bad.cor", NULL), ORVCALI_ERR_FIT_REFUSED,
              "a measured value that is no number");
  ExpectError(orvcali_fit(&o, measured, 81, "no-such-folder/bad.cor", NULL), ORVCALI_ERR_WRITE,
              "a folder that does not exist");
  ExpectError(orvcali_fit(&o, measured, 81, "text.txt", NULL), ORVCALI_ERR_WRITE,
              "a text file in the way");
  o.base = "missing.cor";
  ExpectError(orvcali_fit(&o, measured, 81, "bad.cor", NULL), ORVCALI_ERR_UNREADABLE,
              "a missing base file");
  o.base = "damaged.cor";
  ExpectError(orvcali_fit(&o, measured, 81, "bad.cor", NULL), ORVCALI_ERR_DAMAGED,
              "a damaged base file");
  o.base = "c_fit.cor";
  ExpectError(orvcali_fit(&o, measured, 81, "c_fit.cor", NULL), ORVCALI_ERR_ARGUMENT,
              "the base file as the output");
  {
    FILE* f = fopen("bad.cor", "r");
    Check(f == NULL, "no refused fit left a file");
    if (f != NULL) fclose(f);
  }
}

int main(void) {
  const uint32_t version = orvcali_c_version();
  Check(version >> 16 == ORVCALI_C_VERSION_MAJOR && (int)(version & 0xFFFF) >= ORVCALI_C_VERSION_MINOR,
        "the library's version serves this header");
  MapSample();
  MakeMeasured();
  FitMeasured();
  BadInput();
  printf("%s: %d failed\n", failures == 0 ? "passed" : "FAILED", failures);
  return failures == 0 ? 0 : 1;
}
