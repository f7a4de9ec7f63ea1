// map_point FILE.cor X Y: maps the field point (X, Y), in mm, through a correction file and
// prints the galvo units "GX GY" a marking card would command, as `echo "X Y" | orvcali map
// FILE.cor` prints them. An example of the integrators' door (docs/integrator-guide.md).
#include <orvcali/calibration/cal_alg.h>
#include <orvcali/calibration/cor_open.h>
#include <orvcali/platform/text_codec.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The whole argument as a number of mm.
bool ReadMm(const char* text, float* value) {
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
  *value = static_cast<float>(v);
  return true;
}

// A card commands 0 to 65535 on each axis.
float ClampGalvo(float v) {
  if (std::isnan(v)) return 32768.0f;
  return v < 0.0f ? 0.0f : (v > 65535.0f ? 65535.0f : v);
}

}  // namespace

int main(int argc, char** argv) {
  tagPOINTF field{};
  if (argc != 4 || !ReadMm(argv[2], &field.x) || !ReadMm(argv[3], &field.y)) {
    std::fprintf(stderr, "usage: map_point FILE.cor X Y   (X, Y in mm)\n");
    return 2;
  }
  // The record takes the file's own field size ("WorkSize"); the file is only read.
  CCalAlg alg;
  std::string error;
  if (!orv::OpenCorFileWithItsFieldSize(orv::FromUtf8(argv[1]), &alg.m_CalPar, &error)) {
    std::fprintf(stderr, "map_point: %s\n", error.c_str());
    return 1;
  }
  tagPOINTF galvo{};
  if (!alg.CalibPoint(field, galvo)) {
    std::fprintf(stderr, "map_point: the correction engine cannot map through %s\n", argv[1]);
    return 1;
  }
  std::printf("%.6f %.6f\n", ClampGalvo(galvo.x), ClampGalvo(galvo.y));
  return 0;
}
