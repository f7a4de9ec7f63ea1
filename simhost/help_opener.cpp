#include "hostapi/help_opener.h"
#include "simhost/help_opener.h"

#include <mutex>

#include "platform/debug_sink.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text_codec.h"

namespace {

std::mutex g_mu;
std::string g_viewer;  // empty: the system's document opener
std::function<void(const std::wstring&)> g_fallback;

std::string Viewer() {
  std::lock_guard<std::mutex> lock(g_mu);
  return g_viewer;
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
  // The path is one element of the argument vector: no shell sees it, so spaces, quotes and ';'
  // in a file name stay part of the name.
  const std::wstring file = path.str();
  if (orv::OpenInViewer(Viewer(), file, [file] { FallBack(file, "the viewer failed"); }))
    return true;
  return FallBack(file, "no viewer could be started");
}
