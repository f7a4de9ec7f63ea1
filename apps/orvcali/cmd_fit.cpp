#include <cstdio>

#include "apps/orvcali/commands.h"

namespace orvcali {

int CmdFit(int, char**) {
  std::fprintf(stderr, "orvcali: 'fit' is not available in this build\n");
  return 1;
}

}  // namespace orvcali
