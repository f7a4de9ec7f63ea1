/* map_point_c FILE.cor X Y: map_point in C, on the C interface (orvcali_c.h): maps the field
 * point (X, Y), in mm, through a correction file and prints the galvo units "GX GY" a marking
 * card would command, as `echo "X Y" | orvcali map FILE.cor` prints them. Any C compiler
 * (docs/integrator-guide.md). */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include <orvcali/orvcali_c.h>

/* The whole argument as a number. */
static int ReadMm(const char* text, double* value) {
  char* end = NULL;
  errno = 0;
  *value = strtod(text, &end);
  return end != text && *end == '\0' && errno != ERANGE;
}

int main(int argc, char** argv) {
  orvcali_correction* correction = NULL;
  double x = 0, y = 0, gx = 0, gy = 0;
  if (argc != 4 || !ReadMm(argv[2], &x) || !ReadMm(argv[3], &y)) {
    fprintf(stderr, "usage: map_point_c FILE.cor X Y   (X, Y in mm)\n");
    return 2;
  }
  if ((orvcali_c_version() >> 16) != ORVCALI_C_VERSION_MAJOR) {
    fprintf(stderr, "map_point_c: the library is not of this interface's version\n");
    return 1;
  }
  /* Read-only, with the file's own field size ("WorkSize"). */
  if (orvcali_open(argv[1], &correction) != ORVCALI_OK ||
      orvcali_map_point(correction, ORVCALI_UNIT_GALVO, x, y, &gx, &gy) != ORVCALI_OK) {
    fprintf(stderr, "map_point_c: %s\n", orvcali_last_error_text());
    orvcali_close(correction);
    return 1;
  }
  printf("%.6f %.6f\n", gx, gy);
  orvcali_close(correction);
  return 0;
}
