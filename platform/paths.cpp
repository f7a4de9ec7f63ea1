#include "platform/paths.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <mutex>

#include "platform/files.h"
#include "platform/text_codec.h"

namespace orv {
namespace {

std::mutex g_mu;
std::wstring g_module_folder_override;

std::wstring WithSeparator(std::wstring folder) {
  if (folder.empty() || folder.back() != kPathSep) folder += kPathSep;
  return folder;
}

// Folder, with separator, of an existing file given by its system path.
std::wstring FolderOfFile(const char* file) {
  char buf[PATH_MAX];
  if (file == nullptr || ::realpath(file, buf) == nullptr) return std::wstring();
  return WithSeparator(FolderOf(FromUtf8(buf)));
}

}  // namespace

std::wstring FolderOfAddress(const void* address) {
  Dl_info info{};
  if (::dladdr(address, &info) != 0 && info.dli_fname != nullptr &&
      std::string(info.dli_fname).find('/') != std::string::npos) {
    std::wstring folder = FolderOfFile(info.dli_fname);
    if (!folder.empty()) return folder;
  }
  // The main program is named by argv[0] (or not at all); /proc/self/exe is exact.
  return ExeFolder();
}

std::wstring ModuleFolder() {
  {
    std::lock_guard<std::mutex> lock(g_mu);
    if (!g_module_folder_override.empty()) return g_module_folder_override;
  }
  // Every library of ours lands in one folder, so the platform library's own folder serves.
  static const std::wstring folder =
      FolderOfAddress(reinterpret_cast<const void*>(&FolderOfAddress));
  return folder;
}

void SetModuleFolderForTesting(const std::wstring& folder) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_module_folder_override = folder.empty() ? std::wstring() : WithSeparator(folder);
}

std::wstring DataFolder() {
  const char* home = std::getenv("ORVCALI_HOME");
  if (home != nullptr && *home != '\0') return WithSeparator(FromUtf8(home));
  return ModuleFolder();
}

std::wstring ExeFolder() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::wstring();
  buf[n] = '\0';
  return WithSeparator(FolderOf(FromUtf8(buf)));
}

}  // namespace orv
