/*
 * Makes the FIFO and the child process with plain POSIX calls.
 */
#include "platform/testing/system_fixtures.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/text_codec.h"

namespace orv::testing {

bool MakeFifo(const std::wstring& path) {
  return ::mkfifo(EncodePath(path).c_str(), 0600) == 0;
}

bool RunInChildProcess(const std::function<int()>& body, int* exit_code) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  // _exit skips the exit handlers and static destructors that the child copied from its parent.
  if (child == 0) _exit(body());
  int status = 0;
  // A child ended by a signal counts as failure.
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return false;
  *exit_code = WEXITSTATUS(status);
  return true;
}

}  // namespace orv::testing
