#include <cstdio>

#include "apps/orvcali/commands.h"

namespace orvcali {

int CmdMap(int, char**) {
  std::fprintf(stderr, "orvcali: 'map' is not available in this build\n");
  return 1;
}

}  // namespace orvcali
