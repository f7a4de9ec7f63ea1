#include "hostapi/help_opener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/debug_sink.h"
#include "platform/files.h"
#include "platform/text_codec.h"

extern char** environ;

namespace {

std::mutex g_mu;
std::string g_viewer;  // empty: xdg-open
std::function<void(const std::wstring&)> g_fallback;

std::string Viewer() {
  std::lock_guard<std::mutex> lock(g_mu);
  return g_viewer.empty() ? std::string("xdg-open") : g_viewer;
}

// The system could not open path: the application's fallback takes it.
bool FallBack(const std::wstring& path, const std::string& why) {
  orv::OutputDebugStringA(("ExeAttachPrag: " + why + ": " + orv::ToUtf8(path)).c_str());
  std::function<void(const std::wstring&)> fallback;
  {
    std::lock_guard<std::mutex> lock(g_mu);
    fallback = g_fallback;
  }
  if (!fallback) return false;
  fallback(path);
  return true;
}

}  // namespace

namespace orv {

void SetHelpViewerForTesting(const std::string& program) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_viewer = program;
}

void SetHelpFallback(std::function<void(const std::wstring& path)> fallback) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_fallback = std::move(fallback);
}

}  // namespace orv

bool ExeAttachPrag(CString& path) {
  if (path.IsEmpty() || !orv::Fs().FileExists(path.str())) return false;
  std::string file = orv::ToUtf8(path.str());
  // A relative name could start with '-' and be taken for an option of the viewer.
  if (file[0] != '/') file = "./" + file;
  const std::string viewer = Viewer();
  // The path is one element of the argument vector: no shell sees it, so spaces, quotes and ';'
  // in a file name stay part of the name.
  char* argv[] = {const_cast<char*>(viewer.c_str()), const_cast<char*>(file.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = viewer.find('/') == std::string::npos
                     ? posix_spawnp(&pid, viewer.c_str(), nullptr, nullptr, argv, environ)
                     : posix_spawn(&pid, viewer.c_str(), nullptr, nullptr, argv, environ);
  const std::wstring shown = path.str();
  if (rc != 0) return FallBack(shown, viewer + " cannot be started");
  // The viewer runs on its own; a waiting thread reaps it so that it leaves no zombie, and hands
  // the file to the fallback when the viewer found nothing to open it with.
  std::thread([pid, shown, viewer] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      FallBack(shown, viewer + " failed (status " + std::to_string(status) + ")");
  }).detach();
  return true;
}
