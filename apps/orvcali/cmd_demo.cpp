#include <cstdio>

#include "apps/orvcali/commands.h"

namespace orvcali {

int CmdDemo(int, char**) {
  std::fprintf(stderr, "orvcali: 'demo' is not available in this build\n");
  return 1;
}

}  // namespace orvcali
