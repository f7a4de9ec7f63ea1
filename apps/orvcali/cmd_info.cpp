#include <cstdio>

#include "apps/orvcali/commands.h"

namespace orvcali {

int CmdInfo(int, char**) {
  std::fprintf(stderr, "orvcali: 'info' is not available in this build\n");
  return 1;
}

}  // namespace orvcali
