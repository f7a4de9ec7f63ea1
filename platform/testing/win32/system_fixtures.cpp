#include "platform/testing/system_fixtures.h"

namespace orv::testing {

bool MakeFifo(const std::wstring&) {
  return false;  // named pipes live in their own namespace, not among the files
}

bool RunInChildProcess(const std::function<int()>&, int*) {
  return false;  // no fork
}

}  // namespace orv::testing
