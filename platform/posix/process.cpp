// The POSIX side of process.h.
#include "platform/process.h"

#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/files.h"
#include "platform/text_codec.h"

extern char** environ;

namespace orv {

// A terminal takes the UTF-8 bytes as they are: nothing to relay here.
struct ToolStreams::Relay {};

ToolStreams::ToolStreams() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

ToolStreams::~ToolStreams() = default;

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::string UserLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "";
}

int CoresAllowed() {
  // A set for more processors than the machine has; a larger one when the kernel's is larger.
  for (size_t cpus = std::max(1024u, std::thread::hardware_concurrency()); cpus <= (1u << 20);
       cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set == nullptr) break;
    const size_t bytes = CPU_ALLOC_SIZE(cpus);
    const bool got = sched_getaffinity(0, bytes, set) == 0;
    const int count = got ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (got) return std::max(count, 1);
    if (errno != EINVAL) break;
  }
  return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

bool ReadStandardInput(uint64_t max_bytes, std::string* bytes, Fault* why) {
  std::string data;
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = Fault("IDS_FILE_STDIN", {std::strerror(errno)});
      return false;
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
    if (data.size() > max_bytes) {
      *why = Fault("IDS_FILE_STDIN_TOO_LARGE", {SizeText(max_bytes)});
      return false;
    }
  }
  *bytes = std::move(data);
  return true;
}

void SetEnvironment(const char* name, const char* value) {
  if (value != nullptr)
    ::setenv(name, value, 1);
  else
    ::unsetenv(name);
}

bool OpenInViewer(const std::string& viewer_name, const std::wstring& path,
                  std::function<void()> failed) {
  const std::string viewer = viewer_name.empty() ? std::string("xdg-open") : viewer_name;
  std::string file = EncodePath(path);
  if (file.empty()) return false;
  // A relative name could start with '-' and be taken for an option of the viewer.
  if (file[0] != '/') file = "./" + file;
  char* argv[] = {const_cast<char*>(viewer.c_str()), const_cast<char*>(file.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = viewer.find('/') == std::string::npos
                     ? posix_spawnp(&pid, viewer.c_str(), nullptr, nullptr, argv, environ)
                     : posix_spawn(&pid, viewer.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) return false;
  // The viewer runs on its own; a waiting thread reaps it so that it leaves no zombie, and tells
  // of a viewer that ended with a failure.
  std::thread([pid, failed = std::move(failed)] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (failed && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) failed();
  }).detach();
  return true;
}

}  // namespace orv
