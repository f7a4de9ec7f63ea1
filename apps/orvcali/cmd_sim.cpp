#include <cstdio>

#include "apps/orvcali/commands.h"

namespace orvcali {

int CmdSim(int, char**) {
  std::fprintf(stderr, "orvcali: 'sim' is not available in this build\n");
  return 1;
}

}  // namespace orvcali
