// orvcali: the calibration module's command-line tool.
#include <cstdio>
#include <cstring>

#include "apps/orvcali/cmd_camera.h"
#include "apps/orvcali/commands.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: orvcali info FILE.cor\n"
               "       orvcali fit --points N --area V --field W [--base OLD.cor]"
               " [--through ACTIVE.cor] -o OUT.cor MEASURED.txt\n"
               "       orvcali map [--mm] FILE.cor < points\n"
               "       orvcali sim measure --points N --area V --field W [--through FILE.cor]"
               " [--seed S] [--noise MM]\n"
               "       orvcali sim verify FILE.cor --area V --field W [--grid N] [--seed S]\n"
               "       orvcali sim ccd [--seed S] [--camera-seed C] [--out DIR]\n"
               "       orvcali camera calibrate --board COLSxROWS --spacing MM [--json]"
               " PICTURES...\n"
               "       orvcali demo [--out DIR] [--seed S]\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    Usage();
    return 2;
  }
  const char* cmd = argv[1];
  // Each command sees its own arguments, starting after its name.
  if (std::strcmp(cmd, "info") == 0) return orvcali::CmdInfo(argc - 2, argv + 2);
  if (std::strcmp(cmd, "fit") == 0) return orvcali::CmdFit(argc - 2, argv + 2);
  if (std::strcmp(cmd, "map") == 0) return orvcali::CmdMap(argc - 2, argv + 2);
  if (std::strcmp(cmd, "sim") == 0) return orvcali::CmdSim(argc - 2, argv + 2);
  if (std::strcmp(cmd, "camera") == 0) return orvcali::CmdCamera(argc - 2, argv + 2);
  if (std::strcmp(cmd, "demo") == 0) return orvcali::CmdDemo(argc - 2, argv + 2);
  Usage();
  return 2;
}
