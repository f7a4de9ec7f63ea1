#include "hostapi/help_opener.h"

#include <mutex>

#include "platform/files.h"
#include "platform/process.h"

namespace {

std::mutex g_mu;
std::string g_viewer;  // empty: the system's document opener

std::string Viewer() {
  std::lock_guard<std::mutex> lock(g_mu);
  return g_viewer;
}

}  // namespace

namespace orv {

void SetHelpViewerForTesting(const std::string& program) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_viewer = program;
}

}  // namespace orv

bool ExeAttachPrag(CString& path) {
  if (path.IsEmpty() || !orv::Fs().FileExists(path.str())) return false;
  // The path is one element of the argument vector: no shell sees it, so spaces, quotes and ';'
  // in a file name stay part of the name.
  return orv::OpenInViewer(Viewer(), path.str());
}
