/* The yardstick of the map benchmark: the plainest C loop over the same input, reading "x y"
 * lines with fgets and strtod and printing them with printf("%.6f %.6f\n"), no mapping. */
#include <stdio.h>
#include <stdlib.h>

int main(void) {
  char line[4098];
  while (fgets(line, sizeof line, stdin) != NULL) {
    char* end = NULL;
    const double x = strtod(line, &end);
    const double y = strtod(end, &end);
    printf("%.6f %.6f\n", x, y);
  }
  return 0;
}
